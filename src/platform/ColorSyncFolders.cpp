#include "ColorSyncFolders.h"

#include "ColorSyncProfile.h"
#include "UserFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vx_platform {

namespace {
// Where a system data folder keeps its profiles.
const QLatin1String kIccBelowData("/color/icc");
} // namespace

QString qmrkProfileSubFolder(QmrkProfileFolder kind)
{
    switch (kind) {
    case QmrkProfileFolder::Base: return QStringLiteral("Quellmarke Profiles/");
    case QmrkProfileFolder::Monitor: return QStringLiteral("Quellmarke Profiles/Monitor Profiles/");
    case QmrkProfileFolder::MonitorEmulation:
        return QStringLiteral("Quellmarke Profiles/Monitor Profiles/Emulation Profiles/");
    case QmrkProfileFolder::Camera: return QStringLiteral("Quellmarke Profiles/Camera Profiles/");
    case QmrkProfileFolder::Scanner: return QStringLiteral("Quellmarke Profiles/Scanner Profiles/");
    case QmrkProfileFolder::Printer: return QStringLiteral("Quellmarke Profiles/Printer Profiles/");
    case QmrkProfileFolder::ColorSpace: return QStringLiteral("Quellmarke Profiles/ColorSpace Profiles/");
    }
    return QString();
}

QString colorSyncFolder(ColorSyncDomain domain)
{
    if (domain != ColorSyncDomain::User) {
        const QStringList system = systemDataFolders();
        if (system.isEmpty())
            return QString();
        return (domain == ColorSyncDomain::Local ? system.first() : system.last()) + kIccBelowData;
    }
    const QString data = userDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/icc");
}

QStringList colorSyncSearchFolders()
{
    QStringList folders;
    const QString user = colorSyncFolder(ColorSyncDomain::User);
    if (!user.isEmpty())
        folders << user;
    const QString home = homeFolder();
    if (!home.isEmpty())
        folders << home + QStringLiteral("/.color/icc");
    for (const QString& data : systemDataFolders())
        folders << data + kIccBelowData;
    return folders;
}

namespace {

bool readInfo(const QString& path, InstalledProfileInfo* info)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(128);
    ColorSyncHeader h;
    if (!ColorSyncProfile::parseHeader(head, &h) || h.magic != iccSignature("acsp") || h.size < 132)
        return false;
    info->path = path;
    info->profileClass = h.profileClass;
    info->dataColorSpace = h.dataColorSpace;
    return true;
}

} // namespace

QVector<InstalledProfileInfo> iterateColorSyncFolders()
{
    QVector<InstalledProfileInfo> result;
    QStringList seen;
    for (const QString& folder : colorSyncSearchFolders()) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;  // missing, or the same folder reached twice
        seen << canonical;
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        std::sort(files.begin(), files.end());
        for (const QString& file : files) {
            InstalledProfileInfo info;
            if (readInfo(file, &info))
                result.append(info);
        }
    }
    return result;
}

} // namespace vx_platform
