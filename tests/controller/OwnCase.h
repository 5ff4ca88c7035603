// A case that needs a process of its own (to see how the process ends, or a language the program
// takes once per process) runs one of this test program's disabled cases in a child.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdio>

#include "vx_wait.h"

// This test program started again in child, with the program's shared resources, to run the
// one disabled case that filter names. Found without an application object, which a case here
// has only while it runs the program.
inline void startOwnCase(QProcess& child, const char* filter)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXA5_SHARE_DIR", VX_SHARE_DIR);
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {"--gtest_also_run_disabled_tests", QStringLiteral("--gtest_filter=") + filter});
}

// Runs that case in a child through to its end, within the common bound, and checks that it ran
// and passed; its output shows in this case's.
inline void runOwnCase(const char* filter)
{
    QProcess child;
    startOwnCase(child, filter);
    ASSERT_TRUE(child.waitForFinished(kVxChildMs)) << child.readAll().toStdString();
    const QByteArray output = child.readAllStandardOutput();
    std::printf("%s", output.constData());
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "the child ran its case";
}
