#include "qmrkPaths.h"

#include "vx_Application.h"

#include <QDir>
#include <QFileInfo>

QString qmrkContentsPath() { return QDir::cleanPath(qmrkResourcesPath() + QStringLiteral("/../..")); }

QString qmrkResourcesPath() { return vx_Application::resourcesDirPath(); }

QString qmrkPictureFile(const QString& name)
{
    const QString resources = qmrkResourcesPath();
    for (const QString& folder : {QStringLiteral("/"), QStringLiteral("/pics_oem/")}) {
        const QString path = resources + folder + name;
        if (QFileInfo::exists(path)) return path;
    }
    return resources + "/Images/" + name;
}

QString qmrkFileLanguage(const QString& language)
{
    const bool plain = language.size() == 2 && language.at(0) >= 'a' && language.at(0) <= 'z' &&
                       language.at(1) >= 'a' && language.at(1) <= 'z';
    return plain ? language : QStringLiteral("en");
}
