// The command line of a whole run of the application in a test: no splash picture.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_SampleJob.h"
#include "vx_Settings.h"
#include "vx_test_env.h"

struct Arguments
{
    char arg0[8] = "vexa5";
    char arg1[16] = "-noSplash";
    char* argv[3] = {arg0, arg1, nullptr};
    int argc = 2;
};

// Inside a run of the program: ends the run once it goes out of scope, also after a failed
// assertion. A script waits for what it checks (waitUntil) and the run ends as soon as it is
// done; a quit asked for earlier would end those waits too.
struct QuitAfter
{
    ~QuitAfter() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
};

// The program started with the arguments after its name (no splash picture); script runs once the
// event loop runs and the program quits when it returns. The program's exit code.
inline int runQuickProgram(std::vector<std::string> arguments, const std::function<void()>& script)
{
    arguments.insert(arguments.begin(), {"vexa5", "-noSplash"});
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(arguments.size());
    return runQuick(argc, argv.data(), QUrl(QLatin1String(cRootPage)), [&] {
        QTimer::singleShot(0, qApp, [&] {
            QuitAfter quitAfter;
            script();
        });
    });
}

// A data folder of its own (folder, in the test's sandbox) and no stored job lists: the next start
// is a first one, which installs the sample job. The sample's shot.
inline QString prepareFirstStart(const QString& folder)
{
    const QString data = QString::fromStdString(vxTestSandbox()) + "/" + folder;
    QDir().mkpath(data);
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    char name[6] = "vexa5";
    char* argv[2] = {name, nullptr};
    int argc = 1;
    vx_Application paths(argc, argv);
    for (const char* key : {"disabledJobsList", "autoJobsList", "fixedJobsList", "sortingJobsAuto", "sampleJobPending"})
        vx_Settings::instance()->remove(QLatin1String(key));
    return vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile;
}
