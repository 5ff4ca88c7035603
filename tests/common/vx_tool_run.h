// Outside programs a test reads its results back with (poppler's pdfinfo, pdftotext, pdftoppm,
// xmllint, ...): whether one is installed, and one run of it with its output.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include "vx_wait.h"

struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline bool haveTool(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

inline ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun run;
    if (!p.waitForFinished(kVxWaitMs)) return run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}
