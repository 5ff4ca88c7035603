#include "UpdateDialog.h"
#include "vx_FrameworkLog.h"
#include "ui_UpdateDialog.h"

#include <QDebug>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

#include "ProxyDialog.h"
#include "QmkSOAPRequest.h"

UpdateDialog::UpdateDialog(QWidget* parent, const qmrkUpdateServices* services)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui_UpdateDialog>())
    , m_services(services)
    , m_timeoutMs((services ? *services : qmrkCurrentUpdateServices()).requestTimeoutMs)
{
    m_ui->setupUi(this);
    m_ui->back->lower();
    qmrkApplyFrameworkLook(this, m_ui->back);
    m_ui->label->hide();
    QFont f = m_ui->label->font();
    f.setPointSize(12);
    m_ui->label->setFont(f);
    m_ui->checkBox->setFont(f);
    m_ui->checkBox_2->setFont(f);
    m_ui->label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    if (m_services) {
        m_store = m_services->openFrameworkStore();
        m_ui->checkBox->setChecked(checkUpdate() == QLatin1String("1"));
        m_ui->checkBox_2->setChecked(m_store->value("puseproxy", false).toBool());
    }
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_ui->label, &QLabel::linkActivated, this, &UpdateDialog::linkClicked);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &UpdateDialog::processTimer);
    connect(m_ui->checkBox, &QCheckBox::clicked, this, &UpdateDialog::autoCheckClicked);
    connect(m_ui->checkBox_2, &QCheckBox::clicked, this, &UpdateDialog::proxyClicked);
    m_timer->start(500);
}

UpdateDialog::~UpdateDialog() = default;

QString UpdateDialog::checkUpdate() const
{
    return m_services ? m_services->productPref(QStringLiteral("checkUpdate")) : QString();
}

void UpdateDialog::setParameters(const QString& vendor, const QString& product, const QString& installedVersion,
                                 const QString& /*vendorId: not used by the service*/, const QString& productId,
                                 bool show)
{
    const QString check = checkUpdate();
    if (!show && (check.isEmpty() || check == QLatin1String("0"))) return;
    m_vendor = vendor;
    m_product = product;
    m_installed = installedVersion;
    m_productId = productId;

    const bool configured = m_store && !m_store->value(qmrkUpdateKeys::endpoint).toString().isEmpty();
    if (!configured) {
        // Nothing to ask: a silent check stays silent, the menu window says why.
        if (!show) return;
        m_timer->stop();
        m_ui->progressBar->hide();
        m_ui->progressLabel->hide();
        m_ui->label->setTextFormat(Qt::PlainText);
        m_ui->label->setText(tr("No update service is configured."));
        m_ui->label->show();
    } else {
        startRequest();
    }
    m_shown = show;
    if (m_shown) exec();
}

void UpdateDialog::startRequest()
{
    if (m_request) {
        // A result of the replaced request would show settings no longer in force.
        m_request->disconnect(this);
        m_request.release()->deleteLater();
    }
    m_request = std::make_unique<QmkSOAPRequest>();
    m_request->setTimeoutMs(m_timeoutMs);
    connect(m_request.get(), &QmkSOAPRequest::finishedVersionRequest, this, &UpdateDialog::updateLabel);
    m_request->VersionRequest(m_store->value(qmrkUpdateKeys::accessKey).toString(), m_productId);
}

void UpdateDialog::processTimer()
{
    m_counter += 5;
    if (m_counter > 100) m_counter = 0;
    m_ui->progressBar->setValue(m_counter);
}

bool UpdateDialog::isSafeFileComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.toUtf8().size() > 255)
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
    return true;
}

QString UpdateDialog::newerVersionText(const QString& vendor, const QString& product, const QString& installed,
                                       const QString& filename, const QString& latest, const QString& downloadBase)
{
    QString text = tr("A newer version of %1 %2<br>is available:<br>Installed version: %3<br><b>Latest version: %4<br>")
                       .arg(vendor.toHtmlEscaped(), product.toHtmlEscaped(), installed.toHtmlEscaped(),
                            latest.toHtmlEscaped());
    if (downloadBase.isEmpty() || !isSafeFileComponent(filename)) return text;
    const QString href = downloadBase + QStringLiteral("/files/") + QString::fromLatin1(QUrl::toPercentEncoding(filename));
    return text + QStringLiteral("<a href=\"%1\">").arg(href.toHtmlEscaped()) +
           tr("Download version %1 now&hellip;").arg(latest.toHtmlEscaped()) + QStringLiteral("</a>");
}

void UpdateDialog::updateLabel(int code)
{
    m_timer->stop();
    m_ui->progressBar->hide();
    m_ui->progressLabel->hide();
    m_ui->label->show();
    m_ui->label->setTextFormat(Qt::RichText);
    if (code == 0) {
        const QString latest = m_request->ProVersion();
        const QVersionNumber latestNumber = QVersionNumber::fromString(latest);
        // Numbers, not texts: 5.10.0 follows 5.9.0. An unreadable latest version offers nothing.
        if (!latestNumber.isNull() && QVersionNumber::fromString(m_installed) < latestNumber) {
            m_ui->label->setText(newerVersionText(m_vendor, m_product, m_installed, m_request->ProFilename(), latest,
                                                 m_store->value(qmrkUpdateKeys::downloadBase).toString()));
            // A silent check comes forward only now; a window already up (a check restarted
            // through the proxy option) shows the text where it is. The modal run starts from
            // the event loop, not inside the network layer's signal, which the run would outlive.
            if (!m_shown && !isVisible() && m_services && checkUpdate() == QLatin1String("1")) {
                QTimer::singleShot(0, this, [this] {
                    exec();
                    if (m_freeAfterResult) deleteLater();
                });
                return;
            }
        } else {
            m_ui->label->setText(
                tr("%1 %2 is up-to-date.").arg(m_vendor.toHtmlEscaped(), m_product.toHtmlEscaped()));
        }
    } else if (code == 2) {
        m_ui->label->setText(tr("rErrParse").toHtmlEscaped());
    } else if (code == 8) {
        m_ui->label->setText(tr("rTimeout").toHtmlEscaped());
    } else {
        m_ui->label->setText(tr("rErrUnknown").toHtmlEscaped());
    }
    if (m_freeAfterResult && !isVisible()) deleteLater();
}

void UpdateDialog::linkClicked(const QString& link)
{
    const QUrl url(link);
    const QUrl base(m_store ? m_store->value(qmrkUpdateKeys::downloadBase).toString() : QString());
    if (url.isValid() && base.isValid() && !base.isEmpty() && base.isParentOf(url))
        QDesktopServices::openUrl(url);
    else
        qCDebug(vxFramework) << "UpdateDialog: not opening a link outside the download address:" << link;
    close();
}

void UpdateDialog::autoCheckClicked()
{
    if (m_services)
        m_services->setProductPref(QStringLiteral("checkUpdate"),
                                   m_ui->checkBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void UpdateDialog::proxyClicked()
{
    if (!m_store) return;
    m_store->setValue("puseproxy", m_ui->checkBox_2->isChecked());
    m_store->sync();
    if (m_ui->checkBox_2->isChecked()) {
        ProxyDialog proxy(this, m_store.get());
        proxy.exec();
    }
    m_store->sync();
    m_ui->checkBox_2->setChecked(m_store->value("puseproxy", false).toBool());
    if (!m_store->value(qmrkUpdateKeys::endpoint).toString().isEmpty()) startRequest();
}
