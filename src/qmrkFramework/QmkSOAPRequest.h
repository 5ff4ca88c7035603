// Asks the update service for the latest release of the product: one SOAP 1.1 GetProductData
// request by HTTP POST, directly or through the proxy of the framework store, answered by one
// finishedVersionRequest(code): 0 read, 2 no result element (or not XML, or too large),
// 8 no answer in time, 9 any other network error (also: no usable endpoint).
#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class QmkSOAPRequest : public QObject
{
    Q_OBJECT
public:
    // Reads the proxy configuration and the service settings of the framework store.
    QmkSOAPRequest();

    // Builds and posts the request; returns at once.
    void VersionRequest(const QString& key, const QString& proId);

    // The body VersionRequest posts, with key and proId XML-escaped.
    static QByteArray requestBody(const QString& serviceNamespace, const QString& key, const QString& proId);
    // Whether a request may be sent to url: https, or plain http to a loopback host only.
    static bool isAllowedEndpoint(const QUrl& url);

    // The fields of the reply (after code 0).
    QString ProVersion() const { return m_version; }
    QString ProDate() const { return m_date; }
    QString ProFilename() const { return m_filename; }

    bool usesProxy() const { return m_useProxy; }
    const QNetworkProxy& proxy() const { return m_proxy; }
    // The wait before the request is abandoned (the services' requestTimeoutMs unless set before
    // VersionRequest).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    static constexpr qint64 maxReplyBytes = 1024 * 1024;

signals:
    void finishedVersionRequest(int code);

private slots:
    void versionRequestFinished(QNetworkReply* reply);
    void requestTimedOut();

private:
    void readReply();

    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QString m_version;
    QString m_date;
    QString m_filename;
    bool m_useProxy = false;
    QNetworkProxy m_proxy;
    QUrl m_endpoint;
    QString m_namespace;
    QTimer* m_timer = nullptr;
    int m_timeoutMs;
    QByteArray m_body;
    bool m_tooLarge = false;
};
