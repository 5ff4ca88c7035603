// Test files for the image loaders: TIFFs written through libtiff from a sample function, and
// the independent tools (tiffcp, pal2rgb, exiftool) run on them.
#pragma once

#include "vx_test_env.h"
#include "vx_test_tiff.h"
#include "vx_wait.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <utility>

// Writes a TIFF of the layout s into the sandbox (see vx_writeTiff). Returns the path, empty
// when it cannot be written.
inline QString writeTiff(const std::string& name, const TiffSpec& s, TiffSamples sample = nullptr)
{
    const QString path = QString::fromStdString(vxTestSandbox() + "/" + name);
    return vx_writeTiff(path, s, std::move(sample)) ? path : QString();
}

// Runs a program; true when it exits with 0. Output is returned in *out when given.
inline bool runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kVxWaitMs))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool haveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

inline QString sandboxPath(const std::string& name)
{
    return QString::fromStdString(vxTestSandbox() + "/" + name);
}
