// The update service request: what reaches a loopback server, the reply codes and the proxies.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "QmkSOAPRequest.h"
#include "UpdateTestSupport.h"
#include "qmrkProxyPassword.h"
#include "vx_wait.h"

namespace {

// Drives QmkSOAPRequest against loopback servers and proxies running in the test process. A test
// writes the endpoint and proxy keys to the shared framework store, constructs a request, and
// hands it to run(), which sends it and returns the code it finishes with. The proxy keys are read
// when the request is constructed, so they have to be stored before that. Code 0 means a reply was
// read, 2 one that could not be read, 8 no answer in time, and 9 an endpoint that was refused or
// not reached.
class UpdateRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No secret store in this suite: passwords stay in memory (keychain tests run apart).
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexa5-test-bus");
        resetUpdateStores();
    }

    // Sends one request and waits for its code (-1: none within the wait).
    static int run(QmkSOAPRequest& r, const QString& key = "K", const QString& proId = "VX5", int waitMs = kVxWaitMs)
    {
        // QSignalSpy::wait looks for a signal emitted after it starts waiting. The code must
        // therefore arrive through the event loop even for an endpoint refused at once; one
        // emitted inside VersionRequest would end as -1 here.
        QSignalSpy spy(&r, &QmkSOAPRequest::finishedVersionRequest);
        r.VersionRequest(key, proId);
        if (!spy.wait(waitMs)) return -1;
        // A request reports once, so a second signal by this point is an error.
        EXPECT_EQ(spy.count(), 1);
        return spy.at(0).at(0).toInt();
    }

    // Pipes the document through the external xmllint program. "<failed>" keeps a rejected
    // document apart from the empty output of a successful --noout run.
    static QString xmllint(const QByteArray& doc, const QStringList& args)
    {
        QProcess p;
        p.start("xmllint", args + QStringList{"-"});
        p.write(doc);
        // Ends the program's standard input; without it xmllint would go on waiting for more of
        // the document.
        p.closeWriteChannel();
        p.waitForFinished(kVxWaitMs); // a busy machine may start the reader late
        return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QStringLiteral("<failed>");
    }
};

TEST_F(UpdateRequestTest, PostsTheExactSoapRequestWithEscapedValues)
{
    LoopbackHttpServer server(httpAnswer(releaseReply("5.3.2")));
    testFrameworkStore()->setValue(qmrkUpdateKeys::endpoint, server.url());
    QmkSOAPRequest r;
    // The values hold the characters that XML must escape: an ampersand, a less-than sign and
    // double quotes.
    ASSERT_EQ(run(r, "a&b<c", "\"x\""), 0);
    ASSERT_EQ(server.requests(), 1);
    const QByteArray head = server.heads()[0];
    const QByteArray body = server.bodies()[0];
    EXPECT_TRUE(head.startsWith("POST /svc HTTP/1.1\r\n")) << head.constData();
    EXPECT_EQ(LoopbackHttpServer::header(head, "Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(LoopbackHttpServer::header(head, "SOAPAction"), "http://updates.example.test/service/GetProductData");
    // Compared byte for byte, so line breaks and attribute order count too. The key a&b<c has to
    // appear as a&amp;b&lt;c.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
                                "<soap:Body>\n"
                                "<GetProductData xmlns=\"http://updates.example.test/service\">\n"
                                "<key>a&amp;b&lt;c</key>\n"
                                "<proId>&quot;x&quot;</proId>\n"
                                "</GetProductData>\n"
                                "</soap:Body>\n"
                                "</soap:Envelope>\n";
    EXPECT_EQ(body, expected);
    // An independent XML reader accepts it and gives the values back.
    EXPECT_EQ(xmllint(body, {"--noout"}), "");
    // local-name() is needed because the elements are in the request's default namespace; a plain
    // //key would match nothing.
    EXPECT_EQ(xmllint(body, {"--xpath", "string(//*[local-name()='key'])"}), "a&b<c");
    EXPECT_EQ(xmllint(body, {"--xpath", "string(//*[local-name()='proId'])"}), "\"x\"");
}

// One reply and what the request must make of it. Version and file name are expected to be empty
// whenever the code is not 0.
struct ReplyCase {
    const char* name;
    QByteArray answer; // raw HTTP answer; empty: silence
    int code;
    QString version;
    QString filename;
};

TEST_F(UpdateRequestTest, RepliesGiveTheirCodesAndFields)
{
    // 1,048,576 letters plus 7 characters of tags, which makes the body just larger than 1 MiB.
    const QByteArray big = "<x>" + QByteArray(1024 * 1024, 'a') + "</x>";
    // The version ends at a blank that follows text, so "5.3.2 beta" becomes "5.3.2", while the
    // blank that starts " 5.3.2" cuts nothing. A reply with its result element but without
    // ProVersion is still code 0, with empty fields; renaming the result element turns it into
    // code 2.
    const ReplyCase cases[] = {
        {"newer", httpAnswer(releaseReply("5.3.2")), 0, "5.3.2", "vexa5-5.3.2.tar.gz"},
        {"beta cut at its blank", httpAnswer(releaseReply("5.3.2 beta")), 0, "5.3.2", "vexa5-5.3.2.tar.gz"},
        {"leading blank kept", httpAnswer(releaseReply(" 5.3.2")), 0, " 5.3.2", "vexa5-5.3.2.tar.gz"},
        {"no ProVersion", httpAnswer(soapReply("<ProDate>d</ProDate>")), 0, "", ""},
        {"no result element", httpAnswer(soapReply("").replace("GetProductDataResult", "Other")), 2, "", ""},
        {"not XML", httpAnswer("this is not <xml"), 2, "", ""},
        {"over 1 MiB", httpAnswer(big), 2, "", ""},
        {"HTTP error status", httpAnswer("oops", "500 Internal Server Error"), 9, "", ""},
        {"silence", QByteArray(), 8, "", ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(c.answer);
        testFrameworkStore()->setValue(qmrkUpdateKeys::endpoint, server.url());
        QmkSOAPRequest r;
        // silence is met after a short time; an answer gets the common wait, which a busy machine
        // may need for the loopback server's turn
        const int timeoutMs = c.answer.isEmpty() ? 300 : kVxWaitMs;
        r.setTimeoutMs(timeoutMs);
        // Waits longer than the request's own time-out, so that silence comes back as code 8 and
        // not as run()'s -1.
        EXPECT_EQ(run(r, "K", "VX5", timeoutMs + kVxWaitMs), c.code);
        EXPECT_EQ(r.ProVersion(), c.version);
        EXPECT_EQ(r.ProFilename(), c.filename);
    }
}

// Plain http is allowed to loopback hosts only, and other hosts need https. Since a failed
// connection gives code 9 too, isAllowedEndpoint is also asked directly, which pins the rule
// itself.
TEST_F(UpdateRequestTest, SendsNothingToPlainHttpBeyondLoopbackOrWithoutEndpoint)
{
    for (const QString endpoint : {"http://192.0.2.1/svc", "ftp://127.0.0.1/svc", "", "not a url"}) {
        SCOPED_TRACE(endpoint.toStdString());
        testFrameworkStore()->setValue(qmrkUpdateKeys::endpoint, endpoint);
        QmkSOAPRequest r;
        EXPECT_EQ(run(r), 9);
    }
    EXPECT_TRUE(QmkSOAPRequest::isAllowedEndpoint(QUrl("https://updates.example.test/svc")));
    EXPECT_TRUE(QmkSOAPRequest::isAllowedEndpoint(QUrl("http://localhost:8080/svc")));
    EXPECT_TRUE(QmkSOAPRequest::isAllowedEndpoint(QUrl("http://[::1]:8080/svc")));
    // The host only begins like the loopback address; it is an ordinary domain name, so comparing
    // prefixes would be wrong.
    EXPECT_FALSE(QmkSOAPRequest::isAllowedEndpoint(QUrl("http://127.0.0.1.example.test/svc")));
}

TEST_F(UpdateRequestTest, ARefusedConnectionIsCode9)
{
    // Port 0 lets the system choose a free port. The listener closes at the end of the inner
    // block, so the number is known but nobody accepts connections on it when the request is sent.
    quint16 port;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        port = s.serverPort();
    }
    testFrameworkStore()->setValue(qmrkUpdateKeys::endpoint, QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    QmkSOAPRequest r;
    EXPECT_EQ(run(r), 9);
}

TEST_F(UpdateRequestTest, ProxyKeysAsTheRequestReadsThem)
{
    struct Case {
        const char* name;
        QVariantMap keys;
        bool used;
        QNetworkProxy::ProxyType type;
        quint16 port;
        QString user;
    };
    // The complete set of keys. Each row starts from it and changes at most one, so a failure
    // points at a single key.
    const QVariantMap full{{"puseproxy", true}, {"phost", "proxy.test"}, {"pport", "8080"}, {"ptype", "SOCKS5"},
                           {"plogin", true},    {"puser", "anna"}};
    // Works on a copy, so a change made for one row does not reach the next.
    auto with = [&full](const QVariantMap& changes) {
        QVariantMap m = full;
        for (auto it = changes.begin(); it != changes.end(); ++it) m[it.key()] = it.value();
        return m;
    };
    // The type must be exactly "SOCKS5"; anything else, even in lower case, gives an HTTP proxy. A
    // port has to be a whole number up to 65535: "40000" is kept, while "80a" and "65536" become
    // 0. With puseproxy off, the request holds a default-constructed proxy, hence DefaultProxy,
    // port 0 and no host.
    const Case cases[] = {
        {"SOCKS5", full, true, QNetworkProxy::Socks5Proxy, 8080, "anna"},
        {"socks5 in lower case is HTTP", with({{"ptype", "socks5"}}), true, QNetworkProxy::HttpProxy, 8080, "anna"},
        {"absent type is HTTP", with({{"ptype", ""}}), true, QNetworkProxy::HttpProxy, 8080, "anna"},
        {"port 40000", with({{"pport", "40000"}}), true, QNetworkProxy::Socks5Proxy, 40000, "anna"},
        {"bad port is 0", with({{"pport", "80a"}}), true, QNetworkProxy::Socks5Proxy, 0, "anna"},
        {"port over range is 0", with({{"pport", "65536"}}), true, QNetworkProxy::Socks5Proxy, 0, "anna"},
        {"plogin false: no user", with({{"plogin", false}}), true, QNetworkProxy::Socks5Proxy, 8080, ""},
        {"puseproxy false: no proxy", with({{"puseproxy", false}}), false, QNetworkProxy::DefaultProxy, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = testFrameworkStore();
        // All six keys are written for each row, so nothing from the row before remains.
        for (auto it = c.keys.begin(); it != c.keys.end(); ++it) store->setValue(it.key(), it.value());
        store->sync();
        // Nothing is sent in this test; the constructor alone has to pick up the keys.
        QmkSOAPRequest r;
        EXPECT_EQ(r.usesProxy(), c.used);
        EXPECT_EQ(r.proxy().type(), c.type);
        EXPECT_EQ(r.proxy().port(), c.port);
        EXPECT_EQ(r.proxy().user(), c.user);
        EXPECT_EQ(r.proxy().hostName(), c.used ? "proxy.test" : "");
    }
}

// An HTTP proxy that first asks for Basic credentials, then answers as the service.
struct HttpProxyFixture {
    // Gives the first line of each request received, which shows the form of address the client
    // used towards the proxy.
    QList<QByteArray> requestLines() const
    {
        QList<QByteArray> lines;
        for (const QByteArray& head : proxy.heads()) lines << head.left(head.indexOf("\r\n"));
        return lines;
    }
    // The Proxy-Authorization of each request since the first one counted (empty: none).
    QList<QByteArray> authorizations(int from = 0) const
    {
        QList<QByteArray> auths;
        for (const QByteArray& head : proxy.heads().mid(from))
            auths << LoopbackHttpServer::header(head, "Proxy-Authorization");
        return auths;
    }
    // A request without credentials gets a 407 with a Basic challenge, and the client then repeats
    // it with the login. Any login is accepted, so the tests have to compare the header's value
    // themselves.
    LoopbackHttpServer proxy{[](const QByteArray& head, const QByteArray&) {
        const QByteArray auth = LoopbackHttpServer::header(head, "Proxy-Authorization");
        if (auth.isEmpty())
            return httpAnswer("", "407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"test\"\r\n");
        return httpAnswer(releaseReply("5.3.2"));
    }};
};

TEST_F(UpdateRequestTest, HttpProxyGetsTheAbsoluteRequestAndTheLogin)
{
    HttpProxyFixture f;
    auto store = testFrameworkStore();
    // The umlauts take one byte each in Latin-1 and two in UTF-8, so the header compared below
    // shows which encoding was used.
    const QString password = QString::fromUtf8("pässwörd");
    // The proxy answers in place of this endpoint, so code 0 shows that the request went through
    // the proxy.
    store->setValue(qmrkUpdateKeys::endpoint, "http://127.0.0.1:9/svc");
    store->setValue("puseproxy", true);
    store->setValue("phost", "127.0.0.1");
    store->setValue("pport", QString::number(f.proxy.port()));
    store->setValue("ptype", "HTTP");
    store->setValue("plogin", true);
    store->setValue("puser", "anna");
    qmrkWriteProxyPassword(*store, "127.0.0.1", "anna", password); // no secret store: kept for this run
    store->sync();
    QmkSOAPRequest r;
    ASSERT_EQ(run(r), 0);
    ASSERT_FALSE(f.requestLines().isEmpty());
    // A proxy is given the absolute address, where a direct request carries only "/svc". The last
    // line is taken because the first attempt may be the one answered with 407.
    EXPECT_EQ(f.requestLines().last(), "POST http://127.0.0.1:9/svc HTTP/1.1");
    // Qt sends Basic credentials in Latin-1.
    EXPECT_EQ(f.authorizations().last(), "Basic " + ("anna:" + password.toLatin1()).toBase64());
    EXPECT_EQ(r.ProVersion(), "5.3.2");

    // With the login switched off the proxy gets no credentials although they are stored.
    store->setValue("plogin", false);
    store->sync();
    // Marks where the new requests begin, so the authorized ones from the first part are left out.
    const int before = f.proxy.requests();
    QmkSOAPRequest noLogin;
    EXPECT_EQ(run(noLogin), 9);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(f.authorizations(before).isEmpty());
    for (const QByteArray& a : f.authorizations(before)) EXPECT_TRUE(a.isEmpty());

    // A plain http endpoint beyond loopback never reaches the proxy.
    store->setValue(qmrkUpdateKeys::endpoint, "http://192.0.2.1/svc");
    store->sync();
    // Connections are compared rather than requests, so merely contacting the proxy would be
    // noticed.
    const int connectionsBefore = f.proxy.connections();
    QmkSOAPRequest outside;
    EXPECT_EQ(run(outside), 9);
    EXPECT_TRUE(vxNothingHappens([&] { return f.proxy.connections() != connectionsBefore; }));
    EXPECT_EQ(f.proxy.connections(), connectionsBefore);
}

} // namespace

namespace {

// Unlike the HTTP proxy above, this one passes the traffic on, so a separate service gives the
// answer. The test checks both ends: the login and target port the proxy was given, and the one
// request that arrived at the service.
TEST_F(UpdateRequestTest, Socks5ProxyGetsTheLoginAndRelays)
{
    LoopbackHttpServer service(httpAnswer(releaseReply("5.3.2")));
    LoopbackSocks5Proxy proxy;
    auto store = testFrameworkStore();
    store->setValue(qmrkUpdateKeys::endpoint, service.url());
    store->setValue("puseproxy", true);
    store->setValue("phost", "127.0.0.1");
    store->setValue("pport", QString::number(proxy.port()));
    store->setValue("ptype", "SOCKS5");
    store->setValue("plogin", true);
    store->setValue("puser", "anna");
    qmrkWriteProxyPassword(*store, "127.0.0.1", "anna", "s0cks-pw");
    store->sync();
    QmkSOAPRequest r;
    ASSERT_EQ(run(r), 0);
    EXPECT_EQ(r.ProVersion(), "5.3.2");
    // Exactly one login, which also makes the indexed reads below valid.
    ASSERT_EQ(proxy.logins().size(), 1);
    EXPECT_EQ(proxy.logins()[0].first, "anna");
    EXPECT_EQ(proxy.logins()[0].second, "s0cks-pw");
    ASSERT_EQ(proxy.targets().size(), 1);
    // The target names the service's real port, so the request asked the proxy for the endpoint
    // and not for the proxy's own address.
    EXPECT_EQ(proxy.targets()[0].second, service.port());
    EXPECT_EQ(service.requests(), 1);
}

TEST_F(UpdateRequestTest, AnUntrustedCertificateIsCode9)
{
    SelfSignedHttpsServer server;
    // The certificate is made with the openssl program when the test runs, so the test stops here
    // if that did not work.
    ASSERT_TRUE(server.ready()) << "openssl could not make a test certificate";
    testFrameworkStore()->setValue(qmrkUpdateKeys::endpoint,
                                   QStringLiteral("https://127.0.0.1:%1/svc").arg(server.serverPort()));
    QmkSOAPRequest r;
    EXPECT_EQ(run(r), 9);
    // The TLS handshake fails before any HTTP is sent, so the server must not have seen a request,
    // even though a connection was opened.
    EXPECT_EQ(server.requests(), 0);
}

} // namespace
