/*
 * Checks the QML screens by their item trees and by the pixels of grabbed windows. The first test
 * builds one alert after another and compares its card, texts and buttons with a table. The second
 * puts different kinds of text on screen together and asks which font each is really drawn in. The
 * third gathers picture and font paths from pages, C++ sources and hand-kept lists into one set,
 * then loads each path from the resources. Each test makes its own QmlWindow and ends by expecting
 * its problem list to be empty.
 */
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

#include "QuickItems.h"
#include "CppTargetIconProvider.h"
#include "qml_harness.h"

namespace {

// The texts of an item: Text, TextInput and TextEdit items below it.
QList<QQuickItem*> texts(QQuickItem* root)
{
    // Matching on the start of the class name takes in QQuickTextInput and QQuickTextEdit too, and
    // still works where QML adds a suffix to the class name. The font check matters because the
    // caller reads that property from each item returned.
    QList<QQuickItem*> found;
    for (QQuickItem* i : itemsBelow<QQuickItem>(root)) {
        const QByteArray cls = i->metaObject()->className();
        if (cls.startsWith("QQuickText") && i->metaObject()->indexOfProperty("font") >= 0) found << i;
    }
    return found;
}

// One alert and what it must show. The source is a single QML object without its import line,
// which the test puts in front. An empty message means that the alert asks for a name, so the test
// expects the entry field in place of the message.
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
    // Button labels are listed in the order in which the walk below the button bar meets them,
    // since the lists are compared as a whole. A reordered bar fails as surely as a wrong label.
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
        // Stops the test here, because the lines below use the dialog without asking again.
        ASSERT_NE(dialog, nullptr);
        dialog->setVisible(true);
        const QImage shot = w.window->grabWindow();
        // The name for the kept picture is the source up to its first blank: "AlertDeleteJob {}"
        // gives "AlertDeleteJob".
        keep(shot, QString(c.source).section(' ', 0, 0));
        QQuickItem* card = findItem(dialog, "card");
        // The card's own coordinates start at its corner, while the grabbed picture is indexed
        // from the window's corner, so the rectangle is mapped to the scene before pixels are
        // read.
        const QRect cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).toRect();
        EXPECT_GT(colours(shot, cardRect), 20);
        // the layer darkens the window around the card
        const QColor corner = shot.pixel(cardRect.left() - 20, cardRect.top() + 10);
        // Lightness runs from 0 to 255. The sample lies 20 pixels left of the card and 10 below
        // its top edge, so it shows the layer and not the card; it needs at least 20 pixels of
        // window beside the card.
        EXPECT_LT(corner.lightness(), 80);

        EXPECT_EQ(findItem(dialog, "title")->property("text").toString(), c.title);
        QQuickItem* message = findItem(dialog, "message");
        QQuickItem* field = findItem(dialog, "enterNameField");
        // The message and the entry field exclude each other: whichever one the case calls for
        // must be visible and the other hidden, though both items exist in either kind of alert.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(field->isVisible());
            EXPECT_EQ(field->property("text").toString(), "Enter");
            EXPECT_FALSE(message->isVisible());
        } else {
            EXPECT_EQ(message->property("text").toString(), c.message);
            EXPECT_FALSE(field->isVisible());
        }
        QStringList labels;
        for (QQuickItem* b : itemsBelow<QQuickItem>(findItem(dialog, "buttonBar")))
            if (b->objectName() == "sectionButton") labels << b->property("label").toString();
        EXPECT_EQ(labels, c.buttons);
        // Removed before the next case, or this alert would still be in the window when the next
        // one is grabbed and would spoil its colour count and corner sample.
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
    // The dialog names itself as its help item, so a click on the help mark calls the function
    // declared here. That function hides the dialog, which gives the end of the test something to
    // observe.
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
    // Font loaders are not visual items, so they are looked for among the window's QObject
    // children and not with the item search.
    for (QObject* o : w.window->findChildren<QObject*>())
        if (QByteArray(o->metaObject()->className()).startsWith("QQuickFontLoader")) {
            ++loaders;
            // Status 1 is FontLoader.Ready. The source address is printed on failure, to tell
            // which of the four faces did not load.
            EXPECT_EQ(o->property("status").toInt(), 1) << o->property("source").toString().toStdString();
            EXPECT_EQ(o->property("name").toString(), "Roboto");
        }
    EXPECT_EQ(loaders, 4);

    QList<QQuickItem*> all = texts(w.window->property("contentItem").value<QQuickItem*>());
    // The tool bar and the help dialog are walked from their own roots as well. A text met twice
    // is just checked twice, so an overlap does no harm.
    all << texts(bar) << texts(help);
    EXPECT_GT(all.size(), 30);
    for (QQuickItem* t : all) {
        const QFont font = t->property("font").value<QFont>();
        // QFontInfo tells the font that is really used after matching, while QFont would only
        // repeat the family asked for. A fallback to another family therefore shows up here.
        EXPECT_EQ(QFontInfo(font).family(), "Roboto") << t->property("text").toString().toStdString();
    }
    EXPECT_TRUE(QFontInfo(w.item("productName")->property("font").value<QFont>()).bold());
    EXPECT_EQ(QFontInfo(w.item("mainTitle")->property("font").value<QFont>()).weight(), int(QFont::Medium));

    // the help mark answers a click
    w.click(findItem(help, "helpIcon"));
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

// The picture names in a text: "qrc:/assets/...", ":/assets/..." and ":/images/..." addresses.
void collectPictureNames(const QString& text, QSet<QString>& named)
{
    // The capture starts at the slash, so "qrc:/assets/logo.png" and ":/assets/logo.png" both give
    // "/assets/logo.png" and become one entry. A name with a placeholder, such as
    // ":/assets/icon-%1.png", does not match, because the percent sign is outside the allowed
    // characters; such names have to be listed by hand in the test below.
    static const QRegularExpression address("(?:qrc)?:(/(?:assets|images)/[A-Za-z0-9_./-]+\\.(?:png|jpg|ttf))");
    auto it = address.globalMatch(text);
    while (it.hasNext()) named.insert(it.next().captured(1));
}

QString readAll(const QString& path)
{
    // A file that can't be opened gives the same empty string as an empty file. The page loop
    // below treats that as a failure; the source loop simply finds no names in it.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(QmlScreens, EveryNamedPictureIsAPngOfTheResources)
{
    QmlWindow w(false);
    // the built-in pictures of the chart view and the jobs live in their libraries' resources
    CppTargetIconProvider provider([] { return nullptr; });
    // Paths are kept without the leading colon, in the form the pattern captures. Names added by
    // hand must have the same form, as the checking loop puts the colon back.
    QSet<QString> named;
    // every page and script the program ships, also those added later
    QDirIterator pages(":/qml", {"*.qml", "*.js"}, QDir::Files);
    int sources = 0;
    while (pages.hasNext()) {
        const QString text = readAll(pages.next());
        ASSERT_FALSE(text.isEmpty()) << pages.filePath().toStdString();
        ++sources;
        collectPictureNames(text, named);
    }
    EXPECT_GT(sources, 40);
    // the C++ sources (chart view overlay, target picture provider, job pictures)
    QDirIterator code(VX_SOURCE_DIR "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    // Holds the set's size before the scan and is turned into the growth afterwards: 18 names
    // before and 23 after give 5. Names that the pages already had therefore do not count towards
    // the C++ sources.
    int codeNames = named.size();
    while (code.hasNext()) collectPictureNames(readAll(code.next()), named);
    codeNames = named.size() - codeNames;
    EXPECT_GE(codeNames, 4);
    EXPECT_GT(named.size(), 15);

    // The pictures whose sizes the pages rely on.
    QMap<QString, QSize> sized = {
        {"icon-drop-here.png", {84, 105}}, {"icon-owl.png", {23, 22}}, {"icon-targets.png", {19, 23}},
        {"shadow.png", {600, 600}}, {"icon-file-progress.png", {220, 270}}};
    for (const char* intro : {"01-DragDrop", "02-Place-Grid", "03-Tools", "04-Expert-Mode", "05-Multi-Target",
                              "06-Illuminants", "07-Signal-Colours", "08-Quality-Statistics", "09-Compare-Profiles",
                              "10-Create-Jobs", "11-Manage-Jobs", "12-Edit-Jobs"})
        sized.insert(QString(intro) + ".jpg", {394, 364});
    // the quality check boxes are u20 squares
    for (const char* box : {"icon-bg-black", "icon-bg-green", "icon-bg-yellow", "icon-bg-red", "icon-check-deltae",
                            "icon-check-deltae-white"})
        sized.insert(QString(box) + ".png", {20, 20});
    // The keys are relative to the assets folder. Adding them to the set makes sure that a picture
    // with a required size is loaded even when no scanned text spells out its name.
    for (auto i = sized.begin(); i != sized.end(); ++i) named.insert("/assets/" + i.key());

    // Pictures the pages name by kind or compose from parts: all must be there before a page asks.
    const char* pictures[] = {
        "owl-head", "icon-owl-main", "logo", "cute", "icon-selected2x", "icon-deselect2x", "icon-warning2x", "icon-info",
        "icon-drop-here-listview", "smallShadow", "back-arrow", "next_arrow", "begin-arrow", "next", "previous",
        "new_plus", "icon-close", "icon-delete", "icon-save-white", "icon-expertmode", "icon-search", "icon-pdf",
        "icon-pdf-report", "icon-show-in-finder", "icon-quit", "icon-listview", "icon-slider", "icon-zoom-plus",
        "icon-zoom-minus", "icon-rotate-left", "icon-rotate-right", "icon-mask-4grid", "icon-mask-9grid",
        "icon-colorpicker", "icon-zoomslider", "icon-arrow-up", "icon-arrow-down", "icon-locked-active",
        "icon-locked-inactive", "icon-unlocked-active", "icon-unlocked-inactive", "icon-more-dark",
        "icon-more-white", "icon-selected", "icon-deselect", "icon-select-more", "check_white", "uncheck_white",
        "qa_tip", "qa_tip_up", "qa_tip_left", "picker_mask", "tooltip_tip", "tooltip_tip_up"};
    for (const char* name : pictures) named.insert(QString("/assets/%1.png").arg(name));
    // The empty state stands for the plain picture: "move" gives icon-move.png and
    // icon-move-hover.png, so four tools make eight names.
    for (const char* tool : {"move", "edit", "duplicate", "trash"})
        for (const char* state : {"", "-hover"}) named.insert(QString("/assets/icon-%1%2.png").arg(tool, state));
    for (const char* tool : {"save", "duplicate", "delete"})
        for (const char* state : {"-active", "-hover", "-inactive"})
            named.insert(QString("/assets/icon-%1%2.png").arg(tool, state));
    for (const char* face : {"Bold", "Medium", "Light", "Regular"})
        named.insert(QString("/assets/fonts/Roboto-%1.ttf").arg(face));
    named.insert("/images/missing-target.png");
    named.insert("/images/wrong-image.png");

    for (const QString& path : named) {
        if (path.endsWith(".ttf")) {
            const int id = QFontDatabase::addApplicationFont(":" + path);
            // addApplicationFont answers -1 when a font can't be loaded. Fonts then leave the
            // loop, since the image checks below don't apply to them.
            EXPECT_GE(id, 0) << path.toStdString();
            EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{"Roboto"}) << path.toStdString();
            continue;
        }
        QImageReader reader(":" + path);
        const bool jpeg = path.endsWith(".jpg");
        // The format is the one the reader reports for the data, so a JPEG renamed to .png does
        // not pass.
        EXPECT_EQ(reader.format(), jpeg ? "jpeg" : "png") << path.toStdString();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.hasAlphaChannel(), !jpeg) << path.toStdString();
        // not blank: a picture shows something
        EXPECT_GT(colours(image, image.rect()), 1) << path.toStdString();
        // The path begins with a slash, so section 0 is empty and section 1 is the folder:
        // "/assets/icon-owl.png" gives "icon-owl.png", the form of the keys in the size table.
        // Pictures without an entry there may have whatever size they like.
        const QString name = path.section('/', 2);
        if (sized.contains(name)) {
            EXPECT_EQ(image.size(), sized[name]) << path.toStdString();
        }
    }
    // the loupe shows through the picker's mask: an opaque disc, transparent corners
    const QImage mask(":/assets/picker_mask.png");
    EXPECT_EQ(qAlpha(mask.pixel(mask.width() / 2, mask.height() / 2)), 255);
    EXPECT_EQ(qAlpha(mask.pixel(0, 0)), 0);
    EXPECT_EQ(mask.width(), mask.height());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

} // namespace
