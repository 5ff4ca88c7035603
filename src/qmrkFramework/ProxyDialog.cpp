/*
 * Loads the proxy settings from a QSettings store into a form and writes them back when the user
 * confirms. The constructor fills the fields before it connects the buttons; after that pOK and
 * pCancel each write the store, sync it and close the dialog. The password takes a separate path
 * through qmrkReadProxyPassword and qmrkWriteProxyPassword, looked up by host and user. The store
 * is held as a plain pointer, so it must outlive the dialog's use.
 */
#include "ProxyDialog.h"
#include "ui_ProxyDialog.h"

#include <QIntValidator>
#include <QLocale>
#include <QSettings>

#include "qmrkProxyPassword.h"
#include "qmrkUpdateServices.h"

namespace {

// QIntValidator lets a number above its top through as "intermediate" while it has no more
// digits than the top; a port field must refuse the keystroke at once. A port is digits only:
// the validator's locale would take a group separator ("8.080" in German, "8,080" in English),
// which would be stored as typed.
class PortValidator : public QIntValidator
{
public:
    explicit PortValidator(QObject* parent)
        : QIntValidator(1, 65535, parent)
    {
        QLocale digitsOnly = QLocale::c();
        digitsOnly.setNumberOptions(QLocale::RejectGroupSeparator);
        setLocale(digitsOnly);
    }
    State validate(QString& input, int& pos) const override
    {
        const State s = QIntValidator::validate(input, pos);
        // With 65535 as top, "70000" has as many digits and is turned down here, while an empty
        // field stays intermediate so that it can be cleared.
        if (s != Invalid && !input.isEmpty() && input.toLongLong() > top()) return Invalid;
        return s;
    }
};

} // namespace

ProxyDialog::ProxyDialog(QWidget* parent, QSettings* store)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui_ProxyDialog>())
    , m_store(store)
{
    m_ui->setupUi(this);
    m_ui->labelStore->hide();
    QFont f = font();
    f.setPointSize(12);
    setFont(f);
    m_ui->checkBoxNeedLogin->setFont(f);
    qmrkApplyFrameworkLook(this, m_ui->back);

    m_ui->lineEditHost->setText(m_store->value("phost").toString());
    m_ui->lineEditPort->setValidator(new PortValidator(this));
    m_ui->lineEditPort->setText(m_store->value("pport").toString());
    // Whatever is stored other than "SOCKS5" selects entry 0. Since pOK stores the entry's text,
    // entry 1 must read exactly "SOCKS5" to be found again.
    m_ui->comboBoxType->setCurrentIndex(m_store->value("ptype").toString() == QLatin1String("SOCKS5") ? 1 : 0);
    m_ui->checkBoxNeedLogin->setChecked(m_store->value("plogin", false).toBool());
    // setChecked does not emit clicked, so the login fields have to be enabled or disabled by hand
    // once.
    pNeedLogin();
    m_ui->lineEditUser->setText(m_store->value("puser").toString());
    // Host and user must already be in their fields, because the lookup takes both from there.
    const qmrkProxyPasswordResult password =
        qmrkReadProxyPassword(*m_store, m_ui->lineEditHost->text(), m_ui->lineEditUser->text());
    m_ui->lineEditPassword->setText(password.password);
    m_ui->labelStore->setVisible(!password.storeRuns);

    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &ProxyDialog::pOK);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &ProxyDialog::pCancel);
    connect(m_ui->checkBoxNeedLogin, &QCheckBox::clicked, this, &ProxyDialog::pNeedLogin);
}

// Defined here because unique_ptr needs the complete Ui_ProxyDialog to delete it, and the header
// only declares that class.
ProxyDialog::~ProxyDialog() = default;

void ProxyDialog::pNeedLogin()
{
    const bool on = m_ui->checkBoxNeedLogin->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->labelUser), static_cast<QWidget*>(m_ui->labelPassword),
                       static_cast<QWidget*>(m_ui->lineEditUser), static_cast<QWidget*>(m_ui->lineEditPassword)})
        w->setEnabled(on);
}

void ProxyDialog::pOK()
{
    // An empty port or "0" is merely intermediate for the validator, so it counts as unacceptable.
    // This branch leaves the stored host, port and login as they were.
    if (m_ui->lineEditHost->text().isEmpty() || !m_ui->lineEditPort->hasAcceptableInput()) {
        // An unusable proxy (no host, no port in 1..65535) is switched off rather than stored.
        m_store->setValue("puseproxy", false);
        m_store->sync();
        accept();
        return;
    }
    m_store->setValue("puseproxy", true);
    m_store->setValue("phost", m_ui->lineEditHost->text());
    m_store->setValue("pport", m_ui->lineEditPort->text());
    m_store->setValue("ptype", m_ui->comboBoxType->currentText());
    const bool login = m_ui->checkBoxNeedLogin->isChecked();
    m_store->setValue("plogin", login);
    // Without login the stored user stays untouched, so the constructor shows it again next time.
    if (login) {
        m_store->setValue("puser", m_ui->lineEditUser->text());
        const bool stored = qmrkWriteProxyPassword(*m_store, m_ui->lineEditHost->text(), m_ui->lineEditUser->text(),
                                                   m_ui->lineEditPassword->text());
        m_ui->labelStore->setVisible(!stored);
    }
    m_store->sync();
    accept();
}

// Escape and the window's close button go to reject() directly and skip this write.
void ProxyDialog::pCancel()
{
    m_store->setValue("puseproxy", false);
    m_store->sync();
    reject();
}
