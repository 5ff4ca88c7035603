#include "SupportDialog.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QSysInfo>
#include <QUrl>
#include <sys/utsname.h>

#include "OpenWithDesktop.h"
#include "qmrkPaths.h"

SupportDialog::SupportDialog(QWidget* parent) : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
{
    ui.setupUi(this);
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    const QString resources = qmrkResourcesPath();
    QString icon = resources + "/about.png";
    if (!QFileInfo::exists(icon)) icon = resources + "/pics_oem/about.png";
    setWindowIcon(QIcon(icon));
    ui.back->setPixmap(QPixmap(resources + "/libqmrkFramework/background.png"));
    connect(ui.label, &QLabel::linkActivated, this, &SupportDialog::linkClicked);
    // a way to close it besides the window frame's button, which some desktops leave out
    connect(ui.closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

QString SupportDialog::mailLink(const QString& address, const QString& vendor, const QString& product,
                                const QString& version, const QString& build, const QString& profilerVersion,
                                const QString& arch, const QString& system)
{
    // Values go in percent-encoded, so that "&", "#", "?" or "%" in a vendor name cannot end the
    // subject or start a new field of the mail.
    const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    QString link = QStringLiteral("mailto:%1?subject=Support-Request %2 %3 %4&body="
                                  "<br><br>Product: %2 %3<br>Version: %4, build %5 %7<br>Profiler version: %6"
                                  "<br>OS Version: %9")
                       .arg(enc(address), enc(vendor), enc(product), enc(version), enc(build),
                            enc(profilerVersion), enc(arch), enc(system));
    link.replace(QLatin1String("<br>"), QLatin1String("\n"));
    return link;
}

void SupportDialog::setValues(const StyleLookup& styleValue, const QString& profiler)
{
    ui.label->setTextFormat(Qt::RichText);
    ui.label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    QFont font = ui.label->font();
    font.setPointSize(12);
    ui.label->setFont(font);

    const auto style = [&styleValue](const char* key) { return styleValue(QLatin1String(key)); };
    const QString arch = getAppArch();
    const QString system = getSystemVersion();
    const QString link = mailLink(style("suppemail"), style("vendor"), style("product"), style("version"),
                                  style("build"), profiler, arch, system);
    // Every value is escaped: the style configuration's texts are shown as written, never as markup.
    const auto esc = [](const QString& v) { return v.toHtmlEscaped(); };
    // The phone line only with a number to call (the shipped style configuration has none).
    const QString phone = style("suppphone").trimmed();
    const QString phoneLine = phone.isEmpty() ? QString() : tr("<br>or by Phone: %1").arg(esc(phone));
    ui.label->setText(tr("For Support-Requests please contact %1<br><br>by E-Mail: "
                         "<a href=\"%3\">%2</a>"
                         "%4<br><br>providing the following information:<br>Product: %1 %5"
                         "<br>Version: %6, build %7 %9<br>Profiler version: %8"
                         "<br>OS Version: %11")
                          .arg(esc(style("vendor")), esc(style("suppemail")), esc(link), phoneLine,
                               esc(style("product")), esc(style("version")), esc(style("build")), esc(profiler),
                               esc(arch), esc(system)));
}

void SupportDialog::linkClicked(const QString& link)
{
    // A desktop without a mail program takes the link without a word: then the address is told,
    // to be copied into the mail program of the user's choice.
    const QUrl url(link);
    const QString address = url.path();
    const QPointer<SupportDialog> self(this);
    vx_platform::openUrlWithDesktop(url, [self, address] {
        if (!self) return;
        auto* box = new QMessageBox(QMessageBox::Information, tr("Mail not started"),
                                    tr("No mail program answered the link. Please write to %1 with the mail program of "
                                       "your choice, giving the information shown in the support window.")
                                        .arg(address),
                                    QMessageBox::Ok, self);
        box->setObjectName(QStringLiteral("mailNotStarted"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        // the address is copied from here
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box->open();
    });
}

QString SupportDialog::getSystemVersion()
{
    QString machine;
    struct utsname names;
    if (uname(&names) == 0) machine = QString::fromLocal8Bit(names.machine);
    return QSysInfo::prettyProductName() + " " + QSysInfo::kernelVersion() + " " + machine;
}

QString SupportDialog::getAppArch() { return QSysInfo::buildCpuArchitecture(); }
