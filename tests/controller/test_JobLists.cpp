// The QML job lists, the disabled list and the two sorted lists with their repair, moves and
// the refresh after a stored change.

#include "ControllerTestSupport.h"

#include <QSignalSpy>

namespace {

class JobListsTest : public ControllerTest
{
protected:
    vexaQt& startWithJobs(const QStringList& names)
    {
        for (const QString& name : names) writeJob(name);
        return start();
    }
    static QString xmllintCount(const QString& xml)
    {
        const QString path = QString::fromStdString(vxTestSandbox()) + "/jobs-list.xml";
        if (vxWriteFile(path, xml.toUtf8()).isEmpty()) return "<not written>";
        const ToolRun run = runTool("xmllint", {"--xpath", "count(/jobs/job)", path});
        if (run.exitCode != 0) return "<xmllint failed>";
        return QString::fromUtf8(run.out).trimmed();
    }
};

TEST_F(JobListsTest, DocumentsAreByteExact)
{
    notFirstStart();
    vexaQt& c = start();
    const QString empty = "<?xml version='1.0' encoding='UTF-8'?>\n<jobs>\n</jobs>\n";
    EXPECT_EQ(c.parseJobs(false), empty);
    EXPECT_EQ(c.parseJobs(true), empty);
    EXPECT_EQ(c.m_allJobs.value("xml").toString(), empty);
    EXPECT_EQ(c.m_allEnabledJobs.value("xml").toString(), empty);
    c.releaseJobs();

    vexaQt& d = startWithJobs({"A", "B"});
    d.jobDisabled("A");
    int index, enabled;
    auto* a = qobject_cast<vx_Job*>(d.findJob("A", index, enabled));
    auto* b = qobject_cast<vx_Job*>(d.findJob("B", index, enabled));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(d.parseJobs(false), "<?xml version='1.0' encoding='UTF-8'?>\n<jobs>\n" + a->makeUIXMLString() +
                                      b->makeUIXMLString() + "</jobs>\n");
    EXPECT_EQ(d.parseJobs(true), "<?xml version='1.0' encoding='UTF-8'?>\n<jobs>\n" + b->makeUIXMLString() + "</jobs>\n");
    EXPECT_TRUE(a->makeUIXMLString().startsWith("<job>\n"));
    EXPECT_TRUE(b->makeUIXMLString().startsWith("<job enabled='true'>\n"));
}

TEST_F(JobListsTest, NamesWithMarkupStayOneJobEach)
{
    vexaQt& c = startWithJobs({"R&D", "a<b", "\"q\" 'x'>"});
    EXPECT_EQ(xmllintCount(c.m_allJobs.value("xml").toString()), "3");
    EXPECT_EQ(xmllintCount(c.m_allEnabledJobs.value("xml").toString()), "3");
    c.jobDisabled("a<b");
    EXPECT_EQ(xmllintCount(c.m_allEnabledJobs.value("xml").toString()), "2");
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "a<b");
}

TEST_F(JobListsTest, SwitchingJobsOnAndOffIsStored)
{
    vexaQt& c = startWithJobs({"A", "B", "C"});
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "");
    c.jobDisabled("B");
    c.jobDisabled("C");
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "B|C");
    c.jobEnabled("B");
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "C");
    // A name of no job changes and stores nothing.
    vx_Settings::instance()->setDisabledJobsList("marker");
    c.jobDisabled("X");
    c.jobEnabled("X");
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "marker");
}

TEST_F(JobListsTest, StoredSortedListsAreRepaired)
{
    vx_Settings::instance()->setAutoJobsList("B||A|X");
    vx_Settings::instance()->setFixedJobsList("C|A|C|B|A");
    vexaQt& c = startWithJobs({"A", "B", "C"});
    EXPECT_EQ(jobNames(), QStringList({"B", "A", "C"})); // sorting follows the automatic list
    c.setSortingJobsAuto(false);
    EXPECT_EQ(jobNames(), QStringList({"C", "A", "B"}));

    QStringList list = {"C", "Nobody", "C"};
    EXPECT_TRUE(c.checkSortedListIntegrity(list));
    EXPECT_EQ(list, QStringList({"C", "A", "B"}));
    EXPECT_FALSE(c.checkSortedListIntegrity(list));
    EXPECT_EQ(c.buildDefaultSortList(), QStringList({"C", "A", "B"}));
}

TEST_F(JobListsTest, JustUsedJobComesFirst)
{
    vexaQt& c = startWithJobs({"A", "B", "C"});
    c.justUsedJob("C");
    EXPECT_EQ(jobNames(), QStringList({"C", "A", "B"}));
    EXPECT_EQ(vx_Settings::instance()->autoJobsList(), "C|A|B");
    EXPECT_EQ(vx_Settings::instance()->fixedJobsList(), "A|B|C");
    // A name of no job is dropped again before it is stored.
    c.justUsedJob("Nobody");
    EXPECT_EQ(vx_Settings::instance()->autoJobsList(), "C|A|B");
}

TEST_F(JobListsTest, MovesChangeOnlyTheFixedList)
{
    vexaQt& c = startWithJobs({"A", "B", "C", "D"});
    c.setSortingJobsAuto(false);
    struct Case { const char* name; int from, to; const char* stored; const char* line; } cases[] = {
        {"A", 0, 2, "B|C|A|D", nullptr},
        {"D", 3, 0, "D|B|C|A", nullptr},
        {"D", 0, 4, "D|B|C|A", "Indexes out of range"},   // to = the list's length
        {"D", -1, 2, "D|B|C|A", "Indexes out of range"},
        {"B", 1, 1, "D|B|C|A", nullptr},                  // equal indexes
        {"A", 1, 3, "D|B|C|A", "Not moved"},              // index 1 holds B
    };
    for (const Case& k : cases) {
        DebugCapture log;
        c.movedJob(k.name, k.from, k.to);
        EXPECT_EQ(vx_Settings::instance()->fixedJobsList(), QString(k.stored)) << k.name << k.from << k.to;
        if (k.line) {
            EXPECT_TRUE(log.has(k.line)) << k.name << k.from << k.to;
        }
    }
    EXPECT_EQ(jobNames(), QStringList({"D", "B", "C", "A"}));
}

TEST_F(JobListsTest, PendingMoveIsAppliedOnRelease)
{
    vexaQt& c = startWithJobs({"A", "B", "C"});
    c.setSortingJobsAuto(false);
    // Nothing pending: a release moves nothing.
    c.movedJobNow();
    EXPECT_FALSE(vx_Settings::instance()->containsFixedJobsList());
    c.movedJobReset();
    c.movedJobPrepare("A", 0, 1);
    c.movedJobPrepare("A", 1, 2); // the from index of the first step stays
    c.movedJobNow();
    EXPECT_EQ(vx_Settings::instance()->fixedJobsList(), "B|C|A");
    c.movedJobReset();
    c.movedJobPrepare("C", 1, 1);
    vx_Settings::instance()->remove("fixedJobsList");
    c.movedJobNow();
    EXPECT_FALSE(vx_Settings::instance()->containsFixedJobsList());
}

TEST_F(JobListsTest, AppliedListRefreshesOnlyAfterAStore)
{
    vexaQt& c = startWithJobs({"A", "B"});
    QSignalSpy sorting(&c, &vexaQt::sortingJobsChanged);
    c.setSortingJobsAuto(false);
    EXPECT_EQ(sorting.count(), 1);
    EXPECT_FALSE(vx_Settings::instance()->sortingJobsAuto());

    QSignalSpy refreshed(&c, &vexaQt::currentJobIndexChanged);
    c.setCurrentJob("A", "tileView", false);
    refreshed.clear();
    c.applySortedJobsList(true, true);
    EXPECT_EQ(refreshed.count(), 0); // the toggle refreshed already
    c.movedJob("A", 0, 1);
    EXPECT_EQ(refreshed.count(), 0); // the page shows the move itself
    c.applySortedJobsList(true, true);
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(c.m_allJobs.value("currentIndex").toInt(), 1);
    c.applySortedJobsList(true, true);
    EXPECT_EQ(refreshed.count(), 1);
    c.applySortedJobsList(true, false);
    EXPECT_EQ(refreshed.count(), 2);
    c.applySortedJobsList(false, false);
    EXPECT_EQ(refreshed.count(), 2);
}

TEST_F(JobListsTest, ListsAreReappliedFromTheStoreAtStart)
{
    vx_Settings::instance()->setSortingJobsAuto(false);
    vx_Settings::instance()->setFixedJobsList("C|B");
    vx_Settings::instance()->setDisabledJobsList("B|Nobody|");
    vexaQt& c = startWithJobs({"A", "B", "C"});
    EXPECT_EQ(jobNames(), QStringList({"C", "B", "A"}));
    EXPECT_FALSE(c.isSortingJobsAuto());
    const QString enabled = c.m_allEnabledJobs.value("xml").toString();
    EXPECT_TRUE(enabled.contains("<jobName>A</jobName>"));
    EXPECT_FALSE(enabled.contains("<jobName>B</jobName>"));
    c.loadAndApplySortedJobsList(true);
    EXPECT_EQ(jobNames(), QStringList({"C", "B", "A"}));
}

} // namespace
