// Expert settings edits of the job in use and the set files: their exact form, loading them back
// with the edge cases of broken files, the modified marker, listing and deleting (a set whose file
// cannot be removed stays, and says why).

#include "ControllerTestSupport.h"
#include "NamesOfNoFile.h"

#include <QAbstractItemModel>
#include <QScopeGuard>

#include <atomic>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

#include "platform/FileBeside.h"
#include "vx_name_held.h"

// The seams of vx_rename_race.h, which one file of the test program brings.
extern std::atomic<int> vxNoReplaceRefusal;
extern std::atomic<int> vxLinkRefusal;
extern std::function<int(int fd)> vxBeforeLease;

namespace {

class SetsTest : public ControllerTest
{
protected:
    static QString sets() { return vx_Application::setsDirPath(); }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_FALSE(vxWriteFile(path, bytes).isEmpty());
    }
    vexaQt& startEmpty()
    {
        notFirstStart();
        return start();
    }
    vx_jobExpertSettings* expert() const { return mController->jobInUse()->expertSettings(); }
    QString value(const QString& key) const { return expert()->getItemValue(key); }
    QVariant key(const char* name) const { return mController->m_currentJob.value(QLatin1String(name)); }
};

TEST_F(SetsTest, ASetFileHoldsTheSettingsAsTheJobHasThem)
{
    vexaQt& c = startEmpty();
    EXPECT_EQ(c.m_allSets.value("list").toString(), "");
    c.expertParamChanged("ICCIlluminant", "A&B", false);
    c.expertParamLockChanged("observer", true);
    c.jobInUse()->mInfo.mCreator = "someone";
    EXPECT_TRUE(c.duplicateSet("ignored", "Studio"));

    const QByteArray bytes = read(sets() + "/Studio.xml");
    const QString expected = "<Set>\n" + expert()->makeExportXMLString() + "</Set>\n\n";
    EXPECT_EQ(bytes, expected.toUtf8());
    EXPECT_TRUE(bytes.startsWith("<Set>\n\t<ExpertSettings>\n\t\t<"));
    EXPECT_TRUE(bytes.contains("\t\t<ExpertObserver locked='true'>2-Degree</ExpertObserver>\n"));
    // No job info in a set, whatever the job holds.
    EXPECT_FALSE(bytes.contains("JobInfo"));
    const ToolRun run = runTool("xmllint", {"--xpath", "string(/Set/ExpertSettings/ExpertIlluminantICC)", sets() + "/Studio.xml"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(run.out).trimmed(), "A&B");
    EXPECT_EQ(c.m_allSets.value("list").toString(), "Studio");
    // Writing a set leaves the job's set name alone.
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "");
}

TEST_F(SetsTest, SavingDropsTheMarkerAndNamesTheJobsSet)
{
    vexaQt& c = startEmpty();
    EXPECT_TRUE(c.saveSet("Night (*)"));
    EXPECT_TRUE(QFileInfo::exists(sets() + "/Night.xml"));
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "Night");
    EXPECT_EQ(key("expertSetName").toString(), "Night");
    EXPECT_TRUE(c.doesSetExist("Night (*)"));
    EXPECT_TRUE(c.doesSetExist("Night"));
    EXPECT_FALSE(c.doesSetExist("Day"));

    // A dotted name is written and listed whole.
    EXPECT_TRUE(c.saveSet("v1.2"));
    EXPECT_TRUE(QFileInfo::exists(sets() + "/v1.2.xml"));
    EXPECT_EQ(c.m_allSets.value("list").toString(), "Night|v1.2");
}

// A set listed up to the first dot of its file name made DELETE remove another set and apply load
// another or none; a "|" in a file name split its entry in two.
TEST_F(SetsTest, EveryListedNameNamesItsOwnFile)
{
    vexaQt& c = startEmpty();
    c.expertParamChanged("observer", "10-Degree", false);
    ASSERT_TRUE(c.duplicateSet(QString(), "A"));
    c.expertParamChanged("observer", "2-Degree", false);
    ASSERT_TRUE(c.duplicateSet(QString(), "A.B"));
    // Files no set could have been saved as: not listed.
    writeFile(sets() + "/x|y.xml", read(sets() + "/A.xml"));
    writeFile(sets() + "/Upper.XML", read(sets() + "/A.xml"));
    c.m_allSets.insert("list", c.parseSets());
    EXPECT_EQ(c.m_allSets.value("list").toString(), "A.B|A") << "in file-name order";

    for (const auto& [name, observer] : {std::pair<QString, QString>{"A", "10-Degree"}, {"A.B", "2-Degree"},
                                        {"A", "10-Degree"}}) {
        c.applySet(name);
        EXPECT_EQ(value("ExpertObserver"), observer) << name.toStdString();
        EXPECT_EQ(c.jobInUse()->mExpertSetName, name);
    }

    c.deleteSet("A.B");
    EXPECT_FALSE(QFileInfo::exists(sets() + "/A.B.xml"));
    EXPECT_TRUE(QFileInfo::exists(sets() + "/A.xml")) << "the other set stays";
    EXPECT_EQ(c.m_allSets.value("list").toString(), "A");
    c.deleteSet("A");
    EXPECT_FALSE(QFileInfo::exists(sets() + "/A.xml"));
    EXPECT_EQ(c.m_allSets.value("list").toString(), "");
    EXPECT_TRUE(QFileInfo::exists(sets() + "/x|y.xml"));

    // Told once, as its name holds the name of no set that can be saved.
    EXPECT_EQ(key("alertWarningTitle").toString(), "Sets Not Listed");
    EXPECT_TRUE(key("alertWarningMessage").toString().contains(
        sets() + "/x|y.xml (its name cannot be a set's: rename the file to list the set)"))
        << key("alertWarningMessage").toString().toStdString();
    c.alertClosed("Warning");

    // A name the list cannot carry is refused when saved, with the page's alert.
    c.m_currentJob.insert("alertCriticalTitle", QString());
    c.alertClosed("Critical");
    EXPECT_FALSE(c.saveSet("x|y"));
    EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Set");
}

// Names in the sets folder that stand for no regular file (links to a device and to a FIFO) are
// not listed, each said once as a warning however often the list is made; applying one changes
// nothing.
TEST_F(SetsTest, ASetNameOfNoRegularFileIsLeftOutWithOneWarning)
{
    vexaQt& c = startEmpty();
    ASSERT_TRUE(c.duplicateSet(QString(), "Good"));
    const QString fifo = vxMakeFifo(QString::fromStdString(vxTestSandbox()) + "/set-fifo");
    ASSERT_FALSE(fifo.isEmpty());
    ASSERT_TRUE(QFile::link("/dev/null", sets() + "/Device.xml"));
    ASSERT_TRUE(QFile::link(fifo, sets() + "/Pipe.xml"));
    vx_LogCapture warnings(QStringLiteral("vx.*.debug=false"));
    c.m_allSets.insert("list", c.parseSets());
    EXPECT_EQ(c.m_allSets.value("list").toString(), "Good");
    ASSERT_TRUE(c.duplicateSet(QString(), "Other"));
    EXPECT_EQ(c.m_allSets.value("list").toString(), "Good|Other");
    for (const char* name : {"/Device.xml", "/Pipe.xml"})
        EXPECT_EQ(warnings.lines().filter(sets() + name).filter("left out").size(), 1) << warnings.text().toStdString();

    c.applySet("Device");
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "");
    EXPECT_EQ(key("expertSetName").toString(), "");
}

TEST_F(SetsTest, LoadingASetAndItsBrokenForms)
{
    vexaQt& c = startEmpty();
    c.expertParamChanged("observer", "10-Degree", false);
    ASSERT_TRUE(c.duplicateSet(QString(), "Ten"));
    c.expertParamChanged("observer", "2-Degree", false);

    c.applySet("Ten");
    EXPECT_EQ(value("ExpertObserver"), "10-Degree");
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "Ten");
    EXPECT_EQ(key("expertSetName").toString(), "Ten");
    EXPECT_EQ(key("expert").toString(), expert()->makeUIXMLString(false, c.jobInUse()->isReferenceSpectral(), QString()));

    // A parameter change, also one for the run only, ends the set.
    c.expertParamChanged("observer", "2-Degree", true);
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "");
    EXPECT_EQ(key("expertSetName").toString(), "");
    EXPECT_EQ(value("ExpertObserver"), "2-Degree");
    c.clearTemporaries();
    EXPECT_EQ(value("ExpertObserver"), "10-Degree");

    struct Case
    {
        const char* name;
        QByteArray text;
    };
    const Case broken[] = {
        {"WrongRoot", "<Job><ExpertSettings><ExpertObserver>2-Degree</ExpertObserver></ExpertSettings></Job>\n"},
        {"Twice", "<Set><ExpertSettings><ExpertObserver>2-Degree</ExpertObserver></ExpertSettings>"
                  "<ExpertSettings/><JobInfo><InfoCreator>x</InfoCreator></JobInfo></Set>\n"},
        {"NoXml", "not xml at all"},
    };
    // A file that holds no set (written there since the list was made) loads nothing, and says so.
    for (const Case& k : broken) {
        SCOPED_TRACE(k.name);
        writeFile(sets() + "/" + k.name + ".xml", k.text);
        // the user closed the alert of the case before, as the window does
        c.m_currentJob.insert("alertCriticalTitle", QString());
        c.alertClosed("Critical");
        c.applySet(k.name);
        EXPECT_EQ(value("ExpertObserver"), "10-Degree");
        EXPECT_EQ(c.jobInUse()->mExpertSetName, "");
        EXPECT_EQ(key("expertSetName").toString(), "");
        EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Load Set");
        EXPECT_EQ(key("alertCriticalMessage").toString(),
                  "The file \"" + sets() + "/" + k.name + ".xml\" cannot be read as a set: it holds no set.");
    }
    EXPECT_EQ(c.jobInUse()->mInfo.mCreator, "");

    // A set that does not exist changes nothing.
    c.m_currentJob.insert("alertCriticalTitle", QString());
    c.applySet("Missing");
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "");
    EXPECT_EQ(key("alertCriticalTitle").toString(), "");
}

// Files of the sets folder that hold no set (no XML, another root, parts that repeat, an empty
// file, the text a save as new holds a name with where no save waits for it) are not listed, and
// the start tells them in the window, once, each with its path and why: each keeps a set from being
// saved under its name. So is a set saved under a name of spaces only before such names were
// refused, which no list can carry. A set file is listed as ever.
TEST_F(SetsTest, FilesThatHoldNoSetAreToldAndNotListed)
{
    writeFile(sets() + "/Good.xml", "<Set><ExpertSettings/></Set>\n");
    writeFile(sets() + "/NoXml.xml", "not xml at all");
    writeFile(sets() + "/Token.xml", "vexa 5 is saving a file here 0123456789abcdef0123456789abcdef\n");
    writeFile(sets() + "/WrongRoot.xml", "<Job><ExpertSettings/></Job>\n");
    writeFile(sets() + "/Twice.xml", "<Set><ExpertSettings/><ExpertSettings/></Set>\n");
    writeFile(sets() + "/Empty.xml", "");
    writeFile(sets() + "/   .xml", "<Set><ExpertSettings/></Set>\n");
    ASSERT_NO_FATAL_FAILURE(makeNamesOfNoFile(sets()));
    const QList<NameOfNoFile> noFiles = namesOfNoFile("set");
    // names that are no text in the system's encoding of file names (Latin-1 bytes on a UTF-8
    // system): a set and a file of no set, which no path the program makes opens
    writeFile(sets() + "/Cafe.xml", "<Set><ExpertSettings/></Set>\n");
    writeFile(sets() + "/Bad.xml", "not xml at all");
    const QByteArray folder = QFile::encodeName(sets());
    ASSERT_EQ(::rename(folder + "/Cafe.xml", folder + "/Caf\xe9.xml"), 0);
    ASSERT_EQ(::rename(folder + "/Bad.xml", folder + "/Bad\xff.xml"), 0);
    const bool text = QFile::encodeName(QFile::decodeName("Caf\xe9.xml")) == "Caf\xe9.xml";
    vexaQt& c = startEmpty();
    EXPECT_EQ(c.m_allSets.value("list").toString(), text ? QFile::decodeName("Caf\xe9") + "|Good" : "Good");
    EXPECT_EQ(key("alertWarningTitle").toString(), "Sets Not Listed");
    const QString message = key("alertWarningMessage").toString();
    EXPECT_TRUE(message.startsWith("These files in the sets folder cannot be read as sets and are not listed:\n"))
        << message.toStdString();
    for (const char* name : {"NoXml", "WrongRoot", "Twice"})
        EXPECT_TRUE(message.contains(sets() + "/" + name + ".xml (it holds no set)")) << name;
    EXPECT_TRUE(message.contains(sets() + "/Empty.xml (it is empty)")) << message.toStdString();
    EXPECT_TRUE(message.contains(sets() + "/Token.xml (it is the mark a save of this program puts at a name while it "
                                          "saves, and no save waits for it)"))
        << message.toStdString();
    EXPECT_TRUE(message.contains(sets() + "/   .xml (its name is only spaces: rename the file to list the set)"))
        << message.toStdString();
    // what no set can be read from at all: a folder, a FIFO, a file that cannot be read, one too
    // large to be read (never read)
    for (const NameOfNoFile& name : noFiles)
        EXPECT_TRUE(message.contains(sets() + "/" + name.name + ".xml (" + name.told + ")\n")) << message.toStdString();
    EXPECT_TRUE(message.contains(sets() + "/Huge.xml (it is too large to be a set (2.0 GiB))")) << message.toStdString();
    for (const char* name : {"/Bad\\xFF.xml", "/Caf\\xE9.xml"})
        EXPECT_EQ(message.contains(sets() + name + " (its name is not valid UTF-8 text, the encoding of file names "
                                                   "here, so the program cannot open it: rename the file to use it)"),
                  !text)
            << message.toStdString();
    EXPECT_TRUE(message.endsWith("\n\nA set cannot be saved under the name of such a file while it is there: move "
                                 "the file out of the folder or rename it to use the name."))
        << message.toStdString();

    // Told once: a list made again after a save says nothing of them.
    c.m_currentJob.insert("alertWarningTitle", QString());
    ASSERT_TRUE(c.duplicateSet(QString(), "Other"));
    EXPECT_EQ(c.m_allSets.value("list").toString(), "Good|Other");
    EXPECT_EQ(key("alertWarningTitle").toString(), "");
}

// A set saved or copied under the name of what no set can be read from nor saved over (a folder, a
// FIFO, a file that cannot be read, one too large to be read) is not asked about as a set that is
// there, nor written over once the user said OVERWRITE: it is refused, saying what is there and
// where. Nothing in the folder changes.
TEST_F(SetsTest, ASaveUnderTheNameOfWhatHoldsNoSetSaysWhatIsThere)
{
    QDir().mkpath(sets());
    ASSERT_NO_FATAL_FAILURE(makeNamesOfNoFile(sets()));
    vexaQt& c = startEmpty();
    // the start told them: read
    c.alertClosed("Warning");
    expectSavesRefused(
        c, sets(), "set", [&](const QString& name) { return c.doesSetExist(name); },
        [&](const QString& name) { c.consentToSaveSetOver(name); },
        {{"save", [&](const QString& name) { return c.saveSet(name); }},
         {"duplicate", [&](const QString& name) { return c.duplicateSet(QString(), name); }}});
    EXPECT_EQ(c.m_allSets.value("list").toString(), "");
}

// On FAT or exFAT (through FUSE or not) a new set's save takes its name with a small file of its
// own first; another program that has that name open to write keeps the save from putting the set
// there. The save is told in words with its cause, the name is not listed as a set, and nothing of
// the save is lost: once the other program let go, the next start puts the set in place, listed
// as a set, no file of the save's left beside it.
TEST_F(SetsTest, ASetSavedWhileAnotherProgramHasItsNameOpenIsToldNotListedAndPutInPlaceLater)
{
    vexaQt& c = startEmpty();
    c.expertParamChanged("observer", "10-Degree", false);
    const vxNameHeldByAnotherProgram nameHeld;
    c.m_currentJob.insert("alertCriticalTitle", QString());
    EXPECT_FALSE(c.saveSet("Night"));
    EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Set");
    EXPECT_EQ(key("alertCriticalMessage").toString().toStdString(),
              ("The file \"" + sets() + "/Night.xml\" cannot be written: another program opened the name to write "
               "while the new file was being put there, so the new file is kept beside it in a hidden file, and the "
               "next start puts it in place.").toStdString());
    EXPECT_EQ(c.m_allSets.value("list").toString(), "");
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "");
    EXPECT_EQ(key("alertWarningTitle").toString(), "");

    // Saved again, or copied to the name: the name is no set's, the save says the earlier one
    // waits with it and where, and nothing changes.
    const QStringList hidden = QDir(sets()).entryList({".vx-*.tmp"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(hidden.size(), 1);
    const QByteArray held = read(sets() + "/Night.xml");
    EXPECT_FALSE(c.doesSetExist("Night"));
    // The list made after the save names that file as the waiting save's, after the save's alert.
    c.alertClosed("Critical");
    EXPECT_EQ(key("alertWarningTitle").toString(), "Sets Not Listed");
    EXPECT_TRUE(key("alertWarningMessage").toString().contains(
        sets() + "/Night.xml (it holds the name for an earlier save of this program that waits to be finished: leave "
                 "it; the next start puts what the hidden file " + sets() + "/" + hidden.first() + " holds here)"))
        << key("alertWarningMessage").toString().toStdString();
    c.alertClosed("Warning");
    for (bool duplicate : {false, true}) {
        c.alertClosed("Critical");
        EXPECT_FALSE(duplicate ? c.duplicateSet(QString(), "Night") : c.saveSet("Night"));
        EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Set");
        EXPECT_EQ(key("alertCriticalMessage").toString().toStdString(),
                  ("The name \"Night\" is held by an earlier save of this program that could not finish: the hidden "
                   "file " + sets() + "/" + hidden.first() + " holds what it saved, and the next start puts that at "
                   "this name. Save under another name now, or save again after the next start.").toStdString());
        EXPECT_EQ(read(sets() + "/Night.xml"), held);
    }

    vxNoReplaceRefusal = 0;
    vxLinkRefusal = 0;
    vxBeforeLease = nullptr;
    vexaQt& later = start();
    EXPECT_EQ(later.m_allSets.value("list").toString(), "Night");
    EXPECT_EQ(QDir(sets()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"Night.xml"});
    later.applySet("Night");
    EXPECT_EQ(value("ExpertObserver"), "10-Degree");
    EXPECT_EQ(later.jobInUse()->mExpertSetName, "Night");
}

// A deleted set is no job's set any more: the job in use drops its name (keeping the settings),
// and the job lists show every job that named it as of no set.
TEST_F(SetsTest, DeletingASetTakesItFromTheJobs)
{
    writeJob("Studio");
    notFirstStart();
    vexaQt& c = start();
    ASSERT_TRUE(c.setCurrentJob("Studio", "edit", false));
    c.refreshCurrentJob4UI();
    auto shownSet = [&] {
        QAbstractItemModel* model = qobject_cast<QAbstractItemModel*>(c.m_allJobs.value("model").value<QObject*>());
        if (!model || model->rowCount() != 1) return QString("<no row>");
        const QHash<int, QByteArray> roles = model->roleNames();
        return model->data(model->index(0, 0), roles.key("calculationSet")).toString();
    };
    c.expertParamChanged("observer", "10-Degree", false);
    ASSERT_TRUE(c.saveSet("Gone"));
    c.publishJobLists();
    EXPECT_EQ(shownSet(), "Gone");
    c.deleteSet("Gone");
    EXPECT_FALSE(QFileInfo::exists(sets() + "/Gone.xml"));
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "");
    EXPECT_EQ(c.m_currentJob.value("expertSetName").toString(), "");
    EXPECT_EQ(c.jobInUse()->expertSettings()->observer(), "10-Degree");
    EXPECT_EQ(shownSet(), "Unnamed");
    EXPECT_EQ(c.m_allSets.value("list").toString(), "");
    // The marker is not taken off here.
    ASSERT_TRUE(c.saveSet("Kept"));
    c.deleteSet("Kept (*)");
    EXPECT_TRUE(QFileInfo::exists(sets() + "/Kept.xml"));
}

TEST_F(SetsTest, NamesThatAreNoFileNamesTouchNothing)
{
    writeJob("Studio");
    notFirstStart();
    vexaQt& c = start();
    ASSERT_TRUE(c.saveSet("Kept"));
    const QString data = vx_Application::jobsDirPath() + "/..";
    const QStringList before = checksums(data);
    for (const QString& name : {QString(""), QString("."), QString("../x"), QString("a/b"), QString("a|b"), QString("   "),
                                QString("a\x01"), QString("../../Jobs/Studio")}) {
        SCOPED_TRACE(name.toStdString());
        // the user closed the alerts of the name before, each in turn
        while (!key("alertCriticalTitle").toString().isEmpty()) {
            c.m_currentJob.insert("alertCriticalTitle", QString());
            c.alertClosed("Critical");
        }
        EXPECT_FALSE(c.saveSet(name));
        EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Set");
        // a name of blanks is told as none, not shown between quotes
        if (name.trimmed().isEmpty())
            EXPECT_EQ(key("alertCriticalMessage").toString(), "The name is empty or holds only spaces: type a name.");
        else
            EXPECT_TRUE(key("alertCriticalMessage").toString().contains(name));
        EXPECT_FALSE(c.duplicateSet(QString(), name));
        EXPECT_FALSE(c.doesSetExist(name));
        c.deleteSet(name);
        c.applySet(name);
        EXPECT_EQ(checksums(data), before);
    }
    EXPECT_TRUE(QFileInfo::exists(vx_Application::jobsDirPath() + "/Studio.xml"));
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "Kept");
}

// A copy onto the name of a set that is there, and a save onto a set this window never read nor
// wrote (another window made it), replace that set only once the user said so; the page asks.
// The set this window wrote is saved over without the question.
TEST_F(SetsTest, ASetOfTheNameIsReplacedOnlyWhenTheUserSaidSo)
{
    vexaQt& c = startEmpty();
    c.expertParamChanged("observer", "10-Degree", false);
    ASSERT_TRUE(c.duplicateSet(QString(), "Studio"));
    const QByteArray studio = read(sets() + "/Studio.xml");
    QByteArray theirs = studio;
    theirs.replace(">10-Degree<", ">2-Degree<");
    ASSERT_NE(theirs, studio);
    writeFile(sets() + "/Night.xml", theirs);
    writeFile(sets() + "/Day.xml", theirs);
    c.expertParamChanged("observer", "2-Degree", false);
    const QByteArray mine = ("<Set>\n" + expert()->makeExportXMLString() + "</Set>\n\n").toUtf8();

    for (const QString& name : {QString("Studio"), QString("Night"), QString("Night (*)")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(c.duplicateSet("Studio", name));
        EXPECT_EQ(key("alertCriticalTitle").toString(), "");
    }
    EXPECT_FALSE(c.saveSet("Day"));
    c.consentToSaveSetOver("Day");
    EXPECT_FALSE(c.duplicateSet("Studio", "Night")) << "a consent is for its name";
    EXPECT_EQ(read(sets() + "/Studio.xml"), studio);
    EXPECT_EQ(read(sets() + "/Night.xml"), theirs);
    EXPECT_EQ(read(sets() + "/Day.xml"), theirs);
    EXPECT_FALSE(QFileInfo::exists(sets() + "/Night (*).xml"));

    c.consentToSaveSetOver("Night");
    ASSERT_TRUE(c.duplicateSet("Studio", "Night"));
    EXPECT_EQ(read(sets() + "/Night.xml"), mine);
    c.consentToSaveSetOver("Day (*)");
    ASSERT_TRUE(c.saveSet("Day (*)"));
    EXPECT_EQ(read(sets() + "/Day.xml"), mine);
    ASSERT_TRUE(c.saveSet("Studio"));
    EXPECT_EQ(read(sets() + "/Studio.xml"), mine);
}

// A set name that a link to nowhere holds is no set to ask about (doesSetExist): a save or copy
// under it is refused, naming the link, also once the user said to save over it; nothing is
// written where the link leads and the link stays.
TEST_F(SetsTest, ALinkToNowhereHoldsTheSetsName)
{
    vexaQt& c = startEmpty();
    QDir().mkpath(sets());
    const QString elsewhere = QString::fromStdString(vxTestSandbox()) + "/sets elsewhere";
    QDir(elsewhere).removeRecursively();
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere + "/Gone.xml", sets() + "/Gone.xml"));
    EXPECT_FALSE(c.doesSetExist("Gone"));
    EXPECT_FALSE(c.doesSetExist("Gone (*)"));
    EXPECT_FALSE(c.isSetChangedOnDisk("Gone"));
    for (bool consented : {false, true}) {
        for (bool copy : {false, true}) {
            c.m_currentJob.insert("alertCriticalTitle", QString());
            c.alertClosed("Critical");
            if (consented) c.consentToSaveSetOver("Gone");
            EXPECT_FALSE(copy ? c.duplicateSet(QString(), "Gone") : c.saveSet("Gone"));
            EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Set");
            EXPECT_TRUE(key("alertCriticalMessage").toString().contains(
                sets() + "/Gone.xml (it is a link to a file that is not there)"))
                << key("alertCriticalMessage").toString().toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/Gone.xml"));
    EXPECT_TRUE(QFileInfo(sets() + "/Gone.xml").isSymLink());
    EXPECT_NE(key("expertSetName").toString(), "Gone");
}

TEST_F(SetsTest, LocksAndInfoReachTheJobAndCurrentJob)
{
    vexaQt& c = startEmpty();
    c.expertParamLockChanged("profileOptimization", true);
    EXPECT_TRUE(key("expert").toString().contains("<locked>true"));
    c.expertParamLockChanged("cameraIlluminant", false);  // a fixed lock stays
    EXPECT_EQ(key("expertRemoveAllTab").toBool(), true);
    c.infoParamChanged("CREATOR", "Ann & Bob");
    EXPECT_EQ(c.jobInUse()->mInfo.mCreator, "Ann & Bob");
    EXPECT_EQ(key("info").toString(), c.jobInUse()->mInfo.makeUIXMLString());
    for (const char* k : {"expertAllAllLocked", "expertIccAllLocked", "expertCameraAllLocked", "expertC1AllLocked"})
        EXPECT_TRUE(key(k).isValid()) << k;
    EXPECT_FALSE(c.isExpertModeLocked());
}

TEST_F(SetsTest, TheProfileNameTagChoosesTheTabsLookedAt)
{
    vexaQt& c = startEmpty();
    DebugCapture debug;
    c.isExpertModeLocked();
    EXPECT_TRUE(debug.has("ignore Camera= no ignore C1= no  ignore ICC= no"));
    c.setProfileNameTag("C1");
    c.isExpertModeLocked();
    EXPECT_TRUE(debug.has("ignore Camera= yes ignore C1= no  ignore ICC= yes"));
}

} // namespace

// Two instances on one home folder: a set this window read or wrote is saved over only while
// its file holds what it held then; else the page asks, and each answer does what it says.
TEST_F(SetsTest, ASetChangedElsewhereIsNotSavedOverWithoutAsking)
{
    vexaQt& c = startEmpty();
    const QString path = sets() + "/Studio.xml";
    c.expertParamChanged("ICCIlluminant", "CIE_A", false);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(c.saveSet("Studio")) << "own save " << i;
        EXPECT_FALSE(c.isSetChangedOnDisk("Studio"));
    }
    const QByteArray mine = read(path);
    QByteArray theirs = mine;
    theirs.replace(">CIE_A<", ">CIE_D65<");
    ASSERT_NE(theirs, mine);

    // CANCEL: nothing written, and the next save is refused again.
    writeFile(path, theirs);
    EXPECT_TRUE(c.isSetChangedOnDisk("Studio"));
    EXPECT_TRUE(c.isSetChangedOnDisk("Studio (*)"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(c.saveSet("Studio (*)"));
        EXPECT_EQ(read(path), theirs);
        EXPECT_EQ(key("alertCriticalTitle").toString(), "");
    }

    // KEEP MINE: ours goes over theirs, once.
    c.consentToSaveSetOver("Studio (*)");
    ASSERT_TRUE(c.saveSet("Studio (*)"));
    EXPECT_EQ(read(path), mine);
    writeFile(path, theirs);
    EXPECT_FALSE(c.saveSet("Studio"));

    // RELOAD: the set as the other saved it, and saved without a question after.
    c.applySet("Studio");
    EXPECT_EQ(value("ExpertIlluminantICC"), "CIE_D65");
    EXPECT_FALSE(c.isSetChangedOnDisk("Studio"));
    EXPECT_TRUE(c.saveSet("Studio"));
    EXPECT_EQ(read(path), theirs);

    // A set only read here is guarded too; one never read nor written here is the question of an
    // existing name; a deleted one no longer.
    writeFile(sets() + "/Night.xml", mine);
    writeFile(sets() + "/Day.xml", mine);
    c.applySet("Night");
    writeFile(sets() + "/Night.xml", theirs);
    EXPECT_TRUE(c.isSetChangedOnDisk("Night"));
    EXPECT_FALSE(c.isSetChangedOnDisk("Day"));
    c.deleteSet("Night");
    EXPECT_FALSE(c.isSetChangedOnDisk("Night"));
    ASSERT_TRUE(c.saveSet("Night"));
}

namespace {

// A folder whose files cannot be removed once it is locked: read-only for a user, a file system
// mounted over it and made read-only for root (whom no permission stops).
class UnremovableFolder
{
public:
    explicit UnremovableFolder(const QString& folder) : mFolder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        if (geteuid() == 0)
            mMounted = mount("tmpfs", mFolder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
    }
    ~UnremovableFolder()
    {
        if (mMounted) umount2(mFolder.constData(), MNT_DETACH);
        else chmod(mFolder.constData(), 0700);
    }
    UnremovableFolder(const UnremovableFolder&) = delete;
    UnremovableFolder& operator=(const UnremovableFolder&) = delete;

    // False where the machine gives no way (root without the right to mount).
    bool lock()
    {
        if (geteuid() != 0) return chmod(mFolder.constData(), 0500) == 0;
        return mMounted && mount(nullptr, mFolder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray mFolder;
    bool mMounted = false;
};

} // namespace

// A set whose file stays would come back with the next list: the set stays listed and named by the
// job in use, and the user is told why.
TEST_F(SetsTest, ASetWhoseFileCannotBeRemovedStaysAndSaysWhy)
{
    writeJob("Studio");
    vexaQt& c = startEmpty();
    ASSERT_TRUE(c.setCurrentJob("Studio", "edit", false));
    UnremovableFolder folder(sets());
    ASSERT_TRUE(c.saveSet("Night"));
    ASSERT_EQ(c.jobInUse()->mExpertSetName, "Night");
    if (!folder.lock()) GTEST_SKIP() << "no folder whose files cannot be removed can be made here";
    const QByteArray before = read(sets() + "/Night.xml");
    c.m_currentJob.insert("alertCriticalTitle", QString());
    c.alertClosed("Critical");
    c.deleteSet("Night");
    EXPECT_EQ(read(sets() + "/Night.xml"), before);
    EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Delete Set");
    const QString message = key("alertCriticalMessage").toString();
    const QString start = "The file \"" + sets() + "/Night.xml\" cannot be removed: ";
    EXPECT_TRUE(message.startsWith(start) && message.size() > start.size()) << message.toStdString();
    EXPECT_EQ(c.m_allSets.value("list").toString(), "Night");
    EXPECT_EQ(c.jobInUse()->mExpertSetName, "Night");
    EXPECT_EQ(key("expertSetName").toString(), "Night");
}
