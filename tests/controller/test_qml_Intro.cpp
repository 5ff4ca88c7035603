// The introduction pages, driven by clicks, and the pictures of the QML resource tree.

#include <gtest/gtest.h>

#include "qml_harness.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {

TEST(QmlIntro, BackNextAndStartProfiling)
{
    QmlWindow w(true);
    w.eval("Script.goIntroPage(1)");
    EXPECT_EQ(w.visiblePages(), QStringList{"introPage"});
    EXPECT_EQ(w.item("introPageDots")->property("selectedPage").toInt(), 1);
    w.click(w.item("introBack"));
    EXPECT_EQ(w.visiblePages(), QStringList{"intro"});
    // the welcome page's dot is the hollow one
    EXPECT_EQ(w.item("introDots")->property("selectedPage").toInt(), 0);

    w.click(w.item("startTour"));
    EXPECT_EQ(w.visiblePages(), QStringList{"introPage"});
    EXPECT_EQ(w.item("introPage")->property("page").toInt(), 1);
    for (int page = 2; page <= 4; ++page) {
        w.click(w.item("introNext"));
        EXPECT_EQ(w.item("introPage")->property("page").toInt(), page);
    }
    QQuickItem* next = w.item("introNext");
    EXPECT_EQ(next->property("label").toString(), "Start profiling");
    w.click(next);
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlIntro, DotsSkipManualAndSwitchOff)
{
    QmlWindow w(true);
    w.click(w.item("pageDot3"));
    EXPECT_EQ(w.item("introPage")->property("page").toInt(), 3);
    w.click(w.item("dontShowIntroAgain"));
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_FALSE(w.controller.introEnabled);
    EXPECT_TRUE(w.controller.callsOf("setEnabledIntro").contains("setEnabledIntro(0)"))
        << w.controller.calls.join(" ").toStdString();

    w.eval("Script.goIntroPage(0)");
    w.click(w.item("openManualArea"));
    EXPECT_EQ(w.controller.callsOf("openPDFManual").size(), 1);
    w.click(w.item("skipIntro"));
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlIntro, ScreenshotOfEveryPage)
{
    QmlWindow w(true);
    const QString dir = QDir::currentPath() + "/intro-screens";
    QDir().mkpath(dir);
    for (int page = 0; page <= 4; ++page) {
        w.eval(QString("Script.goIntroPage(%1)").arg(page));
        QImage shot = w.window->grabWindow();
        ASSERT_FALSE(shot.isNull()) << page;
        EXPECT_TRUE(shot.save(dir + QString("/intro-%1.png").arg(page))) << page;
        // a page with pictures and texts, not an empty window
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), page == 0 ? 5 : 20) << "page " << page;
        if (page > 0) {
            auto* picture = w.item("introPicture1");
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->property("status").toInt(), 1) << "page " << page; // Image.Ready
        }
    }
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlPictures, EveryNamedPictureIsInTheTreeAtItsSize)
{
    QmlWindow w(false); // registers the resources
    // Every "qrc:/assets/" name the pages use, and the pictures whose names they compose.
    QSet<QString> names;
    static const QRegularExpression used(QStringLiteral("qrc:/assets/([A-Za-z0-9_./-]+\\.(?:png|jpg))"));
    QDirIterator it(":/qml", QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        auto matches = used.globalMatch(QString::fromUtf8(f.readAll()));
        while (matches.hasNext()) names.insert(matches.next().captured(1));
    }
    const QMap<QString, QSize> sized = {
        {"icon-drop-here.png", {84, 105}}, {"icon-owl.png", {23, 22}},
        {"01-DragDrop.jpg", {394, 364}}, {"02-Place-Grid.jpg", {394, 364}}, {"03-Tools.jpg", {394, 364}},
        {"04-Expert-Mode.jpg", {394, 364}}, {"05-Multi-Target.jpg", {394, 364}},
        {"06-Illuminants.jpg", {394, 364}}, {"07-Signal-Colours.jpg", {394, 364}},
        {"08-Quality-Statistics.jpg", {394, 364}}, {"09-Compare-Profiles.jpg", {394, 364}},
        {"10-Create-Jobs.jpg", {394, 364}}, {"11-Manage-Jobs.jpg", {394, 364}}, {"12-Edit-Jobs.jpg", {394, 364}}};
    for (auto i = sized.begin(); i != sized.end(); ++i) names.insert(i.key());
    EXPECT_GT(names.size(), 30);
    for (const QString& name : names) {
        QImage image(":/assets/" + name);
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        if (sized.contains(name)) {
            EXPECT_EQ(image.size(), sized[name]) << name.toStdString();
        }
    }
}

} // namespace
