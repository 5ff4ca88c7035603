#include "qmrkUpdateServices.h"

#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSettings>

#include "qmrkPaths.h"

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
    window->setWindowIcon(QIcon(qmrkPictureFile(QStringLiteral("about.png"))));
    back->setPixmap(QPixmap(qmrkResourcesPath() + QStringLiteral("/libqmrkFramework/background.png")));
}
