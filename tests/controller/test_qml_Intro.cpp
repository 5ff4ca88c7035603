// The introduction pages, driven by clicks, with a screenshot of each.

#include <gtest/gtest.h>

#include "qml_harness.h"

#include <QDir>
#include <QImage>
#include <QSet>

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

} // namespace
