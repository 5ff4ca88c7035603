#include "Config.h"

#include <QDir>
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

namespace {
void makeWorkingName(const QString& path, const char* ext, QString& name)
{
    const QString base = QFileInfo(path).completeBaseName();
    const QString work = Config::instance()->mornelPath();
    QString folder = work + "/";
    if (!QDir(work).exists() && !QDir().mkdir(work)) folder.clear();
    name = folder + base + QLatin1String(ext);
}
} // namespace

void Config::makeRestoreName(const QString& imagePath, QString& name) { makeWorkingName(imagePath, ".rst", name); }

void Config::makeLogName(const QString& path, QString& name) { makeWorkingName(path, ".log", name); }
