#include "BundleResources.h"

#include <QCoreApplication>
#include <QDir>

namespace vx_platform {

QString resourcesFolder()
{
    const QString chosen = qEnvironmentVariable("VEXA5_SHARE_DIR");
    const QString path =
        chosen.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vexa5") : chosen;
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace vx_platform
