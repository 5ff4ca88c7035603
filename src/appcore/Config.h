#pragma once

#include "ConfigIF.h"

class Config : public ConfigIF
{
public:
    // Made on first use without a lock: the first call must come from one thread (the
    // controller's setPaths at start) before others read it.
    static Config* instance();

    void setPaths(const QString& tempDir, const QString& templatesDir, const QString& copyRight) override;
    const QString& copyRightStr() const override { return m_copyRight; }
    const QString& referencePath() const override { return m_referencePath; }
    const QString& illuminantsPath() const override { return m_illuminantsPath; }
    const QString& mornelPath() const override { return m_mornelPath; }

    // The working folder with a trailing "/", created (one level, owner only) when missing. Empty
    // when the paths are not set or the folder cannot be made: callers then have no folder, and
    // never fall back to "/" or to the working directory.
    static QString workingFolder();
    // The patch-grid restore file of a chart image: the working folder + the image's base name
    // (last suffix dropped) + ".rst". When there is no working folder, the bare file name.
    static void makeRestoreName(const QString& imagePath, QString& name);
    // The same with ".log".
    static void makeLogName(const QString& path, QString& name);

private:
    Config() = default;

    QString m_copyRight;
    QString m_referencePath;
    QString m_illuminantsPath;
    QString m_mornelPath;
};
