#include "Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ConfigIF* ConfigIF::instance() { return Config::instance(); }

Config* Config::instance()
{
    static Config* sConfig = new Config(); // never destroyed: read until the process ends
    return sConfig;
}

void Config::setPaths(const QString& tempDir, const QString& templatesDir, const QString& copyRight)
{
    m_copyRight = copyRight;
    m_referencePath = templatesDir + "/" + "References";
    m_illuminantsPath = templatesDir + "/" + "Illuminants";
    m_mornelPath = tempDir + "/" + "tmpvexa";
}

QString Config::workingFolder()
{
    const QString work = instance()->mornelPath();
    if (work.isEmpty())
        return QString();
    // Private like the folder it lies in: the platform's private files refuse a working folder
    // others can enter (PrivateTempFolder.h).
    if (!QDir(work).exists()) {
        if (!QDir().mkdir(work))
            return QString();
        QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return work + QLatin1Char('/');
}

namespace {
void makeWorkingName(const QString& path, const char* ext, QString& name)
{
    name = Config::workingFolder() + QFileInfo(path).completeBaseName() + QLatin1String(ext);
}
} // namespace

void Config::makeRestoreName(const QString& imagePath, QString& name) { makeWorkingName(imagePath, ".rst", name); }

void Config::makeLogName(const QString& path, QString& name) { makeWorkingName(path, ".log", name); }
