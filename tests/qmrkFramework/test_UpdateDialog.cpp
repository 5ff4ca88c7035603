// The update window: result texts and links, the start and menu checks, its options.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "ProxyDialog.h"
#include "QmkSOAPRequest.h"
#include "UpdateDialog.h"
#include "UpdateTestSupport.h"
#include "qmrkUpdatePanel.h"
#include "vx_wait.h"

// Records the links the desktop was asked to open.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

namespace {

// Each test gets a new fixture and so a loopback server and services struct of its own, while the
// product and framework stores live outside it and are reset in SetUp. A window that a test leaves
// behind fails that test in TearDown and does not leak into the next one.
class UpdateDialogTest : public ::testing::Test
{
protected:
    // Runs once before the suite's first test. The translator is static because installTranslator
    // keeps only the pointer, and the catalogue path is relative to the test binary, so moving
    // either one breaks the load. The texts compared below are the English ones from this
    // catalogue.
    static void SetUpTestSuite()
    {
        static QTranslator translator;
        ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() +
                                    "/../share/vexa5/libqmrkFramework/qmrkFramework_en.qm"));
        QCoreApplication::installTranslator(&translator);
    }
    void SetUp() override
    {
        // Set before the test body runs, so that code opening the session bus from there on finds
        // no secret store behind it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexa5-test-bus");
        // The server is a member and already constructed here, so its address is known before the
        // stores are filled with it.
        resetUpdateStores(server.url());
        services = testServices();
    }
    void TearDown() override
    {
        // Windows released with deleteLater go only when their deferred delete is processed, and
        // no event loop runs here. Without this flush a window that was correctly released would
        // still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(openUpdateWindows(), 0);
    }
    // Hidden windows count too, because topLevelWidgets lists them whether shown or not; the
    // silent checks depend on that.
    static int openUpdateWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<UpdateDialog*>(w) != nullptr;
        return n;
    }
    // Looks the label up by its object name and gives null when there is none; the callers use the
    // result unchecked.
    static QLabel* label(QWidget* w) { return w->findChild<QLabel*>("label"); }

    // Runs a silent check in d (checkUpdate "yes": sent, never shown) and waits for its result.
    // The request waits as long as a test waits for anything, so that an answer on a busy machine
    // is not taken for silence; a check meant to meet silence waits timeoutMs.
    void check(UpdateDialog& d, const QString& installed, int timeoutMs = kVxWaitMs)
    {
        testProductStore().setValue("checkUpdate", "yes");
        // Must come before setParameters, which starts the request.
        d.setRequestTimeoutMs(timeoutMs);
        d.setParameters("Quellmarke", "vexa5", installed, "", "VX5", false);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own expectations.
        ASSERT_NE(d.currentRequest(), nullptr);
        // The spy can be attached only now, because the request first exists after setParameters.
        // It relies on the result arriving later through the event loop; one emitted inside
        // setParameters would be missed.
        QSignalSpy spy(d.currentRequest(), &QmkSOAPRequest::finishedVersionRequest);
        ASSERT_TRUE(spy.wait(timeoutMs + kVxWaitMs)); // the request's own time-out ends it first
    }

    // This first answer offers 5.3.2; tests that need another one replace it with setAnswer before
    // their check starts.
    LoopbackHttpServer server{httpAnswer(releaseReply("5.3.2"))};
    qmrkUpdateServices services;
};

// An expected link is this base, then "/files/", then the percent-encoded file name from the
// reply.
const QString kBase = "https://downloads.example.test/vexa5";

TEST_F(UpdateDialogTest, ResultTextsAndLinks)
{
    struct Case {
        const char* name;
        QString installed;
        QByteArray answer;
        QString text;
        QStringList links;
    };
    // The two-argument arg() fills both places in one pass, so a percent sign inside a version
    // could not be taken for a placeholder.
    const QString newer = "A newer version of Quellmarke vexa5\nis available:\nInstalled version: %1\nLatest version: %2\n";
    const QString download = QString::fromUtf8("Download version %1 now\u2026");
    // The comparison goes part by part as numbers: for 5.9.0 against 5.10.0 the second parts are 9
    // and 10, so 5.10.0 is newer, although as text "9" sorts after "1". The link in that row still
    // names the 5.3.2 file, because the file name is a field of its own in the reply. A file name
    // holding a path keeps the "newer" text but loses both the download line and the link.
    const Case cases[] = {
        {"newer", "5.3.1", httpAnswer(releaseReply("5.3.2")), newer.arg("5.3.1", "5.3.2") + download.arg("5.3.2"),
         {kBase + "/files/vexa5-5.3.2.tar.gz"}},
        {"equal", "5.3.1", httpAnswer(releaseReply("5.3.1")), "Quellmarke vexa5 is up-to-date.", {}},
        {"compared as numbers", "5.9.0", httpAnswer(releaseReply("5.10.0")),
         newer.arg("5.9.0", "5.10.0") + download.arg("5.10.0"), {kBase + "/files/vexa5-5.3.2.tar.gz"}},
        {"older", "5.10.0", httpAnswer(releaseReply("5.9.0")), "Quellmarke vexa5 is up-to-date.", {}},
        {"beta", "5.3.1", httpAnswer(releaseReply("5.3.2 beta")), newer.arg("5.3.1", "5.3.2") + download.arg("5.3.2"),
         {kBase + "/files/vexa5-5.3.2.tar.gz"}},
        {"unreadable latest", "5.3.1", httpAnswer(releaseReply("beta")), "Quellmarke vexa5 is up-to-date.", {}},
        {"markup stays text", "5.3.1",
         httpAnswer(releaseReply("5.4&lt;b&gt;\"&gt;&lt;img&gt;", "\"&gt;&lt;a href=evil.test&gt;x")),
         newer.arg("5.3.1", "5.4<b>\"><img>") + download.arg("5.4<b>\"><img>"),
         {kBase + "/files/%22%3E%3Ca%20href%3Devil.test%3Ex"}},
        {"file name with a path: no link", "5.3.1", httpAnswer(releaseReply("5.3.2", "../../etc/passwd")),
         newer.arg("5.3.1", "5.3.2"), {}},
        {"no result element", "5.3.1", httpAnswer("<a/>"),
         "The update service sent an answer that could not be read.", {}},
        {"silence", "5.3.1", QByteArray(), "The update service did not answer in time.", {}},
        {"HTTP error", "5.3.1", httpAnswer("", "404 Not Found"), "The update service could not be reached.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(c.answer);
        UpdateDialog d(nullptr, &services);
        // An empty answer makes the server stay silent, so that row waits only 300 ms for the
        // request's time-out.
        check(d, c.installed, c.answer.isEmpty() ? 300 : kVxWaitMs);
        // isHidden is asked rather than isVisible, because a child of a window never shown is
        // invisible anyway and the check would prove nothing.
        EXPECT_TRUE(d.findChild<QProgressBar*>("progressBar")->isHidden());
        EXPECT_TRUE(d.findChild<QLabel*>("progressLabel")->isHidden());
        EXPECT_EQ(shownText(label(&d)), c.text);
        EXPECT_EQ(shownLinks(label(&d)), c.links);
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(UpdateDialogTest, OpensOnlyLinksUnderTheDownloadBase)
{
    LinkRecorder recorder;
    // Handlers replace the desktop's own opening of these schemes, so no browser starts. The slot
    // is called by its name, which is why it must stay a slot with a QUrl argument.
    for (const char* scheme : {"https", "http", "file", "javascript"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    // The second link begins with the same characters as the base, so a bare text prefix test
    // would let it through: "vexa5-evil" is another directory. The fourth has the right host and
    // path and differs only in its scheme.
    const struct {
        QString link;
        bool opened;
    } cases[] = {
        {kBase + "/files/vexa5-5.3.2.tar.gz", true},
        {kBase + "-evil/files/x", false},
        {"https://evil.test/files/vexa5-5.3.2.tar.gz", false},
        {"http://downloads.example.test/vexa5/files/x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // One recorder serves all rows, so the links of the row before must go first.
        recorder.opened.clear();
        UpdateDialog d(nullptr, &services);
        // The window is shown first so that finding it invisible afterwards really means it was
        // closed.
        d.show();
        // Invoked by name, since the test reaches the slot through the meta-object. In the same
        // thread the call is direct, so its effects are complete on the next line.
        QMetaObject::invokeMethod(&d, "linkClicked", Q_ARG(QString, c.link));
        EXPECT_EQ(recorder.opened, c.opened ? QList<QUrl>{QUrl(c.link)} : QList<QUrl>{});
        EXPECT_FALSE(d.isVisible()); // a followed link closes the window
    }
    // The handlers are process-wide and point at a local object, so they are removed before it
    // goes out of scope.
    for (const char* scheme : {"https", "http", "file", "javascript"}) QDesktopServices::unsetUrlHandler(scheme);
}

// The rows give the whole rule. A menu check is sent and shown whatever the key says. A silent one
// is sent for "1" and "yes" only; "1" shows its window just for a newer version, and "yes" never
// shows it.
TEST_F(UpdateDialogTest, CheckUpdateDecidesWhatIsSentAndShown)
{
    struct Case {
        const char* checkUpdate; // nullptr: absent
        bool menu;
        QByteArray answer;
        bool sent;
        bool shown;
    };
    const QByteArray newer = httpAnswer(releaseReply("5.3.2"));
    const QByteArray same = httpAnswer(releaseReply("5.3.1"));
    const Case cases[] = {
        {nullptr, false, newer, false, false}, {nullptr, true, newer, true, true}, {"0", false, newer, false, false},
        {"0", true, newer, true, true},        {"1", false, newer, true, true},    {"1", false, same, true, false},
        {"1", true, same, true, true},         {"yes", false, newer, true, false}, {"yes", true, newer, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.checkUpdate ? c.checkUpdate : "absent") + (c.menu ? " menu" : " silent"));
        if (c.checkUpdate)
            testProductStore().setValue("checkUpdate", c.checkUpdate);
        else
            testProductStore().remove("checkUpdate");
        server.setAnswer(c.answer);
        server.clearRequests();
        QString shownResult;
        // The watcher has to exist before qmrkUpdatePanel is called, because a modal window can be
        // open and closed again within that call. Returning false leaves a window that has no
        // result yet to be looked at again.
        ModalWatcher watcher([&shownResult](QWidget* w) {
            auto* d = qobject_cast<UpdateDialog*>(w);
            if (!d || label(d)->isHidden()) return false; // still checking
            shownResult = shownText(label(d));
            d->close();
            return true;
        });
        qmrkUpdatePanel(&services, nullptr, c.menu);
        if (c.sent) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return server.requests() != 0; }, kVxWaitMs));
        }
        // The check is over when no update window is left: a shown one closed by the watcher, a
        // silent one freed after its result (or at once when it sent nothing).
        EXPECT_TRUE(QTest::qWaitFor([] { return openUpdateWindows() == 0; }, kVxWaitMs));
        // Checked only after the window is gone, so a second request sent during the check would
        // be counted as well.
        EXPECT_EQ(server.requests(), c.sent ? 1 : 0);
        EXPECT_EQ(watcher.handled, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_TRUE(shownResult.startsWith(c.answer == newer ? "A newer version" : "Quellmarke vexa5 is up-to-date"))
                << shownResult.toStdString();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(openUpdateWindows(), 0); // a silent check's hidden window is freed after its result
    }
}

// The program waits 15 s for the service; the services may give the requests another wait (the
// tests give theirs as long as they wait for anything), and it reaches the request the window of
// a check starts as well as a request made alone.
TEST_F(UpdateDialogTest, RequestsWaitAsLongAsTheirServicesSay)
{
    EXPECT_EQ(qmrkDefaultUpdateServices().requestTimeoutMs, 15000);
    // Reads the wait from the timer that is the request's direct child; a timer deeper down does
    // not count. -1 stands for a missing request or timer and can match no expected value.
    auto requestWait = [](QmkSOAPRequest* r) {
        auto* timer = r ? r->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        return timer ? timer->interval() : -1;
    };
    testProductStore().setValue("checkUpdate", "yes"); // sent, never shown
    server.setAnswer(QByteArray());                    // the checks stay open while looked at
    // An unusual number, so that it cannot be mistaken for the 15000 default or for the tests'
    // common wait.
    services.requestTimeoutMs = 123456;
    qmrkUpdatePanel(&services, nullptr, false);
    // qmrkUpdatePanel hands no window back, so the hidden one is looked up among the top-level
    // widgets.
    UpdateDialog* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<UpdateDialog*>(w)) window = d;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(requestWait(window->currentRequest()), 123456);
    // The server never answers, so this check would stay open; deleting its window here keeps
    // TearDown's count at zero.
    delete window;

    // A request made alone has no window to pass it services and takes the ones set globally. The
    // different number shows which source it used.
    qmrkUpdateServices current = testServices();
    current.requestTimeoutMs = 654321;
    qmrkSetUpdateServices(current);
    QmkSOAPRequest alone;
    alone.VersionRequest("K", "VX5");
    EXPECT_EQ(requestWait(&alone), 654321);
}

TEST_F(UpdateDialogTest, WithoutAServiceNothingIsSent)
{
    testFrameworkStore()->remove(qmrkUpdateKeys::endpoint);
    // With "1" a silent check is allowed, so the missing endpoint alone is what keeps it from
    // being sent.
    testProductStore().setValue("checkUpdate", "1");
    QString shownResult;
    ModalWatcher watcher([&shownResult](QWidget* w) {
        shownResult = shownText(label(w));
        w->close();
        return true;
    });
    qmrkUpdatePanel(&services, nullptr, false);
    // Nothing to check: the silent check's window is gone at once and nothing is shown.
    EXPECT_EQ(openUpdateWindows(), 0);
    // Gives the event loop time, so a window that opened late would be noticed too.
    EXPECT_TRUE(vxNothingHappens([&watcher] { return watcher.handled != 0; }));
    EXPECT_EQ(watcher.handled, 0);
    qmrkUpdatePanel(&services, nullptr, true);
    EXPECT_EQ(watcher.handled, 1);
    EXPECT_EQ(shownResult, "No update service is configured.");
    // Connections are counted rather than requests, so even a connection that carried no request
    // would show.
    EXPECT_EQ(server.connections(), 0);
}

// The slot is called directly, so no real time passes. Calls 1 to 20 give 5 to 100, call 21 falls
// back to 0 and call 22 gives 5 again, which is why 22 steps are taken.
TEST_F(UpdateDialogTest, ProgressClimbsInFivesAndFallsBackToZero)
{
    UpdateDialog d(nullptr, &services);
    auto* bar = d.findChild<QProgressBar*>("progressBar");
    QList<int> seen;
    for (int i = 0; i < 22; ++i) {
        QMetaObject::invokeMethod(&d, "processTimer");
        seen << bar->value();
    }
    QList<int> expected;
    for (int v = 5; v <= 100; v += 5) expected << v;
    expected << 0 << 5;
    EXPECT_EQ(seen, expected);
}

TEST_F(UpdateDialogTest, OptionsAreStoredAtOnce)
{
    testProductStore().setValue("checkUpdate", "yes");
    server.setAnswer(QByteArray()); // the checks stay open
    UpdateDialog d(nullptr, &services);
    d.setParameters("Quellmarke", "vexa5", "5.3.1", "", "VX5", false);
    auto* autoCheck = d.findChild<QCheckBox*>("checkBox");
    auto* proxy = d.findChild<QCheckBox*>("checkBox_2");
    EXPECT_FALSE(autoCheck->isChecked()); // "yes" is not "1"
    autoCheck->click();
    EXPECT_EQ(testProductStore().value("checkUpdate").toString(), "1");
    autoCheck->click();
    EXPECT_EQ(testProductStore().value("checkUpdate").toString(), "0");

    // Ticking the proxy and cancelling its dialog leaves the proxy off; a new check starts.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requests() == 1; }, kVxWaitMs));
    // Kept only to compare addresses later. It is not dereferenced after the restart, when the
    // first request may be gone.
    QmkSOAPRequest* first = d.currentRequest();
    {
        // gone before the next proxy dialog, which another watcher fills in
        ModalWatcher cancel([](QWidget* w) {
            auto* p = qobject_cast<ProxyDialog*>(w);
            if (!p) return false;
            p->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
            return true;
        });
        // The click returns only after the proxy dialog has closed, so the watcher's count can be
        // read at once.
        proxy->click();
        EXPECT_EQ(cancel.handled, 1);
    }
    EXPECT_FALSE(proxy->isChecked());
    EXPECT_FALSE(testFrameworkStore()->value("puseproxy").toBool());
    EXPECT_NE(d.currentRequest(), first);
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.requests() == 2; }, kVxWaitMs));

    // A complete proxy turns it on; unticking writes it off without asking.
    ModalWatcher fill([](QWidget* w) {
        auto* p = qobject_cast<ProxyDialog*>(w);
        if (!p) return false;
        p->findChild<QLineEdit*>("lineEditHost")->setText("127.0.0.1");
        p->findChild<QLineEdit*>("lineEditPort")->setText("9");
        p->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    proxy->click();
    EXPECT_EQ(fill.handled, 1);
    EXPECT_TRUE(proxy->isChecked());
    EXPECT_TRUE(testFrameworkStore()->value("puseproxy").toBool());
    proxy->click();
    EXPECT_FALSE(proxy->isChecked());
    EXPECT_FALSE(testFrameworkStore()->value("puseproxy").toBool());
    // Still 1 after the second click, so unticking opened no proxy dialog.
    EXPECT_EQ(fill.handled, 1);
}

// Two modal windows are nested here: the update window's watcher clicks the proxy box, and the
// proxy dialog this opens is closed by the other watcher. Each watcher returns false for the
// other's window type, so neither takes the wrong one.
TEST_F(UpdateDialogTest, ARestartedSilentCheckAnswersInTheOpenWindow)
{
    testProductStore().setValue("checkUpdate", "1");
    ModalWatcher cancelProxy([](QWidget* w) {
        auto* p = qobject_cast<ProxyDialog*>(w);
        if (!p) return false;
        p->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    QString secondResult;
    ModalWatcher watcher([this, &secondResult](QWidget* w) {
        auto* d = qobject_cast<UpdateDialog*>(w);
        if (!d) return false;
        // The first answer, 5.3.2, opened the window. The new one must be in place before the
        // click restarts the check, and its different version tells the second result from the
        // first.
        server.setAnswer(httpAnswer(releaseReply("5.3.3")));
        d->findChild<QCheckBox*>("checkBox_2")->click(); // proxy dialog cancelled, check restarted
        // Waits inside the watcher's callback while the window stays open, so the pointer to it
        // remains valid until close().
        EXPECT_TRUE(QTest::qWaitFor([d] { return shownText(label(d)).contains("5.3.3"); }, kVxWaitMs));
        secondResult = shownText(label(d));
        d->close();
        return true;
    });
    qmrkUpdatePanel(&services, nullptr, false);
    EXPECT_TRUE(QTest::qWaitFor([&watcher] { return watcher.handled == 1; }, kVxWaitMs));
    // One request from the start and one from the restart.
    EXPECT_EQ(server.requests(), 2);
    EXPECT_TRUE(secondResult.contains("Latest version: 5.3.3")) << secondResult.toStdString();
}

} // namespace

#include "test_UpdateDialog.moc"
