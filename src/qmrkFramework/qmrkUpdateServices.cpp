#include "qmrkUpdateServices.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSettings>

namespace {

qmrkUpdateServices& current()
{
    static qmrkUpdateServices services = qmrkDefaultUpdateServices();
    return services;
}

} // namespace

const qmrkUpdateServices& qmrkCurrentUpdateServices() { return current(); }

void qmrkSetUpdateServices(const qmrkUpdateServices& services) { current() = services; }

qmrkUpdateServices qmrkDefaultUpdateServices()
{
    qmrkUpdateServices s;
    s.styleValue = [](const QString& key) -> QString {
        if (key == "product") return QCoreApplication::applicationName();
        if (key == "vendor") return QCoreApplication::organizationName();
        if (key == "version") return QCoreApplication::applicationVersion();
        return QString();
    };
    s.vendorName = [] {
        const QString vendor = QCoreApplication::organizationName();
        return vendor.isEmpty() ? QStringLiteral("Quellmarke") : vendor;
    };
    s.productPref = [](const QString& key) { return QSettings().value(key).toString(); };
    s.setProductPref = [](const QString& key, const QString& value) { QSettings().setValue(key, value); };
    s.openFrameworkStore = [] {
        return std::make_unique<QSettings>(QSettings::UserScope, QCoreApplication::organizationName(),
                                           QStringLiteral("qmrkFramework"));
    };
    return s;
}

void qmrkApplyFrameworkLook(QDialog* window, QLabel* back)
{
    window->setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    QDir contents(QCoreApplication::applicationDirPath());
    contents.cdUp();
    const QString resources = contents.absolutePath() + QStringLiteral("/Resources/");
    QString icon = resources + QStringLiteral("about.png");
    if (!QFileInfo::exists(icon)) icon = resources + QStringLiteral("pics_oem/about.png");
    window->setWindowIcon(QIcon(icon));
    back->setPixmap(QPixmap(resources + QStringLiteral("libqmrkFramework/background.png")));
}
