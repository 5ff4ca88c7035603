// The job list: which files become jobs and in which order, look-ups, moving and sorting.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"
#include "vx_Job.h"
#include "vx_JobList.h"

#include <QSet>

#include <memory>

namespace {

QByteArray jobText(const QString& id)
{
    return ("<Job><Job_ID>" + id + "</Job_ID><Job_HumanReadable>h</Job_HumanReadable>"
            "<targetdescription><name>T</name></targetdescription></Job>").toUtf8();
}

QString names(vx_JobListIF& list)
{
    QStringList out;
    for (int i = 0; i < list.size(); ++i)
        out << list.getJob(i)->humanReadableJobName();
    return out.join(' ');
}

// A list of jobs named by the letters of names, read from files of a folder of its own.
std::unique_ptr<vx_JobListIF> listOf(const QTemporaryDir& dir, const QStringList& files)
{
    for (const QString& f : files)
        vxWriteFile(dir.path() + "/" + f + ".xml", jobText("id-" + f));
    return std::unique_ptr<vx_JobListIF>(vx_JobListIF::create(dir.path(), "/curves", "/tmp"));
}

} // namespace

TEST(JobList, OneJobPerXmlFileInNameOrder)
{
    QTemporaryDir dir;
    for (const char* f : {"b.xml", "a.xml", "X.XML", ".h.xml"})
        vxWriteFile(dir.path() + "/" + f, jobText(f));
    vxWriteFile(dir.path() + "/c.txt", jobText("c"));
    QDir(dir.path()).mkdir("d.xml");
    std::unique_ptr<vx_JobListIF> list(vx_JobListIF::create(dir.path(), "", ""));
    EXPECT_EQ(list->size(), 3);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(names(*list), "X a b") << "file-name order";
    EXPECT_EQ(list->jobIDs(), (QStringList{"X.XML", "a.xml", "b.xml"}));
    EXPECT_EQ(list->getJob(-1), nullptr);
    EXPECT_EQ(list->getJob(list->size()), nullptr);
    const vx_JobListIF& constList = *list;
    EXPECT_EQ(constList.getJob(3), nullptr);
    EXPECT_EQ(constList.getJob(0), list->getJob(0));
}

TEST(JobList, MissingFolderGivesAnEmptyList)
{
    std::unique_ptr<vx_JobListIF> list(vx_JobListIF::create("/no/such/folder", "", ""));
    EXPECT_EQ(list->size(), 0);
    std::unique_ptr<vx_JobListIF> none(vx_JobListIF::create("", "", ""));
    EXPECT_EQ(none->size(), 0) << "no folder named: not the working directory";
}

TEST(JobList, LookUpsByID)
{
    QTemporaryDir dir;
    std::unique_ptr<vx_JobListIF> list = listOf(dir, {"a", "b"});
    vxWriteFile(dir.path() + "/c.xml", jobText("id-a"));  // a second job with the same ID
    list.reset(vx_JobListIF::create(dir.path(), "", ""));
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->getJob(QString("id-a")), list->getJob(0)) << "the first of an ID";
    EXPECT_EQ(list->getJob(QString("id-b")), list->getJob(1));
    EXPECT_EQ(list->getJob(QString("ID-B")), nullptr);
    EXPECT_EQ(list->humanReadableJobName("id-b"), "b");
    EXPECT_TRUE(list->humanReadableJobName("none").isEmpty());
    EXPECT_EQ(list->targetMetaData("id-a").model, "T");
    const TargetMetaData none = list->targetMetaData("none");
    EXPECT_TRUE(none.model.isEmpty() && none.vendor.isEmpty() && !none.isSpectral && none.rows == 0);
}

TEST(JobList, AddJob)
{
    std::unique_ptr<vx_JobListIF> list(vx_JobListIF::create("", "", ""));
    list->addJob();
    list->addJob("Profile", "", "");
    ASSERT_EQ(list->size(), 2);
    EXPECT_TRUE(list->getJob(0)->profileName().isEmpty());
    EXPECT_EQ(list->getJob(1)->profileName(), "Profile");
}

TEST(JobList, MoveJobInList)
{
    struct Case
    {
        int from, to;
        bool moved;
        const char* expected;
    } cases[] = {
        {0, 2, true, "B C A"}, {2, 0, true, "C A B"}, {1, 1, true, "A B C"}, {0, 3, false, "A B C"},
        {-1, 0, false, "A B C"}, {0, -1, false, "A B C"}, {3, 0, false, "A B C"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        std::unique_ptr<vx_JobListIF> list = listOf(dir, {"A", "B", "C"});
        EXPECT_EQ(list->moveJobInList(c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(names(*list), c.expected) << c.from << "->" << c.to;
    }
}

TEST(JobList, SortJobList)
{
    struct Case
    {
        QStringList order;
        const char* expected;
        QStringList debugLines;
    } cases[] = {
        {{}, "A B C",
         {"sortJobList: job not sorted, added at the end of the list: A",
          "sortJobList: job not sorted, added at the end of the list: B",
          "sortJobList: job not sorted, added at the end of the list: C"}},
        {{"C", "A", "B"}, "C A B", {}},
        {{"C"}, "C A B",
         {"sortJobList: job not sorted, added at the end of the list: A",
          "sortJobList: job not sorted, added at the end of the list: B"}},
        {{"B", "Z", "A", "C"}, "B A C", {"sortJobList: did not find job named: Z"}},
        {{"B", "B", "A", "C", "A"}, "B A C",
         {"sortJobList: did not find job named: B", "sortJobList: did not find job named: A"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        std::unique_ptr<vx_JobListIF> list = listOf(dir, {"A", "B", "C"});
        DebugCapture capture;
        list->sortJobList(c.order);
        EXPECT_EQ(names(*list), c.expected) << c.order.join(',').toStdString();
        EXPECT_EQ(capture.lines(), c.debugLines) << c.order.join(',').toStdString();
        // Every job once: the list deletes each of them once (checked under AddressSanitizer).
        QSet<const vx_JobIF*> distinct;
        for (int i = 0; i < list->size(); ++i)
            distinct.insert(list->getJob(i));
        EXPECT_EQ(distinct.size(), 3);
    }
}

TEST(JobList, TwoJobsOfOneNameAreBothPlaced)
{
    QTemporaryDir dir;
    vxWriteFile(dir.path() + "/A.xml", jobText("1"));
    vxWriteFile(dir.path() + "/b.xml", jobText("2"));
    vxWriteFile(dir.path() + "/A.XML", jobText("3"));
    std::unique_ptr<vx_JobListIF> list(vx_JobListIF::create(dir.path(), "", ""));
    ASSERT_EQ(names(*list), "A A b");
    list->sortJobList({"b", "A", "A"});
    EXPECT_EQ(list->jobIDs(), (QStringList{"2", "3", "1"}));
}

// A job file nested deeper than any job's is left out with one line, a FIFO named like a job
// file too, at once (its opening waits for no writer), both among the files not read, for the user
// to be told; the other jobs are listed as ever.
TEST(JobList, HostileFilesAreLeftOutAndTheOthersListed)
{
    QTemporaryDir dir;
    vxWriteFile(dir.path() + "/a.xml", jobText("id-a"));
    vxWriteFile(dir.path() + "/deep.xml", "<Job>" + QByteArray("<a>").repeated(70000) +
                                              QByteArray("</a>").repeated(70000) + "</Job>");
    ASSERT_FALSE(vxMakeFifo(dir.path() + "/fifo.xml").isEmpty());
    vxWriteFile(dir.path() + "/z.xml", jobText("id-z"));
    DebugCapture capture;
    std::unique_ptr<vx_JobListIF> list(vx_JobListIF::create(dir.path(), "", ""));
    EXPECT_EQ(names(*list), "a z");
    EXPECT_EQ(capture.lines().filter("deep.xml").size(), 1) << capture.lines().join('\n').toStdString();
    EXPECT_EQ(capture.lines().filter("fifo.xml").filter("left out").size(), 1) << capture.lines().join('\n').toStdString();
    EXPECT_EQ(list->filesNotRead(), QStringList({dir.path() + "/deep.xml", dir.path() + "/fifo.xml"}));
}

// A name that lists like a job file but cannot be opened as one (a link to a device or to a
// FIFO) is left out with one warning naming it: no job without a name joins the list.
TEST(JobList, NamesThatCannotBeOpenedAreLeftOutWithOneLine)
{
    QTemporaryDir dir;
    vxWriteFile(dir.path() + "/a.xml", jobText("id-a"));
    ASSERT_TRUE(QFile::link("/dev/null", dir.path() + "/device.xml"));
    ASSERT_FALSE(vxMakeFifo(dir.path() + "/fifo.pipe").isEmpty());
    ASSERT_TRUE(QFile::link(dir.path() + "/fifo.pipe", dir.path() + "/fifo-link.xml"));
    vxWriteFile(dir.path() + "/z.xml", jobText("id-z"));
    vx_LogCapture warnings(QStringLiteral("vx.*.debug=false"));
    std::unique_ptr<vx_JobListIF> list(vx_JobListIF::create(dir.path(), "", ""));
    EXPECT_EQ(names(*list), "a z");
    for (const char* name : {"device.xml", "fifo-link.xml"}) {
        const QStringList lines = warnings.lines().filter(name);
        ASSERT_EQ(lines.size(), 1) << name << ": " << warnings.text().toStdString();
        EXPECT_TRUE(lines.first().contains("not a regular file")) << lines.first().toStdString();
    }
    EXPECT_EQ(warnings.lines().size(), 2) << warnings.text().toStdString();
}

// One file read into the list where it is asked for, or at the end; a file the list would leave
// out at its start adds nothing (with its one line); a job taken out is the caller's.
TEST(JobList, OneFileReadInAndOneJobTakenOut)
{
    QTemporaryDir dir;
    auto list = listOf(dir, {"a", "c"});
    vxWriteFile(dir.path() + "/b.xml", jobText("id-b"));
    vxWriteFile(dir.path() + "/d.xml", jobText("id-d"));
    ASSERT_NE(list->insertJobFromFile(1, dir.path() + "/b.xml"), nullptr);
    ASSERT_NE(list->insertJobFromFile(-1, dir.path() + "/d.xml"), nullptr);
    EXPECT_EQ(names(*list), "a b c d");
    EXPECT_EQ(list->getJob(1)->jobID(), "id-b");

    ASSERT_TRUE(QFile::link("/dev/null", dir.path() + "/device.xml"));
    vx_LogCapture warnings(QStringLiteral("vx.*.debug=false"));
    EXPECT_EQ(list->insertJobFromFile(0, dir.path() + "/device.xml"), nullptr);
    EXPECT_EQ(list->insertJobFromFile(0, dir.path() + "/gone.xml"), nullptr);
    EXPECT_EQ(names(*list), "a b c d");
    EXPECT_EQ(warnings.lines().filter("device.xml").size(), 1) << warnings.text().toStdString();

    const vx_JobIF* c = list->getJob(2);
    std::unique_ptr<vx_JobIF> taken(list->takeJob(2));
    EXPECT_EQ(taken.get(), c);
    EXPECT_EQ(names(*list), "a b d");
    EXPECT_EQ(list->takeJob(3), nullptr);
    EXPECT_EQ(list->takeJob(-1), nullptr);
}
