// The end of this test program with long lists on its last page. Qt's XmlListModel, which the
// pages used, read its text on a query thread at the lowest priority: on a busy machine a query
// was still under way when the cases ended, and the end waited for it or it read what was torn
// down. The pages' lists read their text when it is set: the program ends with status 0 and no
// signal, so that its result is that of its cases.

#include <gtest/gtest.h>

#include <QProcess>

#include <chrono>
#include <thread>

#include "qml_harness.h"
#include "vx_wait.h"

namespace {

// A list text long enough that a query on a thread would outlast the end of the program by far.
QByteArray longListText()
{
    QByteArray text = "<targets>";
    for (int i = 0; i < 20000; ++i)
        text += "<target><index>" + QByteArray::number(i) + "</index><name>Target " + QByteArray::number(i)
                + "</name></target>";
    return text + "</targets>";
}

// A thread still at work when the process ends would get the processor at any moment, also
// while the libraries' own data is already gone. The child's end gives it that moment: after
// main, with the other static data of the program torn down, it waits a little before the
// process goes.
bool gSlowEnd = false;
struct SlowEnd
{
    ~SlowEnd()
    {
        if (gSlowEnd) std::this_thread::sleep_for(std::chrono::seconds(3));
    }
} gSlowEndAtExit;

TEST(QmlEnding, TheProgramEndsCleanlyWhileAListStillLoads)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=QmlEndingChild.DISABLED_ListStillLoading"});
    ASSERT_TRUE(child.waitForFinished(kVxChildMs)) << child.readAll().toStdString();
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(QmlEndingChild, DISABLED_ListStillLoading)
{
    gSlowEnd = true;
    QmlWindow w;
    ASSERT_NE(w.window, nullptr);
    w.currentJob.insert("longTargets", QString::fromLatin1(longListText()));
    QQuickItem* host = w.create(R"qml(
        import QtQuick 2.5
        import VxLists 1.0
        Item {
            property alias list: list
            property alias other: other
            XmlRows {
                id: list
                query: "/targets/target"
                xml: currentJob.longTargets
                XmlField { name: "name"; query: "name/string()" }
            }
            XmlRows {
                id: other
                query: "/targets/target"
                xml: currentJob.longTargets
                XmlField { name: "index"; query: "index/string()" }
            }
        }
    )qml");
    ASSERT_NE(host, nullptr);
    for (const char* name : {"list", "other"}) {
        QObject* list = host->property(name).value<QObject*>();
        ASSERT_NE(list, nullptr);
        // 1: Ready; nothing of the lists is left for the end of the window and the program
        EXPECT_EQ(list->property("status").toInt(), 1) << name;
        EXPECT_EQ(list->property("count").toInt(), 20000) << name;
    }
    EXPECT_TRUE(QmlWindow::problems().isEmpty()) << QmlWindow::problems().join('\n').toStdString();
}

} // namespace
