// A recording "xdg-open" put first on PATH for a test: it appends each argument it is given as a
// line to a log file, so that a test sees what the program asked the desktop to open (xdg-open is
// started with the URL as its one argument, no shell involved).
//
// Qt looks for the opener once per process: make the recording opener before the first URL is opened.
// It ends with the status the environment's VX_OPENER_EXIT gives (0 without it); xdg-open ends
// with 3 when no program takes the file.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

#include "vx_test_env.h"
#include "vx_wait.h"

// Handles events until done answers true (true) or ms have passed (false).
inline bool processEventsUntil(const std::function<bool()>& done, int ms = kVxWaitMs)
{
    return QTest::qWaitFor(done, ms);
}

class RecordingOpener
{
public:
    // The one recording opener of the test program, in its sandbox, made on first use.
    static RecordingOpener& instance()
    {
        static RecordingOpener opener(QString::fromStdString(vxTestSandbox()) + QStringLiteral("/opener"));
        return opener;
    }

    // The script and its log go into folder (created when missing).
    explicit RecordingOpener(const QString& folder)
        : mLog(folder + QStringLiteral("/opened.log"))
    {
        const QString bin = folder + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QFile script(bin + QStringLiteral("/xdg-open"));
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$VX_OPENER_LOG\"; done\n"
                         "exit ${VX_OPENER_EXIT:-0}\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("VX_OPENER_LOG", mLog.toUtf8());
        const QByteArray path = qgetenv("PATH");
        if (!path.startsWith(bin.toUtf8() + ':'))
            qputenv("PATH", bin.toUtf8() + ':' + path);
    }

    void clear() { QFile::remove(mLog); }

    // The arguments logged so far.
    QStringList calls() const
    {
        QFile f(mLog);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits (handling events) until count arguments are logged or ms have passed.
    QStringList waitFor(int count, int ms = kVxWaitMs) const
    {
        processEventsUntil([&] { return calls().size() >= count; }, ms);
        return calls();
    }

private:
    QString mLog;
};
