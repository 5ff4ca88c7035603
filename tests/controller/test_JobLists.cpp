// The QML job lists, the disabled list and the two sorted lists with their repair, moves and
// the refresh after a stored change.

#include "ControllerTestSupport.h"
#include "NamesOfNoFile.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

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
    EXPECT_EQ(listedJobs(c.m_allJobs), QStringList());
    EXPECT_EQ(listedJobs(c.m_allEnabledJobs), QStringList());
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

// The rows of a job-list model by role name.
QList<QVariantMap> rowsOf(const QQmlPropertyMap& map)
{
    auto* list = qobject_cast<QAbstractItemModel*>(map.value("model").value<QObject*>());
    if (!list) return {};
    return rowsByRole(list);
}

// Reaches the parts of a job the pages' lists show that only the job itself and the controller set.
struct JobParts : vx_Job
{
    static int& currentTarget(vx_Job* job) { return job->*(&JobParts::mCurrentTarget); }
    static bool& isC1(vx_Job* job) { return job->*(&JobParts::mIsC1InsteadOfDCP); }
    static vx_jobExpertSettings& expert(vx_Job* job) { return job->*(&JobParts::mExpertSettings); }
};

TEST_F(JobListsTest, PagesGetTheJobsAndTextsTheDocumentGave)
{
    // five jobs: plain, disabled, a Capture One job of a named set, one whose current target is a
    // clone under the camera's illuminant (tinted), and one without targets (an empty entry)
    vexaQt& c = startWithJobs({"Plain", "Off", "C1 & Co", "Clone <2>", "Empty"});
    int index, enabled;
    auto job = [&](const char* name) { return qobject_cast<vx_Job*>(c.findJob(name, index, enabled)); };
    ASSERT_TRUE(job("Plain") && job("Off") && job("C1 & Co") && job("Clone <2>") && job("Empty"));
    JobParts::isC1(job("C1 & Co")) = true;
    job("C1 & Co")->mExpertSetName = "Studio";
    vx_Job* clone = job("Clone <2>");
    auto* second = new vx_targetInfo();
    second->mName = "T";
    second->mModel = "Second";
    second->mReferenceName = "Ref \"B\"";
    second->mIsClone = true;
    clone->mTargets.mTargetInfos.append(second);
    JobParts::currentTarget(clone) = 1;
    JobParts::expert(clone).valueChanged("cameraIlluminant", "D65 + Std. Illuminant A", false);
    ASSERT_EQ(JobParts::expert(clone).illuminantCameraVal(), 1);
    qDeleteAll(job("Empty")->mTargets.mTargetInfos);
    job("Empty")->mTargets.mTargetInfos.clear();
    c.jobDisabled("Off");

    // The rows the pages' queries read from the job-list document, worked out by hand from the jobs
    // made above (the values Qt's XmlListModel, the reader the pages had, gave): the list is sorted
    // by name; "_isEnabled" is "boolean(@enabled)", the only truth value; every other role is the
    // text of its element, "" where the job has none (the job without targets is an empty entry).
    // Columns: jobname, _isEnabled, _isC1InsteadOfDCP, _targetsCount, _currentTargetIndex,
    // calculationSet, cameraModel, reference, profileType, qcSet, targetTint, and whether the
    // target icon is the templates folder's.
    struct Row { const char* name; bool enabled; const char *c1, *count, *current, *set, *model, *reference, *type, *qc, *tint; bool icon; };
    const Row rows[] = {
        {"C1 & Co", true, "true", "1", "0", "Unnamed", "T", "", "ICC", "Unknown", "", true},
        {"Clone <2>", true, "false", "2", "1", "Unnamed", "Second", "Ref \"B\"", "ICC", "Unknown", "yellow", true},
        {"", true, "", "", "", "", "", "", "", "", "", false},
        {"Off", false, "false", "1", "0", "Unnamed", "T", "", "ICC", "Unknown", "", true},
        {"Plain", true, "false", "1", "0", "Unnamed", "T", "", "ICC", "Unknown", "", true},
    };
    const QStringList roles = {"_currentTargetIndex", "_isC1InsteadOfDCP", "_isEnabled", "_targetsCount",
                               "calculationSet", "cameraModel", "jobname", "profileType", "qcSet",
                               "reference", "targetIcon", "targetTint"};
    for (bool onlyEnabled : {false, true}) {
        const QList<QVariantMap> now = rowsOf(onlyEnabled ? c.m_allEnabledJobs : c.m_allJobs);
        QList<const Row*> want;
        for (const Row& row : rows)
            if (row.enabled || !onlyEnabled) want << &row;
        ASSERT_EQ(now.size(), want.size()) << onlyEnabled;
        for (int i = 0; i < want.size(); ++i) {
            const Row& w = *want[i];
            const QVariantMap& got = now[i];
            const std::string at = std::to_string(onlyEnabled) + " row " + std::to_string(i);
            EXPECT_EQ(got.keys(), roles) << at;
            EXPECT_EQ(got.value("jobname").toString(), w.name) << at;
            EXPECT_EQ(got.value("_isEnabled").userType(), QMetaType::Bool) << at;
            EXPECT_EQ(got.value("_isEnabled").toBool(), w.enabled) << at;
            const std::pair<const char*, const char*> texts[] = {
                {"_isC1InsteadOfDCP", w.c1}, {"_targetsCount", w.count}, {"_currentTargetIndex", w.current},
                {"calculationSet", w.set}, {"cameraModel", w.model}, {"reference", w.reference},
                {"profileType", w.type}, {"qcSet", w.qc}, {"targetTint", w.tint}};
            for (const auto& [role, text] : texts) {
                // the document's empty entries and the model's both read as "" on the pages
                EXPECT_EQ(got.value(role).toString(), QString::fromUtf8(text)) << at << " " << role;
                EXPECT_NE(got.value(role).userType(), QMetaType::Bool) << at << " " << role;
            }
            const QString icon = got.value("targetIcon").toString();
            EXPECT_EQ(icon.startsWith("file://") && icon.endsWith("/Templates/"), w.icon) << at << " " << icon.toStdString();
        }
    }
    // the fixture shows what it was made for
    QVariantMap tinted;
    for (const QVariantMap& row : rowsOf(c.m_allJobs))
        if (row.value("jobname") == "Clone <2>") tinted = row;
    EXPECT_EQ(tinted.value("targetTint").toString(), "yellow");
    EXPECT_EQ(tinted.value("cameraModel").toString(), "Second");
}

// A duplicate, a save under a new name and a delete read only the file they touched: the other
// jobs stay the objects they were, the job in use is read anew from its file (its edits not saved
// are dropped, as ever), and the pages' list gets the one row inserted or removed in its place,
// never made anew (a studio keeps thousands of jobs).
TEST_F(JobListsTest, AChangeOfOneJobTouchesOneJobAndOneRow)
{
    vexaQt& c = startWithJobs({"A", "B", "C"});
    auto* model = qobject_cast<vx_JobListModel*>(c.m_allJobs.value("model").value<QObject*>());
    ASSERT_NE(model, nullptr);
    int index, enabled;
    auto job = [&](const char* name) { return qobject_cast<vx_Job*>(c.findJob(name, index, enabled)); };
    const vx_Job* b = job("B");
    const vx_Job* third = job("C");
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    auto rowsOf = [](const QSignalSpy& spy, int i) { return std::make_pair(spy[i][1].toInt(), spy[i][2].toInt()); };

    ASSERT_TRUE(c.setCurrentJob("A", "tileView", false));
    c.refreshCurrentJob4UI();
    job("A")->mInfo.mCompany = "not saved";
    ASSERT_TRUE(c.duplicateJob("A", "D"));
    EXPECT_EQ(listedJobs(c.m_allJobs), QStringList({"A", "B", "C", "D"}));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(rowsOf(inserted, 0), std::make_pair(3, 3));
    EXPECT_EQ(job("A")->mInfo.mCompany, "") << "the job in use read anew from its file";
    EXPECT_EQ(job("B"), b);
    EXPECT_EQ(job("C"), third);

    c.m_currentJob.insert("name", "E");
    ASSERT_TRUE(c.saveCurrentJob(false));
    EXPECT_EQ(listedJobs(c.m_allJobs), QStringList({"A", "B", "C", "D", "E"}));
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(rowsOf(inserted, 1), std::make_pair(4, 4));
    EXPECT_EQ(c.currentJobObject(), job("E"));

    {
        vx_LogCapture warnings(QStringLiteral("vx.*.debug=false"));
        c.deleteJob("B");
        EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text().toStdString();
    }
    EXPECT_EQ(listedJobs(c.m_allJobs), QStringList({"A", "C", "D", "E"}));
    EXPECT_EQ(jobNames(), QStringList({"A", "C", "D", "E"}));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(rowsOf(removed, 0), std::make_pair(1, 1));
    EXPECT_EQ(job("C"), third);
    EXPECT_TRUE(reset.isEmpty());

    // Another order makes the list anew: a view that moved its own delegates shows it.
    c.setSortingJobsAuto(true);
    EXPECT_TRUE(reset.isEmpty());
    c.justUsedJob("E");
    EXPECT_EQ(listedJobs(c.m_allJobs), QStringList({"E", "A", "C", "D"}));
    EXPECT_FALSE(reset.isEmpty());
}

TEST_F(JobListsTest, NamesWithMarkupStayOneJobEach)
{
    vexaQt& c = startWithJobs({"R&D", "a<b", "\"q\" 'x'>"});
    const QStringList all = {"\"q\" 'x'>", "R&D", "a<b"};
    EXPECT_EQ(xmllintCount(c.parseJobs(false)), "3");
    EXPECT_EQ(xmllintCount(c.parseJobs(true)), "3");
    EXPECT_EQ(listedJobs(c.m_allJobs), all);
    EXPECT_EQ(listedJobs(c.m_allEnabledJobs), all);
    c.jobDisabled("a<b");
    EXPECT_EQ(xmllintCount(c.parseJobs(true)), "2");
    EXPECT_EQ(listedJobs(c.m_allJobs), all);
    EXPECT_EQ(listedJobs(c.m_allEnabledJobs), QStringList({"\"q\" 'x'>", "R&D"}));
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
    EXPECT_EQ(listedJobs(c.m_allEnabledJobs), QStringList({"C", "A"}));
    c.loadAndApplySortedJobsList(true);
    EXPECT_EQ(jobNames(), QStringList({"C", "B", "A"}));
}

// Files of the jobs folder that hold no job would be jobs that open to nothing: they are not listed,
// and the start tells each in the window with its path and why, as each keeps a job from being
// saved under its name: no XML, another root, no ID or name; an empty file, 62 zero bytes, the
// text a save as new holds its name with where no save waits for it (its hidden file gone), and
// what no job can be read from at all: a folder, a FIFO, a file that cannot be read, one too large
// to be read (never read), a link to nothing.
TEST_F(JobListsTest, JobFilesThatHoldNoJobAreToldWithWhyAndNotListed)
{
    writeJob("Good");
    const QByteArray token = "vexa 5 is saving a file here 0123456789abcdef0123456789abcdef\n";
    ASSERT_EQ(token.size(), 62);
    ASSERT_FALSE(vxWriteFile(jobsDir() + "/Broken.xml", "v" + token.mid(1, 60) + "X\n").isEmpty());
    ASSERT_FALSE(vxWriteFile(jobsDir() + "/Held.xml", token).isEmpty());
    ASSERT_FALSE(vxWriteFile(jobsDir() + "/Set.xml", "<Set><ExpertSettings/></Set>\n").isEmpty());
    ASSERT_FALSE(vxWriteFile(jobsDir() + "/Nameless.xml", "<Job><Job_ID>I</Job_ID></Job>\n").isEmpty());
    ASSERT_FALSE(vxWriteFile(jobsDir() + "/Zeros.xml", QByteArray(62, '\0')).isEmpty());
    ASSERT_FALSE(vxWriteFile(jobsDir() + "/Empty.xml", QByteArray()).isEmpty());
    ASSERT_TRUE(QFile::link(jobsDir() + "/Gone.xml", jobsDir() + "/Nowhere.xml"));
    ASSERT_NO_FATAL_FAILURE(makeNamesOfNoFile(jobsDir()));
    const QList<NameOfNoFile> noFiles = namesOfNoFile("job");
    // In file-name order, as listed.
    QMap<QString, QString> told = {
        {"Broken", "it holds no job"},
        {"Empty", "it is empty"},
        {"Held", "it is the mark a save of this program puts at a name while it saves, and no save waits for it"},
        {"Nameless", "it holds no job"},
        {"Nowhere", "it is a link to a file that is not there"},
        {"Set", "it holds no job"},
        {"Zeros", "it holds no job"},
    };
    for (const NameOfNoFile& name : noFiles) told.insert(name.name, name.told);
    EXPECT_EQ(told.value("Huge"), "it is too large to be a job (2.0 GiB)");
    notFirstStart();
    vexaQt& c = start();
    EXPECT_EQ(jobNames(), QStringList({"Good"}));
    EXPECT_EQ(listedJobs(c.m_allJobs), QStringList({"Good"}));
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "Jobs Not Listed");
    QString lines;
    for (auto it = told.cbegin(); it != told.cend(); ++it) lines += jobsDir() + "/" + it.key() + ".xml (" + *it + ")\n\n";
    EXPECT_EQ(c.m_currentJob.value("alertWarningMessage").toString().toStdString(),
              ("These files in the jobs folder cannot be read as jobs and are not listed:\n" + lines
               + "A job cannot be saved under the name of such a file while it is there: move the file out of the "
                 "folder or rename it to use the name.")
                  .toStdString());
}

// Job files whose names are not text in the system's encoding of file names (Latin-1 bytes on a
// UTF-8 system, as an old disk or an archive brings them): a job there and a file of no job. The
// program's paths cannot open them; each is told in the list of files not listed, by its name with
// the bytes that are no text shown as "\xE9", as the user can find it, and no other job is lost.
TEST_F(JobListsTest, JobFilesWhoseNamesAreNoTextAreToldByTheirBytes)
{
    writeJob("Good");
    writeJob("Cafe");
    const QByteArray jobs = QFile::encodeName(jobsDir());
    ASSERT_EQ(::rename(jobs + "/Cafe.xml", jobs + "/Caf\xe9.xml"), 0);
    ASSERT_FALSE(vxWriteFile(jobsDir() + "/Bad.xml", "not a job").isEmpty());
    ASSERT_EQ(::rename(jobs + "/Bad.xml", jobs + "/Bad\xff.XML"), 0);
    // Where the system's encoding holds every byte (Latin-1), the name is text and the job listed.
    const bool text = QFile::encodeName(QFile::decodeName("Caf\xe9.xml")) == "Caf\xe9.xml";
    notFirstStart();
    vexaQt& c = start();
    if (text) {
        EXPECT_EQ(jobNames(), QStringList({QFile::decodeName("Caf\xe9"), "Good"}));
        return;
    }
    EXPECT_EQ(jobNames(), QStringList({"Good"}));
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "Jobs Not Listed");
    const QString why = "its name is not valid UTF-8 text, the encoding of file names here, so the program cannot "
                        "open it: rename the file to use it";
    EXPECT_EQ(c.m_currentJob.value("alertWarningMessage").toString().toStdString(),
              ("These files in the jobs folder cannot be read as jobs and are not listed:\n" + jobsDir()
               + "/Bad\\xFF.XML (" + why + ")\n\n" + jobsDir() + "/Caf\\xE9.xml (" + why
               + ")\n\nA job cannot be saved under the name of such a file while it is there: move the file out "
                 "of the folder or rename it to use the name.")
                  .toStdString());
}

} // namespace
