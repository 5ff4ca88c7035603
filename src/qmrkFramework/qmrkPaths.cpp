#include "qmrkPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString qmrkContentsPath()
{
    const QString prefix = qEnvironmentVariable("VEXA5_PREFIX");
    QDir dir(prefix.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : prefix);
    return dir.absolutePath();
}

QString qmrkResourcesPath() { return qmrkResourcesPath(qmrkContentsPath()); }

QString qmrkResourcesPath(const QString& contents) { return contents + "/share/vexa5"; }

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
