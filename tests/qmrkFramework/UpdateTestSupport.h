// Shared pieces of the update check tests: a loopback HTTP server that records what it gets,
// the framework services over settings stores of the test, and SOAP replies.
#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <atomic>
#include <functional>

#include "vx_test_env.h"
#include "vx_wait.h"

#include "qmrkUpdateServices.h"

// Runs a loopback server's objects on a thread of their own, so that the server answers at once
// whatever the test's thread is doing (a modal loop, a wait, or its turn on a busy machine). The
// objects are made on that thread as children of its root and freed there when it ends.
class LoopbackThread
{
public:
    LoopbackThread()
    {
        m_root->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_root, &QObject::deleteLater);
        m_thread.start();
    }
    ~LoopbackThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    LoopbackThread(const LoopbackThread&) = delete;
    LoopbackThread& operator=(const LoopbackThread&) = delete;
    // Runs make(root) on the server thread and returns when it is done.
    void run(const std::function<void(QObject* root)>& make)
    {
        QObject* root = m_root;
        QMetaObject::invokeMethod(m_root, [&make, root] { make(root); }, Qt::BlockingQueuedConnection);
    }
    // Listens on a free port of 127.0.0.1 on the server thread and hands each connection, made a
    // child of the root, to accepted there. The port.
    quint16 listen(const std::function<void(QObject* root, QTcpSocket* connection)>& accepted)
    {
        quint16 port = 0;
        run([&port, accepted](QObject* root) {
            auto* server = new QTcpServer(root);
            server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, root, [server, root, accepted] {
                while (QTcpSocket* s = server->nextPendingConnection()) {
                    s->setParent(root);
                    accepted(root, s);
                }
            });
        });
        return port;
    }

private:
    QThread m_thread;
    QObject* m_root = new QObject;
};

// Answers each complete HTTP request (head and Content-Length body) on 127.0.0.1 with what the
// responder returns for it; an empty answer leaves the connection silent. The server runs on a
// thread of its own: the responder is called there and must use only the request it is given
// (an answer the test changes goes through setAnswer). What it recorded is read through copies.
class LoopbackHttpServer
{
public:
    using Responder = std::function<QByteArray(const QByteArray& head, const QByteArray& body)>;
    explicit LoopbackHttpServer(Responder responder)
        : m_responder(std::move(responder))
    {
        m_port = m_thread.listen([this](QObject* root, QTcpSocket* s) {
            {
                QMutexLocker lock(&m_mutex);
                ++m_connections;
            }
            auto* buffer = new QByteArray;
            QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(s, &QTcpSocket::readyRead, root, [this, s, buffer] { serve(s, *buffer); });
        });
    }
    // Every request is answered with the given answer from now on.
    explicit LoopbackHttpServer(const QByteArray& answer = QByteArray())
        : LoopbackHttpServer(Responder())
    {
        setAnswer(answer);
    }
    void setAnswer(const QByteArray& answer)
    {
        QMutexLocker lock(&m_mutex);
        m_responder = [answer](const QByteArray&, const QByteArray&) { return answer; };
    }
    quint16 port() const { return m_port; }
    QString url(const QString& path = "/svc") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    QList<QByteArray> heads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_heads;
    }
    QList<QByteArray> bodies() const
    {
        QMutexLocker lock(&m_mutex);
        return m_bodies;
    }
    int requests() const { return heads().size(); }
    int connections() const
    {
        QMutexLocker lock(&m_mutex);
        return m_connections;
    }
    void clearRequests()
    {
        QMutexLocker lock(&m_mutex);
        m_heads.clear();
        m_bodies.clear();
    }

    // One header value of a recorded request head (case-insensitive name), without the name.
    static QByteArray header(const QByteArray& head, const QByteArray& name)
    {
        for (const QByteArray& line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }

private:
    void serve(QTcpSocket* s, QByteArray& buffer)
    {
        buffer += s->readAll();
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = buffer.left(end);
            const int length = header(head, "Content-Length").toInt();
            if (buffer.size() < end + 4 + length) return;
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            QByteArray answer;
            {
                // recorded before the answer leaves, so a test that has its reply sees the request
                QMutexLocker lock(&m_mutex);
                m_heads << head;
                m_bodies << body;
                answer = m_responder(head, body);
            }
            if (!answer.isEmpty()) s->write(answer);
        }
    }

    mutable QMutex m_mutex;
    Responder m_responder;
    QList<QByteArray> m_heads;
    QList<QByteArray> m_bodies;
    int m_connections = 0;
    quint16 m_port = 0;
    LoopbackThread m_thread; // last: its objects, which use the members above, end first
};

inline QByteArray httpAnswer(const QByteArray& body, const QByteArray& status = "200 OK",
                             const QByteArray& extraHeaders = QByteArray())
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

// A SOAP reply with the given inner XML of GetProductDataResult.
inline QByteArray soapReply(const QByteArray& resultInner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<GetProductDataResponse xmlns=\"http://updates.example.test/service\"><GetProductDataResult>" +
           resultInner + "</GetProductDataResult></GetProductDataResponse></soap:Body></soap:Envelope>";
}

inline QByteArray releaseReply(const QByteArray& version, const QByteArray& filename = "vexa5-5.3.2.tar.gz")
{
    return soapReply("<ProDate>2026-11-30</ProDate><ProFilename>" + filename + "</ProFilename><ProVersion>" +
                     version + "</ProVersion>");
}

// The organisation and product of the stores the tests write.
inline const char* testOrganisation() { return "QuellmarkeTest"; }

inline std::unique_ptr<QSettings> testFrameworkStore()
{
    return std::make_unique<QSettings>(QSettings::UserScope, testOrganisation(), "qmrkFramework");
}
inline QSettings testProductStore() { return QSettings(QSettings::UserScope, testOrganisation(), "vexa5"); }

// Framework services over the test stores, with the given installed version and product id.
inline qmrkUpdateServices testServices(const QString& installed = "5.3.1")
{
    qmrkUpdateServices s;
    s.styleValue = [installed](const QString& key) -> QString {
        if (key == "product") return "vexa5";
        if (key == "vendor") return "Quellmarke";
        if (key == "version") return installed;
        if (key == "productid") return "VX5";
        return QString();
    };
    s.vendorName = [] { return QStringLiteral("Quellmarke"); };
    s.productPref = [](const QString& key) { return testProductStore().value(key).toString(); };
    s.setProductPref = [](const QString& key, const QString& value) { testProductStore().setValue(key, value); };
    s.openFrameworkStore = [] { return testFrameworkStore(); };
    // An answer from the loopback server may wait its turn on a busy machine: the requests wait
    // as long as a test waits for anything, not the program's 15 s (a test meeting silence sets
    // a short wait of its own).
    s.requestTimeoutMs = kVxWaitMs;
    return s;
}

// Clears both test stores and points the framework's services at them.
inline void resetUpdateStores(const QString& endpoint = QString())
{
    testFrameworkStore()->clear();
    testProductStore().clear();
    qmrkSetUpdateServices(testServices());
    auto store = testFrameworkStore();
    if (!endpoint.isEmpty()) store->setValue(qmrkUpdateKeys::endpoint, endpoint);
    store->setValue(qmrkUpdateKeys::serviceNamespace, "http://updates.example.test/service");
    store->setValue(qmrkUpdateKeys::downloadBase, "https://downloads.example.test/vexa5");
    store->setValue(qmrkUpdateKeys::accessKey, "K3y-0f-the-update-service");
}

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

// The text a label shows, as plain text (rich text rendered, entities resolved).
inline QString shownText(const QLabel* label)
{
    if (label->textFormat() == Qt::PlainText) return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// The targets of the links a label shows.
inline QStringList shownLinks(const QLabel* label)
{
    QTextDocument doc;
    doc.setHtml(label->text());
    QStringList links;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) links << it.fragment().charFormat().anchorHref();
    links.removeDuplicates();
    return links;
}

// Hands each modal window that runs while it lives to act(window) every 20 ms until act answers
// true (it has dealt with the window); counts the windows dealt with. The window dealt with last
// is held as a guarded pointer: a window made later at the address of a freed one is a window of
// its own.
class ModalWatcher
{
public:
    explicit ModalWatcher(std::function<bool(QWidget*)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (m_busy || !w || w == m_last) return;
            m_busy = true; // act may wait in a loop of its own, where this timer fires again
            const bool done = m_act(w);
            m_busy = false;
            if (done) {
                m_last = w;
                ++handled;
            }
        });
        m_timer.start(20);
    }
    int handled = 0;

private:
    std::function<bool(QWidget*)> m_act;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    bool m_busy = false;
};

// An encoded "ppassword" of an earlier installation.
inline QByteArray legacyPassword(const QString& password, const QByteArray& key)
{
    QByteArray bytes = password.toUtf8();
    for (int j = 0; j < bytes.size(); ++j) bytes[j] = char(bytes[j] ^ key[j % 8]);
    return bytes.toBase64();
}

#include <ostream>
// Failure messages show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QSslKey>
#include <QSslSocket>

// A SOCKS5 proxy on 127.0.0.1 that asks for the RFC 1929 login, records it and relays the
// connection to the address the client names. Runs on a thread of its own, as the HTTP server.
class LoopbackSocks5Proxy
{
public:
    LoopbackSocks5Proxy()
    {
        m_port = m_thread.listen([this](QObject* root, QTcpSocket* s) {
            QObject::connect(s, &QTcpSocket::readyRead, root, [this, s] { step(s); });
        });
    }
    quint16 port() const { return m_port; }
    QList<QPair<QByteArray, QByteArray>> logins() const // user, password
    {
        QMutexLocker lock(&m_mutex);
        return m_logins;
    }
    QList<QPair<QByteArray, quint16>> targets() const // host, port
    {
        QMutexLocker lock(&m_mutex);
        return m_targets;
    }

private:
    struct Link {
        int state = 0; // 0 greeting, 1 login, 2 connect request, 3 relaying
        QByteArray buffer;
        QTcpSocket* target = nullptr;
    };
    // On the proxy's thread.
    void step(QTcpSocket* s)
    {
        Link& l = m_links[s];
        if (l.state == 3) {
            l.target->write(s->readAll());
            return;
        }
        l.buffer += s->readAll();
        const QByteArray& b = l.buffer;
        if (l.state == 0) {
            if (b.size() < 2 || b.size() < 2 + quint8(b[1])) return;
            l.buffer.remove(0, 2 + quint8(b[1]));
            s->write(QByteArray("\x05\x02", 2)); // username/password, please
            l.state = 1;
        }
        if (l.state == 1) {
            if (b.size() < 2) return;
            const int ulen = quint8(b[1]);
            if (b.size() < 3 + ulen) return;
            const int plen = quint8(b[2 + ulen]);
            if (b.size() < 3 + ulen + plen) return;
            {
                QMutexLocker lock(&m_mutex);
                m_logins << qMakePair(b.mid(2, ulen), b.mid(3 + ulen, plen));
            }
            l.buffer.remove(0, 3 + ulen + plen);
            s->write(QByteArray("\x01\x00", 2));
            l.state = 2;
        }
        if (l.state == 2) {
            if (b.size() < 5) return;
            QByteArray host;
            int at = 4;
            if (b[3] == 1) {
                if (b.size() < 10) return;
                host = QHostAddress(qFromBigEndian<quint32>(b.constData() + 4)).toString().toLatin1();
                at = 8;
            } else if (b[3] == 3) {
                const int n = quint8(b[4]);
                if (b.size() < 7 + n) return;
                host = b.mid(5, n);
                at = 5 + n;
            } else {
                s->close();
                return;
            }
            const quint16 port = qFromBigEndian<quint16>(b.constData() + at);
            {
                QMutexLocker lock(&m_mutex);
                m_targets << qMakePair(host, port);
            }
            l.buffer.remove(0, at + 2);
            l.target = new QTcpSocket(s);
            l.target->connectToHost(QString::fromLatin1(host), port);
            // the relayed server is on a thread of its own: waiting here holds up nothing it needs
            if (!l.target->waitForConnected(kVxWaitMs)) {
                s->write(QByteArray("\x05\x05\x00\x01\0\0\0\0\0\0", 10));
                s->close();
                return;
            }
            QTcpSocket* target = l.target;
            QObject::connect(target, &QTcpSocket::readyRead, s, [s, target] { s->write(target->readAll()); });
            s->write(QByteArray("\x05\x00\x00\x01\0\0\0\0\0\0", 10));
            l.state = 3;
            if (!l.buffer.isEmpty()) target->write(l.buffer);
            l.buffer.clear();
        }
    }
    mutable QMutex m_mutex;
    QList<QPair<QByteArray, QByteArray>> m_logins;
    QList<QPair<QByteArray, quint16>> m_targets;
    QHash<QTcpSocket*, Link> m_links; // the proxy's thread only
    quint16 m_port = 0;
    LoopbackThread m_thread; // last: its objects, which use the members above, end first
};

// An https server on 127.0.0.1 with a self-signed certificate made for the test (openssl); it
// records whether any request got through the handshake. Runs on a thread of its own, as the
// HTTP server, so that the handshake is answered at once.
class SelfSignedHttpsServer
{
public:
    bool ready()
    {
        const QString dir = QString::fromStdString(vxTestSandbox());
        QProcess p;
        // an EC key: an RSA key's search for primes took longer than the wait on a busy machine
        p.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                            "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout", dir + "/key.pem", "-out",
                            dir + "/cert.pem"});
        if (!p.waitForFinished(kVxWaitMs) || p.exitCode() != 0) return false;
        QFile k(dir + "/key.pem"), c(dir + "/cert.pem");
        if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly)) return false;
        const QSslKey key(k.readAll(), QSsl::Ec);
        const QSslCertificate cert(c.readAll());
        if (key.isNull() || cert.isNull()) return false;
        m_thread.run([this, key, cert](QObject* root) {
            auto* listener = new Listener(root, key, cert, m_requests);
            if (listener->listen(QHostAddress::LocalHost, 0)) m_port = listener->serverPort();
        });
        return m_port != 0;
    }
    quint16 serverPort() const { return m_port; }
    int requests() const { return m_requests; }

private:
    class Listener : public QTcpServer
    {
    public:
        Listener(QObject* parent, const QSslKey& key, const QSslCertificate& cert, std::atomic<int>& requests)
            : QTcpServer(parent)
            , m_key(key)
            , m_cert(cert)
            , m_requests(requests)
        {
        }

    protected:
        void incomingConnection(qintptr fd) override
        {
            auto* s = new QSslSocket(this);
            s->setSocketDescriptor(fd);
            s->setLocalCertificate(m_cert);
            s->setPrivateKey(m_key);
            QObject::connect(s, &QSslSocket::readyRead, s, [this, s] {
                if (s->readAll().contains("HTTP/1.1")) ++m_requests;
            });
            s->startServerEncryption();
        }

    private:
        QSslKey m_key;
        QSslCertificate m_cert;
        std::atomic<int>& m_requests;
    };
    std::atomic<int> m_requests{0};
    quint16 m_port = 0;
    LoopbackThread m_thread; // last: its objects, which use the members above, end first
};
