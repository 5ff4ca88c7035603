// The job's texts for the pages: the "job" element and the shots of the current target.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"
#include "vx_Application.h"
#include "vx_Job.h"

#include <QDir>

// A disabled job lacks the attribute altogether instead of carrying the value false. Without
// targets nothing else is written, not even the job's name.
TEST(JobPageXml, JobWithoutTargets)
{
    vx_Job job("", "");
    job.mEnabled = false;
    EXPECT_EQ(job.makeUIXMLString(), "<job>\n</job>\n");
    job.mEnabled = true;
    EXPECT_EQ(job.makeUIXMLString(), "<job enabled='true'>\n</job>\n");
}

// The parts written by the target, the target list, the expert settings and the info are taken
// from their own methods, so this test fixes their order and the job's own elements, not the
// content of those parts.
TEST(JobPageXml, ExactText)
{
    vx_Job job("", "");
    job.setHumandReadableJobName("A & B");
    job.mTargets.setTargetInfo(makeTarget("T1"));
    job.mTargets.setTargetInfo(makeTarget("T2"));
    // Indexes count from 0, so 1 makes T2 the current target, which is why the expected text
    // starts its target part with t[1].
    job.selectTarget(1);
    job.setTargetIlluminant("<D65>");
    job.expertSettings()->valueChanged("cameraIlluminant", "D65 + Std. Illuminant A", false);
    const QList<vx_targetInfo*>& t = job.mTargets.mTargetInfos;
    const QString expected = "<job enabled='true'>\n<jobName>A &amp; B</jobName>\n<targetsCount>2</targetsCount>\n"
                             "<calculationSet>Unnamed</calculationSet>\n<currentTargetIndex>1</currentTargetIndex>\n"
        + t[1]->makeUIXMLString(false, false, 0, true) + job.mTargets.makeUIXMLString(0)
        + "<targetIlluminant>&lt;D65&gt;</targetIlluminant>\n<expertSetName></expertSetName>\n"
          "<isC1InsteadOfDCP>false</isC1InsteadOfDCP>\n"
        + job.expertSettings()->makeUIXMLString(false, true, QString()) + job.mInfo.makeUIXMLString() + "</job>\n";
    EXPECT_EQ(job.makeUIXMLString(), expected);

    // a set is the job's while its file is there: one deleted is shown as none
    job.setExpertSetName("S & T");
    job.setC1InsteadOfDCP(true);
    // The set has a name but no file yet, so the page still shows Unnamed. Creating the file below
    // is enough to change the text, without setting the name again.
    EXPECT_TRUE(job.makeUIXMLString().contains("<calculationSet>Unnamed</calculationSet>\n"));
    QDir().mkpath(vx_Application::setsDirPath());
    ASSERT_FALSE(vxWriteFile(vx_Application::setsDirPath() + "/S & T.xml", "<Set/>\n").isEmpty());
    const QString text = job.makeUIXMLString();
    EXPECT_TRUE(text.contains("<calculationSet>S &amp; T</calculationSet>\n"));
    EXPECT_TRUE(text.contains("<expertSetName>S &amp; T</expertSetName>\n"));
    EXPECT_TRUE(text.contains("<isC1InsteadOfDCP>true</isC1InsteadOfDCP>\n"));
}

TEST(JobPageXml, CurrentIndexBeyondTheTargets)
{
    vx_Job job("", "");
    job.mTargets.setTargetInfo(makeTarget("T1"));
    // The index is kept and written as given, not limited to the one target there is.
    job.selectTarget(3);
    const QString text = job.makeUIXMLString();
    EXPECT_TRUE(text.contains("<currentTargetIndex>3</currentTargetIndex>\n"));
    EXPECT_EQ(text.count("<model>"), 1) << "no current target: only the list names the target";
}

TEST(JobPageXml, JoinedTextAnswersThePagesQueries)
{
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    vx_Job a("", "");
    a.setHumandReadableJobName("First & <1>");
    a.mTargets.setTargetInfo(makeTarget("T"));
    // The disabled job in the middle has no name element but still takes a place: the name query
    // finds two names, while the third job is addressed as job[3], since XPath counts from 1.
    vx_Job b("", "");
    b.mEnabled = false;
    vx_Job c("", "");
    c.setHumandReadableJobName("Third");
    c.mTargets.setTargetInfo(makeTarget("U"));
    const QString jobs = "<jobs>\n" + a.makeUIXMLString() + b.makeUIXMLString() + c.makeUIXMLString() + "</jobs>\n";
    EXPECT_EQ(runXmllint(jobs, {"--noout"}), 0);
    QByteArray out;
    ASSERT_EQ(runXmllint(jobs, {"--xpath", "/jobs/job/jobName"}, &out), 0);
    // This query prints whole elements, so the escapes are still in place; line breaks printed
    // between them are dropped. The text queries below give the decoded value.
    EXPECT_EQ(QString::fromUtf8(out).remove(QLatin1Char('\n')), "<jobName>First &amp; &lt;1&gt;</jobName><jobName>Third</jobName>");
    EXPECT_EQ(xmllintText(jobs, "/jobs/job[1]/jobName"), "First & <1>");
    EXPECT_EQ(xmllintText(jobs, "count(/jobs/job[@enabled='true'])"), "2");
    EXPECT_EQ(xmllintText(jobs, "/jobs/job[3]/model"), "U");
}

TEST(JobPageXml, ShotsOfTheCurrentTarget)
{
    vx_Job job("", "");
    EXPECT_TRUE(job.makeUIXMLString4CurrentTargetShots(0).isEmpty()) << "no targets";
    vx_targetInfo* first = makeTarget("T1");
    first->addShot("/a.tif");
    first->addShot("/b.tif");
    vx_targetInfo* second = makeTarget("T2");
    second->addShot("/c.tif");
    job.mTargets.setTargetInfo(first);
    job.mTargets.setTargetInfo(second);
    job.selectTarget(1);
    EXPECT_EQ(job.makeUIXMLString4CurrentTargetShots(0), second->makeUIXMLString4Shots(0));
    // With two targets, index 2 is one past the end. The shots fall back to the first target here,
    // whereas makeUIXMLString() shows no current target for such an index.
    job.selectTarget(2);
    EXPECT_EQ(job.makeUIXMLString4CurrentTargetShots(1), first->makeUIXMLString4Shots(1))
        << "an index naming no target gives the first target's shots";
}
