// The framework's windows on a real (virtual) X display: each is drawn, not blank, and shows its
// texts. The screenshots are kept in the build tree (tests/screenshots) for a look by eye.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSet>
#include <QPointer>
#include <QSplashScreen>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "AboutDialog.h"
#include "SupportDialog.h"
#include "UpdateDialog.h"
#include "fc_entries.h"
#include "fw_fixtures.h"
#include "vx_PreferencesDialog.h"
#include "vx_Settings.h"
#include "vx_wait.h"

namespace {

// The fixture bundle: pictures drawn here, a style configuration with all panel keys.
class FrameworkScreenshots : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QString prefix;
        const QString res = fwMakePrefix("bundle", &prefix);
        qputenv("VEXA5_SHARE_DIR", res.toUtf8());
        fwWriteStyle(res + "/style.xml",
                     {{"product", "vexa5"}, {"vendor", "Quellmarke"}, {"prefdomain", "com"}, {"version", "5.3.1"},
                      {"build", "42"}, {"copyright", "Copyright (c) 2026 Quellmarke.<br>All rights reserved."},
                      {"suppemail", "support@example.org"}, {"suppphone", "+49 30 1234"}});
        QImage splash(480, 240, QImage::Format_ARGB32);
        splash.fill(QColor(40, 70, 110));
        QPainter p(&splash);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPointSize(28);
        p.setFont(f);
        p.drawText(splash.rect(), Qt::AlignCenter, "vexa5");
        p.end();
        splash.save(res + "/splash.png");
        fwWritePicture(res + "/pics_oem/about.png", 64, 64, QColor(200, 120, 30));
        // the background the program ships
        QDir().mkpath(res + "/libqmrkFramework");
        QFile::copy(VX_SHIPPED_BACKGROUND, res + "/libqmrkFramework/background.png");
    }

    static void save(const QImage& shot, const char* name)
    {
        QDir().mkpath(VX_SCREENSHOT_DIR);
        shot.save(QString(VX_SCREENSHOT_DIR) + "/" + name + ".png");
    }

    // Not blank: several colours, and dark (text) pixels inside the given area.
    static void expectDrawn(const QImage& shot, const QRect& textArea, const char* name)
    {
        QSet<QRgb> colours;
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb c = shot.pixel(x, y);
                colours.insert(c);
                if (textArea.contains(x, y) && qGray(c) < 90) ++dark;
            }
        EXPECT_GT(colours.size(), 8) << name;
        EXPECT_GT(dark, 20) << name;
    }

    static QString plain(const QLabel* label)
    {
        QTextDocument doc;
        doc.setHtml(label->text());
        return label->textFormat() == Qt::RichText ? doc.toPlainText() : label->text();
    }
};

// The splash closes and frees itself when its display time is over, which on a loaded machine
// can come before the window is even exposed: the time is stopped before anything here waits, and
// the splash is held so that its end would show as a failure, not a crash.
TEST_F(FrameworkScreenshots, Splash)
{
    fc_splashPanel();
    QPointer<QSplashScreen> splash;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<QSplashScreen*>(w); s && s->isVisible()) splash = s;
    ASSERT_TRUE(splash);
    const QList<QTimer*> displayTime = splash->findChildren<QTimer*>();
    ASSERT_EQ(displayTime.size(), 1);
    ASSERT_TRUE(displayTime.first()->isActive());
    displayTime.first()->stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash, kVxWaitMs));
    ASSERT_TRUE(splash);
    const QImage shot = splash->grab().toImage();
    save(shot, "splash");
    EXPECT_EQ(shot.size(), QSize(480, 240));
    expectDrawn(shot, QRect(0, 0, 480, 240), "splash");
    // the end of the display time closes and frees it, however late it comes
    displayTime.first()->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&splash] { return splash.isNull(); }, kVxWaitMs));
}

// Showing the splash handles events while it waits for the window to be mapped. A machine so slow
// that the display time ran out there (here: the time is cut to nothing as the window is shown)
// must not end the splash in the middle of being shown, where it was still used.
TEST_F(FrameworkScreenshots, SplashShownOnAMachineSlowerThanItsDisplayTime)
{
    struct CutTheTime : QObject
    {
        int cut = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<QSplashScreen*>(watched))
                for (QTimer* t : watched->findChildren<QTimer*>())
                    if (t->isActive()) {
                        t->start(0);
                        ++cut;
                    }
            return false;
        }
    } cutter;
    qApp->installEventFilter(&cutter);
    fc_splashPanel();
    qApp->removeEventFilter(&cutter);
    QPointer<QSplashScreen> splash;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<QSplashScreen*>(w); s && s->isVisible()) splash = s;
    EXPECT_EQ(cutter.cut, 0) << "the display time ran while the splash was being shown";
    ASSERT_TRUE(splash);
    // its time runs from now on, and ends it
    const QList<QTimer*> displayTime = splash->findChildren<QTimer*>();
    ASSERT_EQ(displayTime.size(), 1);
    EXPECT_TRUE(displayTime.first()->isActive());
    displayTime.first()->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&splash] { return splash.isNull(); }, kVxWaitMs));
}

TEST_F(FrameworkScreenshots, About)
{
    QImage shot;
    QString names, version, copyright;
    fwWhileModal([&](QWidget* w) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kVxWaitMs));
        shot = w->grab().toImage();
        names = w->findChild<QLabel*>("label_2")->text();
        version = w->findChild<QLabel*>("label_3")->text();
        copyright = plain(w->findChild<QLabel*>("label_4"));
    });
    fc_aboutPanel("2.0.0");
    save(shot, "about");
    EXPECT_EQ(shot.size(), QSize(280, 200));
    expectDrawn(shot, QRect(12, 80, 256, 108), "about");
    EXPECT_EQ(names, "Quellmarke vexa5");
    EXPECT_EQ(version, "Version: 5.3.1, build 42\nProfiler version: 2.0.0");
    EXPECT_TRUE(copyright.contains("Quellmarke.\nAll rights")) << copyright.toStdString();
}

TEST_F(FrameworkScreenshots, Support)
{
    QImage shot;
    QString text;
    fwWhileModal([&](QWidget* w) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kVxWaitMs));
        shot = w->grab().toImage();
        text = plain(w->findChild<QLabel*>("label"));
    });
    fc_supportPanel("2.0.0");
    save(shot, "support");
    EXPECT_EQ(shot.size(), QSize(400, 330));
    expectDrawn(shot, QRect(10, 10, 380, 280), "support");
    for (const char* part : {"For Support-Requests please contact Quellmarke", "support@example.org",
                             "+49 30 1234", "Product: Quellmarke vexa5", "Profiler version: 2.0.0", "OS Version: "})
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
}

// The shipped background picture as the about, support and update windows show it: nothing drawn
// on it lies under a text, box or button (each row under a widget is one colour of the gradient).
TEST_F(FrameworkScreenshots, ShippedBackgroundLeavesTheWidgetsClear)
{
    ASSERT_FALSE(QImage(VX_SHIPPED_BACKGROUND).isNull()) << VX_SHIPPED_BACKGROUND;
    AboutDialog about(nullptr, QString());
    SupportDialog support;
    UpdateDialog update(nullptr, nullptr);
    for (QDialog* d : {static_cast<QDialog*>(&about), static_cast<QDialog*>(&support), static_cast<QDialog*>(&update)}) {
        auto* back = d->findChild<QLabel*>("back");
        ASSERT_NE(back, nullptr);
        const QImage background = back->grab().toImage();
        EXPECT_EQ(background.size(), d->size()) << d->objectName().toStdString();
        // the about window's texts stand in a layout, placed once it is activated
        for (QLayout* l : d->findChildren<QLayout*>()) l->activate();
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (w == back || w->isHidden() || w->layout()) continue;
            const QRect r = QRect(w->mapTo(d, QPoint(0, 0)), w->size()).intersected(background.rect());
            int marked = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (background.pixel(x, y) != background.pixel(r.left(), y)) ++marked;
            EXPECT_EQ(marked, 0) << d->objectName().toStdString() << ": " << w->objectName().toStdString();
        }
    }
}

TEST_F(FrameworkScreenshots, Preferences)
{
    vx_PreferencesDialog d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kVxWaitMs));
    const QImage shot = d.grab().toImage();
    save(shot, "preferences");
    expectDrawn(shot, QRect(0, 0, shot.width() / 2, shot.height()), "preferences");
    EXPECT_EQ(d.findChild<QLineEdit*>("ledNeutralDeltaEThresh")->text(), "2.8");
    EXPECT_EQ(d.findChild<QLabel*>("lblOverallDeltaEThresh")->text(), "Overall \u2206E Average: red starting from");
    EXPECT_EQ(d.findChild<QComboBox*>("cbbPickerRadius")->currentText(), "5 x 5");
    vx_Settings::destroyInstance();
}

} // namespace
