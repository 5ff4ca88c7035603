// Pictures of the update window and the proxy dialog on a virtual X display, saved to
// tests/screenshots/ of the build folder for a look; each must show more than its background.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "ProxyDialog.h"
#include "QmkSOAPRequest.h"
#include "UpdateDialog.h"
#include "UpdateTestSupport.h"
#include "qmrkUpdatePanel.h"
#include "vx_wait.h"

namespace {

// Each test brings a window into one state, waits until the display has exposed it, and hands it
// to save, which writes a PNG and returns a colour count that must exceed 10. The states with a
// release come from showResult, which lets the dialog query the fixture's loopback server. SetUp
// points the settings stores at that server first, so no test depends on what another one left
// there.
class UpdateScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No bus listens at this path, so the proxy dialog cannot reach a secret store of the
        // desktop session.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexa5-test-bus");
        resetUpdateStores(server.url());
        services = testServices();
        testProductStore().setValue("checkUpdate", "yes"); // sent, never shown by itself
    }
    // Saves the window's picture and answers how many colours it shows.
    static int save(QWidget* w, const QString& name)
    {
        // The layouts and repaints the last changes asked for come first.
        QCoreApplication::sendPostedEvents();
        const QImage image = w->grab().toImage();
        const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + "/" + name + ".png")) << name.toStdString();
        // Every second pixel of every second row is sampled: 400 by 200 pixels give 20,000
        // lookups. A null image yields 0 and so fails the caller's check.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
        return colours.size();
    }
    void showResult(UpdateDialog& d, const QByteArray& reply)
    {
        // The answer has to be in place before setParameters starts the request. A failed ASSERT
        // below leaves only this helper, and the calling test runs on.
        server.setAnswer(httpAnswer(reply));
        d.setParameters("Quellmarke", "vexa5", "5.3.1", "", "VX5", false);
        QSignalSpy spy(d.currentRequest(), &QmkSOAPRequest::finishedVersionRequest);
        ASSERT_TRUE(spy.wait(kVxWaitMs));
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kVxWaitMs));
    }

    LoopbackHttpServer server;
    qmrkUpdateServices services;
};

TEST_F(UpdateScreensTest, Checking)
{
    UpdateDialog d(nullptr, &services);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kVxWaitMs));
    // The steps are invoked by hand, so the progress display advances without waiting for a timer.
    for (int i = 0; i < 8; ++i) QMetaObject::invokeMethod(&d, "processTimer");
    EXPECT_TRUE(d.findChild<QLabel*>("progressLabel")->isVisible());
    EXPECT_GT(save(&d, "update-checking"), 10);
}

TEST_F(UpdateScreensTest, UpToDate)
{
    UpdateDialog d(nullptr, &services);
    showResult(d, releaseReply("5.3.1"));
    EXPECT_EQ(shownText(d.findChild<QLabel*>("label")), "Quellmarke vexa5 is up-to-date.");
    EXPECT_GT(save(&d, "update-up-to-date"), 10);
}

TEST_F(UpdateScreensTest, Newer)
{
    UpdateDialog d(nullptr, &services);
    // One patch level above the 5.3.1 that showResult passes as installed.
    showResult(d, releaseReply("5.3.2"));
    EXPECT_TRUE(shownText(d.findChild<QLabel*>("label")).startsWith("A newer version of Quellmarke vexa5"));
    EXPECT_GT(save(&d, "update-newer"), 10);
}

TEST_F(UpdateScreensTest, NoService)
{
    testFrameworkStore()->remove(qmrkUpdateKeys::endpoint);
    int colours = 0;
    // Set up before the panel call, which blocks in its modal loop. Returning false makes the
    // watcher try the same window again at a later tick.
    ModalWatcher watcher([&colours](QWidget* w) {
        if (!QTest::qWaitForWindowExposed(w, kVxWaitMs)) return false;
        colours = save(w, "update-no-service");
        EXPECT_EQ(shownText(w->findChild<QLabel*>("label")), "No update service is configured.");
        w->close();
        return true;
    });
    qmrkUpdatePanel(&services, nullptr, true);
    EXPECT_EQ(watcher.handled, 1);
    EXPECT_GT(colours, 10);
}

TEST_F(UpdateScreensTest, ProxyDialog)
{
    // Declared before the dialog, so the store outlives the pointer handed to it.
    auto store = testFrameworkStore();
    store->setValue("phost", "proxy.example.test");
    store->setValue("pport", "3128");
    store->setValue("plogin", true);
    store->setValue("puser", "anna");
    ::ProxyDialog d(nullptr, store.get());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kVxWaitMs));
    EXPECT_EQ(d.findChild<QLineEdit*>("lineEditHost")->text(), "proxy.example.test");
    EXPECT_GT(save(&d, "proxy-dialog"), 10);
}

} // namespace
