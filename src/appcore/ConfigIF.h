// The process-wide holder of the folders and the copyright text that the profiling side needs
// without knowing the application object. Filled once at start by the controller (setPaths) on
// the GUI thread; afterwards only read.
#pragma once

#include <QString>

class ConfigIF
{
public:
    virtual ~ConfigIF() = default;

    virtual void setPaths(const QString& tempDir, const QString& templatesDir, const QString& copyRight) = 0;
    virtual const QString& copyRightStr() const = 0;
    virtual const QString& referencePath() const = 0;
    virtual const QString& illuminantsPath() const = 0;
    // The temporary working folder: measurement files of the profiling runs, restore files. Fixed
    // when the paths are set; files are written into the working folder only through
    // vx_platform::openPrivateFile (PrivateTempFolder.h), which checks it again on each write.
    virtual const QString& mornelPath() const = 0;

    static ConfigIF* instance();
};
