// First forms of the framework panels: plain modal windows with the product's identity. The
// style configuration, the framework's own preferences and the update service replace them.
#include "fc_entries.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include "qmrkUpdatePanel.h"
#include "vx_Application.h"

namespace {

QString productLine()
{
    QString s = vx_Application::companyName() + " " + vx_Application::productName() + " " +
                QCoreApplication::applicationVersion();
    const QString build = vx_Application::buildNumber();
    if (!build.isEmpty()) s += " (build " + build + ")";
    return s;
}

QString libText(const char* libVersion)
{
    return QString::fromUtf8(libVersion && *libVersion ? libVersion : "2.0.0");
}

} // namespace

void fc_splashPanel()
{
    QPixmap picture(480, 240);
    picture.fill(QColor(60, 60, 60));
    {
        QPainter p(&picture);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPointSize(28);
        p.setFont(f);
        p.drawText(picture.rect(), Qt::AlignCenter, QApplication::applicationDisplayName());
    }
    auto* splash = new QSplashScreen(picture, Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QTimer::singleShot(4000, splash, &QWidget::close);
}

void fc_aboutPanel(const char* libVersion)
{
    QMessageBox box(QMessageBox::NoIcon, QObject::tr("About %1").arg(QApplication::applicationDisplayName()),
                    productLine() + "\n" + QObject::tr("Profiling library %1").arg(libText(libVersion)) + "\n\n" +
                        vx_Application::copyRightStr(),
                    QMessageBox::Ok);
    box.exec();
}

void fc_helpPanel()
{
    const QString lang = QLocale().name().left(2).toUpper();
    QString manual = vx_Application::pdfManualsDirPath() + "/" + lang + " - Quellmarke vexa.pdf";
    if (!QFileInfo::exists(manual)) manual = vx_Application::pdfManualsDirPath() + "/EN - Quellmarke vexa.pdf";
    QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

void fc_supportPanel(const char* libVersion)
{
    const QString text = QObject::tr("Product: %1\nVersion: %2\nBuild: %3\nArchitecture: %4\nProfiler: %5\nSystem: %6")
                             .arg(vx_Application::productName(), QCoreApplication::applicationVersion(),
                                  vx_Application::buildNumber(), QSysInfo::currentCpuArchitecture(),
                                  libText(libVersion), QSysInfo::prettyProductName());
    QMessageBox box(QMessageBox::Information, QObject::tr("Support"), text, QMessageBox::Ok);
    box.exec();
}

void fc_updatePanel() { qmrk_searchUpdate(); }
