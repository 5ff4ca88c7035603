// The update check window: asks the update service for the product's latest release and shows
// that the installed version is up to date, or the newer one with a download link. It also holds
// the options "check at start" (product preference checkUpdate) and "use the proxy" (framework
// store; the proxy itself is edited in ProxyDialog).
#pragma once

#include <QDialog>
#include <QSettings>
#include <memory>

#include "qmrkUpdateServices.h"

class QTimer;
class Ui_UpdateDialog;
class QmkSOAPRequest;

class UpdateDialog : public QDialog
{
    Q_OBJECT
public:
    // services null: no framework object; the preferences are then neither read nor written.
    UpdateDialog(QWidget* parent, const qmrkUpdateServices* services);
    ~UpdateDialog() override;

    void setParameters(const QString& vendor, const QString& product, const QString& installedVersion,
                       const QString& vendorId, const QString& productId, bool show);

    // The request whose result the window shows (null before a check starts).
    QmkSOAPRequest* currentRequest() const { return m_request.get(); }
    // A hidden window of a silent check frees itself once its result has been handled.
    void setFreeAfterResult(bool on) { m_freeAfterResult = on; }
    // Wait of the requests this window starts: its services' requestTimeoutMs unless set (tests
    // shorten it to meet silence).
    void setRequestTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The newer-version text and link for the given values (all shown as plain text); the link
    // is left out when the download base is not configured or the file name is not one safe
    // file-name component.
    static QString newerVersionText(const QString& vendor, const QString& product, const QString& installed,
                                    const QString& filename, const QString& latest, const QString& downloadBase);
    // Whether a text may be used as one file-name component of a download address.
    static bool isSafeFileComponent(const QString& name);

private slots:
    void processTimer();
    void updateLabel(int code);
    void linkClicked(const QString& link);
    void autoCheckClicked();
    void proxyClicked();

private:
    void startRequest();
    QString checkUpdate() const;

    std::unique_ptr<Ui_UpdateDialog> m_ui;
    QTimer* m_timer = nullptr;
    int m_counter = 0;
    std::unique_ptr<QmkSOAPRequest> m_request;
    const qmrkUpdateServices* m_services;
    QString m_vendor, m_product, m_installed, m_productId;
    bool m_shown = false;
    std::unique_ptr<QSettings> m_store;
    bool m_freeAfterResult = false;
    int m_timeoutMs;
};
