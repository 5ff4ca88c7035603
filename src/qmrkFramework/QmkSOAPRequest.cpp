/*
 * Posts one product query, gathers the reply in m_body under a size cap and a time limit, and
 * turns the outcome into a code. The constructor copies endpoint, namespace and proxy, so later
 * changes to the store do not reach an existing object. VersionRequest only starts the exchange;
 * the event loop then drives readReply as data arrives, requestTimedOut at the deadline and
 * versionRequestFinished at the end. Both early stops just abort the reply and leave the signal to
 * versionRequestFinished, which tells them apart by m_tooLarge.
 */
#include "QmkSOAPRequest.h"
#include "vx_FrameworkLog.h"

#include <QDomDocument>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

#include "qmrkProxyPassword.h"
#include "qmrkUpdateServices.h"

namespace {

QString xmlText(const QString& s) { return s.toHtmlEscaped(); }

// A missing tag keeps the previous value, whereas a tag that is present but empty yields an empty
// string.
QString firstElementText(const QDomDocument& doc, const QString& tag, const QString& previous)
{
    const QDomNodeList nodes = doc.elementsByTagName(tag);
    return nodes.isEmpty() ? previous : nodes.at(0).toElement().text();
}

} // namespace

QmkSOAPRequest::QmkSOAPRequest()
    : QObject(nullptr)
{
    m_timeoutMs = qmrkCurrentUpdateServices().requestTimeoutMs;
    const std::unique_ptr<QSettings> store = qmrkCurrentUpdateServices().openFrameworkStore();
    m_endpoint = QUrl(store->value(qmrkUpdateKeys::endpoint).toString());
    m_namespace = store->value(qmrkUpdateKeys::serviceNamespace).toString();
    m_useProxy = store->value("puseproxy", false).toBool();
    if (!m_useProxy) return;
    const QString host = store->value("phost").toString();
    if (!host.isEmpty()) m_proxy.setHostName(host);
    const QString port = store->value("pport").toString();
    if (!port.isEmpty()) {
        bool ok = false;
        const uint n = port.toUInt(&ok, 10);
        // The range is checked before the cast: 70000 would wrap to 4464 in a quint16, so it
        // becomes 0, as does text that is no number.
        m_proxy.setPort(ok && n >= 1 && n <= 65535 ? quint16(n) : 0);
    }
    if (store->value("plogin", false).toBool()) {
        const QString user = store->value("puser").toString();
        if (!user.isEmpty()) m_proxy.setUser(user);
        const QString password = qmrkReadProxyPassword(*store, host, user).password;
        if (!password.isEmpty()) m_proxy.setPassword(password);
    }
    m_proxy.setType(store->value("ptype").toString() == QLatin1String("SOCKS5") ? QNetworkProxy::Socks5Proxy
                                                                               : QNetworkProxy::HttpProxy);
}

QByteArray QmkSOAPRequest::requestBody(const QString& serviceNamespace, const QString& key, const QString& proId)
{
    // Each arg() works on its own piece before the pieces are joined, so a "%1" inside a key is
    // not replaced by the next value.
    const QString body =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
                       "<soap:Body>\n") +
        QStringLiteral("<GetProductData xmlns=\"%1\">\n").arg(xmlText(serviceNamespace)) +
        QStringLiteral("<key>%1</key>\n").arg(xmlText(key)) + QStringLiteral("<proId>%1</proId>\n").arg(xmlText(proId)) +
        QStringLiteral("</GetProductData>\n"
                       "</soap:Body>\n"
                       "</soap:Envelope>\n");
    return body.toUtf8();
}

bool QmkSOAPRequest::isAllowedEndpoint(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    // QHostAddress parses address literals and resolves no names, so a host name other than
    // localhost gives a null address and is refused.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

void QmkSOAPRequest::VersionRequest(const QString& key, const QString& proId)
{
    const QByteArray body = requestBody(m_namespace, key, proId);
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &QmkSOAPRequest::versionRequestFinished);
    if (!isAllowedEndpoint(m_endpoint)) {
        // Plain http could be read and altered on the way: nothing is sent.
        qCDebug(vxFramework) << "QmkSOAPRequest: refused endpoint" << m_endpoint.toDisplayString();
        // Emitted from the event loop, so the caller gets the code after VersionRequest has
        // returned, as with a real reply. With this as context, nothing fires once the object is
        // gone.
        QTimer::singleShot(0, this, [this] { emit finishedVersionRequest(9); });
        return;
    }
    if (m_useProxy) m_manager->setProxy(m_proxy);

    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", (m_namespace + QStringLiteral("/GetProductData")).toUtf8());
    m_reply = m_manager->post(request, body);
    connect(m_reply, &QNetworkReply::readyRead, this, &QmkSOAPRequest::readReply);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QmkSOAPRequest::requestTimedOut);
    // The timer is not restarted when data arrives, so it limits the whole exchange, and a reply
    // that trickles in is cut off too.
    m_timer->start(m_timeoutMs);
}

void QmkSOAPRequest::readReply()
{
    if (!m_reply || m_tooLarge) return;
    // With 1,000,000 bytes gathered, room is 48,576: a further 48,576 are still taken, one more
    // ends the request.
    const qint64 room = maxReplyBytes - m_body.size();
    const qint64 available = m_reply->bytesAvailable();
    if (available > room) {
        // Set before abort(), which brings on the finished signal with a cancel error; without the
        // flag that would be reported as 8 instead of 2.
        m_tooLarge = true;
        m_body.clear();
        m_reply->abort();
        return;
    }
    m_body += m_reply->read(available);
}

void QmkSOAPRequest::requestTimedOut()
{
    if (m_reply) m_reply->abort();
}

void QmkSOAPRequest::versionRequestFinished(QNetworkReply* reply)
{
    if (reply != m_reply) return;
    reply->deleteLater();
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (m_tooLarge) {
        emit finishedVersionRequest(2);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The size limit is dealt with above, so a cancelled operation here stems from
        // requestTimedOut.
        emit finishedVersionRequest(reply->error() == QNetworkReply::OperationCanceledError ? 8 : 9);
        return;
    }
    // Takes the bytes that no readyRead has collected yet. They can cross the limit as well, hence
    // the second check.
    readReply();
    if (m_tooLarge) {
        emit finishedVersionRequest(2);
        return;
    }
    QDomDocument doc;
    // Namespace processing is off, so the searches below compare tag names as written: "ProDate"
    // matches, "x:ProDate" does not.
    doc.setContent(m_body, false);
    m_body.clear();
    if (doc.elementsByTagName(QStringLiteral("GetProductDataResult")).isEmpty()) {
        emit finishedVersionRequest(2);
        return;
    }
    m_date = firstElementText(doc, QStringLiteral("ProDate"), m_date);
    m_filename = firstElementText(doc, QStringLiteral("ProFilename"), m_filename);
    m_version = firstElementText(doc, QStringLiteral("ProVersion"), m_version);
    const int blank = m_version.indexOf(QLatin1Char(' '));
    // Keeps the part before the first blank, so "3.2 beta" becomes "3.2"; a version that starts
    // with a blank is left whole rather than emptied.
    if (blank > 0) m_version.truncate(blank);
    emit finishedVersionRequest(0);
}
