// The command line of a whole run of the application in a test: no splash picture.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

#include "vexaQt.h"

struct Arguments
{
    char arg0[8] = "vexa5";
    char arg1[16] = "-noSplash";
    char* argv[3] = {arg0, arg1, nullptr};
    int argc = 2;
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
            struct QuitAfter
            {
                ~QuitAfter() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
            } quitAfter;
            script();
        });
    });
}
