#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include "qml_harness.h"

namespace {

QQuickItem* child(QQuickItem* root, const QString& name)
{
    for (QQuickItem* i : itemsBelow<QQuickItem>(root))
        if (i->objectName() == name) return i;
    return nullptr;
}

// The texts of an item: Text, TextInput and TextEdit items below it.
QList<QQuickItem*> texts(QQuickItem* root)
{
    QList<QQuickItem*> found;
    for (QQuickItem* i : itemsBelow<QQuickItem>(root)) {
        const QByteArray cls = i->metaObject()->className();
        if (cls.startsWith("QQuickText") && i->metaObject()->indexOfProperty("font") >= 0) found << i;
    }
    return found;
}

struct DialogCase
{
    const char* source;
    QString title;
    QString message;
    QStringList buttons;
};

TEST(QmlScreens, EveryDialogDrawsItsCardAndTexts)
{
    const QString deleteJob =
        "If you delete this Job all settings and information will be lost. Are you sure ?";
    const QString deleteSet =
        "If you delete this Set all settings and information will be lost. Are you sure ?";
    const DialogCase cases[] = {
        {"AlertGeneric { messageText: 'The shot could not be read.' }", "MESSAGE", "The shot could not be read.",
         {"OK"}},
        {"AlertOKCancel {}", "TITLE", "MESSAGE", {"CANCEL", "OK"}},
        {"AlertDeleteJob {}", "DELETE JOB", deleteJob, {"CANCEL", "DELETE"}},
        {"AlertDeleteSet {}", "DELETE SET", deleteSet, {"CANCEL", "DELETE"}},
        {"AlertDuplicateJob {}", "TYPE NEW JOBNAME", "", {"CANCEL", "SAVE"}},
        {"AlertDuplicateSet {}", "TYPE NEW SET NAME", "", {"CANCEL", "SAVE"}},
        {"AlertSaveSet {}", "TYPE SET NAME TO SAVE", "", {"CANCEL", "SAVE"}},
        {"AlertSaveJob { saveOnly: false }", "TYPE JOBNAME TO SAVE", "", {"CANCEL", "START PROFILING", "ADD NEW JOB"}},
        {"AlertMultiTarget {}", "ATTENTION",
         "If you select more than one Target your current Job will be a Multitargeting Job", {"CANCEL", "CONTINUE"}},
        {"AlertJobCompleted { titleText: 'PROFILE CREATED'; messageText: 'Museum Job.dcp' }", "PROFILE CREATED",
         "Museum Job.dcp", {"OK"}},
    };
    QmlWindow w(false);
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.source);
        QQuickItem* dialog = w.create(QByteArray("import QtQuick 2.5\n") + c.source);
        ASSERT_NE(dialog, nullptr);
        dialog->setVisible(true);
        const QImage shot = w.window->grabWindow();
        keep(shot, QString(c.source).section(' ', 0, 0));
        QQuickItem* card = child(dialog, "card");
        const QRect cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).toRect();
        EXPECT_GT(colours(shot, cardRect), 20);
        // the layer darkens the window around the card
        const QColor corner = shot.pixel(cardRect.left() - 20, cardRect.top() + 10);
        EXPECT_LT(corner.lightness(), 80);

        EXPECT_EQ(child(dialog, "title")->property("text").toString(), c.title);
        QQuickItem* message = child(dialog, "message");
        QQuickItem* field = child(dialog, "enterNameField");
        if (c.message.isEmpty()) {
            EXPECT_TRUE(field->isVisible());
            EXPECT_EQ(field->property("text").toString(), "Enter");
            EXPECT_FALSE(message->isVisible());
        } else {
            EXPECT_EQ(message->property("text").toString(), c.message);
            EXPECT_FALSE(field->isVisible());
        }
        QStringList labels;
        for (QQuickItem* b : itemsBelow<QQuickItem>(child(dialog, "buttonBar")))
            if (b->objectName() == "sectionButton") labels << b->property("label").toString();
        EXPECT_EQ(labels, c.buttons);
        delete dialog;
    }
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlScreens, WindowDrawsTheToolBarAndUsesRobotoEverywhere)
{
    QmlWindow w(false);
    // the save dialog in its full mode, the alert keys and a dialog with help, so that every
    // kind of text is on screen
    w.eval("alertRenameSaveJob.saveOnly = false; alertRenameSaveJob.show()");
    QQuickItem* help = w.create("import QtQuick 2.5\nAlertGeneric { visible: true; helpItem: this;"
                                " function helpClicked() { visible = false } }");
    const QImage shot = w.window->grabWindow();
    keep(shot, "window");
    QQuickItem* bar = w.item("mainToolBar");
    ASSERT_NE(bar, nullptr);
    const QRect barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height())).toRect();
    EXPECT_GT(colours(shot, barRect), 10);
    EXPECT_EQ(w.item("productName")->property("text").toString(), "Quellmarke vexa");
    EXPECT_EQ(w.item("mainTitle")->property("text").toString(), "  Save Job");

    // the four faces are loaded from the resources
    int loaders = 0;
    for (QObject* o : w.window->findChildren<QObject*>())
        if (QByteArray(o->metaObject()->className()).startsWith("QQuickFontLoader")) {
            ++loaders;
            EXPECT_EQ(o->property("status").toInt(), 1) << o->property("source").toString().toStdString();
            EXPECT_EQ(o->property("name").toString(), "Roboto");
        }
    EXPECT_EQ(loaders, 4);

    QList<QQuickItem*> all = texts(w.window->property("contentItem").value<QQuickItem*>());
    all << texts(bar) << texts(help);
    EXPECT_GT(all.size(), 30);
    for (QQuickItem* t : all) {
        const QFont font = t->property("font").value<QFont>();
        EXPECT_EQ(QFontInfo(font).family(), "Roboto") << t->property("text").toString().toStdString();
    }
    EXPECT_TRUE(QFontInfo(w.item("productName")->property("font").value<QFont>()).bold());
    EXPECT_EQ(QFontInfo(w.item("mainTitle")->property("font").value<QFont>()).weight(), int(QFont::Medium));

    // the help mark answers a click
    w.click(child(help, "helpIcon"));
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlScreens, EveryNamedPictureIsAPngOfTheResources)
{
    QmlWindow w(false);
    QSet<QString> named;
    const QRegularExpression address("qrc:(/assets/[A-Za-z0-9_./-]+\\.(?:png|jpg|ttf))");
    QDirIterator files(":/qml", {"*.qml", "*.js"}, QDir::Files);
    int sources = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ++sources;
        auto it = address.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext()) named.insert(it.next().captured(1));
    }
    EXPECT_GT(sources, 40);
    EXPECT_GT(named.size(), 15);
    // The pictures whose names the pages compose, and the sizes the pages rely on.
    const QMap<QString, QSize> sized = {
        {"icon-drop-here.png", {84, 105}}, {"icon-owl.png", {23, 22}},
        {"01-DragDrop.jpg", {394, 364}}, {"02-Place-Grid.jpg", {394, 364}}, {"03-Tools.jpg", {394, 364}},
        {"04-Expert-Mode.jpg", {394, 364}}, {"05-Multi-Target.jpg", {394, 364}},
        {"06-Illuminants.jpg", {394, 364}}, {"07-Signal-Colours.jpg", {394, 364}},
        {"08-Quality-Statistics.jpg", {394, 364}}, {"09-Compare-Profiles.jpg", {394, 364}},
        {"10-Create-Jobs.jpg", {394, 364}}, {"11-Manage-Jobs.jpg", {394, 364}}, {"12-Edit-Jobs.jpg", {394, 364}}};
    for (auto i = sized.begin(); i != sized.end(); ++i) named.insert("/assets/" + i.key());
    for (const char* tool : {"move", "edit", "duplicate", "trash"})
        for (const char* state : {"", "-hover"}) named.insert(QString("/assets/icon-%1%2.png").arg(tool, state));
    for (const QString& path : named) {
        if (path.endsWith(".ttf")) {
            const int id = QFontDatabase::addApplicationFont(":" + path);
            EXPECT_GE(id, 0) << path.toStdString();
            EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{"Roboto"}) << path.toStdString();
            continue;
        }
        QImageReader reader(":" + path);
        const bool jpeg = path.endsWith(".jpg");
        EXPECT_EQ(reader.format(), jpeg ? "jpeg" : "png") << path.toStdString();
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.hasAlphaChannel(), !jpeg) << path.toStdString();
        const QString name = path.mid(QStringLiteral("/assets/").size());
        if (sized.contains(name)) {
            EXPECT_EQ(image.size(), sized[name]) << path.toStdString();
        }
    }
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

} // namespace
