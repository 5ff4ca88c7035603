// The target animation of the drop cycle, the tints of the job pages, the drop paths, the target
// icon URLs and the PDF manual.

#include "ControllerTestSupport.h"
#include "vx_wait.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

namespace {

// Rewrites a written job file so that the job has the dual camera illuminant.
void makeDual(const QString& name)
{
    const QString path = vx_Application::jobsDirPath() + "/" + name + ".xml";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(f.readAll());
    f.close();
    const int before = xml.size();
    xml.replace(QStringLiteral(">As Shot</ExpertIlluminantCamera>"), QStringLiteral(">D65 + Std. Illuminant A</ExpertIlluminantCamera>"));
    ASSERT_NE(xml.size(), before) << "no camera illuminant in the job file";
    ASSERT_FALSE(vxWriteFile(path, xml.toUtf8()).isEmpty());
}

// Writes a job file with targets of the given names.
void writeTargetsJob(const QString& name, const QStringList& targets)
{
    struct NewJob : vx_Job
    {
        explicit NewJob(const QString& name) : vx_Job(vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath())
        {
            mJobID = mHumanReadableJobName = name;
        }
    } job(name);
    for (const QString& t : targets) {
        auto* target = new vx_targetInfo();
        target->mName = target->mModel = t;
        job.mTargets.setTargetInfo(target);
    }
    QDir().mkpath(vx_Application::jobsDirPath());
    ASSERT_FALSE(vxWriteFile(vx_Application::jobsDirPath() + "/" + name + ".xml", job.makeExportXMLString().toUtf8()).isEmpty());
}

TEST_F(ControllerTest, ThreeTargetCycle)
{
    writeTargetsJob("Three", {"T1", "T2", "T3"});
    notFirstStart();
    vexaQt& c = start();
    ASSERT_TRUE(c.setCurrentJob("Three", "tileView", false));
    vx_Job* job = c.jobInUse();
    ASSERT_EQ(job->mTargets.mTargetInfos.size(), 3);
    QSignalSpy pre(&c, &vexaQt::imagePreLoaded), loaded(&c, &vexaQt::imageLoaded);
    QStringList order;
    QObject::connect(&c, &vexaQt::imagePreLoaded, [&] { order << "pre"; });
    QObject::connect(&c, &vexaQt::imageLoaded, [&] { order << "loaded"; });

    EXPECT_TRUE(c.selectNextTarget4Drop());
    EXPECT_EQ(job->currentTarget(), 1);
    EXPECT_TRUE(c.m_currentJob.value("previousTargetIcon").toString().endsWith(".0"));
    EXPECT_TRUE(c.m_currentJob.value("currentTargetIcon").toString().endsWith(".1"));
    EXPECT_EQ(pre.count(), 1);
    EXPECT_EQ(loaded.count(), 0); // 100 ms later
    ASSERT_TRUE(loaded.wait(kVxWaitMs));
    EXPECT_EQ(order, QStringList({"pre", "loaded"}));
    EXPECT_TRUE(c.selectNextTarget4Drop());
    EXPECT_FALSE(c.selectNextTarget4Drop()); // after the third
    EXPECT_EQ(job->currentTarget(), 2);

    // an index the job lacks leaves target 0 selected
    c.selectTarget4Profiling(5);
    EXPECT_EQ(job->currentTarget(), 0);
    c.selectTarget4Profiling(1);
    EXPECT_EQ(job->currentTarget(), 1);
}

TEST_F(ControllerTest, AnimationKeysOfAPlainJob)
{
    writeJob("Studio");
    notFirstStart();
    vexaQt& c = start();
    ASSERT_TRUE(c.setCurrentJob("Studio", "tileView", false));
    c.setTargets4UIAnimation(-1, 0);
    EXPECT_EQ(c.m_currentJob.value("previousTint").toString(), "");
    EXPECT_EQ(c.m_currentJob.value("currentTint").toString(), "");
    EXPECT_EQ(c.m_currentJob.value("previousTargetIcon").toString(), "");
    EXPECT_EQ(c.m_currentJob.value("currentTargetIcon").toString(), "image://targets/Studio.0");
    EXPECT_EQ(c.m_currentJob.value("currentTarget").toInt(), 0);
    // An index past the last target has no icon.
    c.setTargets4UIAnimation(0, 3);
    EXPECT_EQ(c.m_currentJob.value("previousTargetIcon").toString(), "image://targets/Studio.0");
    EXPECT_EQ(c.m_currentJob.value("currentTargetIcon").toString(), "");
    EXPECT_EQ(c.getTargetTint("Studio", 0), "transparent");
}

TEST_F(ControllerTest, DualIlluminantTintsTheTargetAndItsClone)
{
    writeJob("Dual");
    makeDual("Dual");
    notFirstStart();
    vexaQt& c = start();
    ASSERT_TRUE(c.setCurrentJob("Dual", "tileView", false));
    vx_Job* job = c.jobInUse();
    ASSERT_EQ(job->mTargets.mTargetInfos.size(), 2);
    ASSERT_TRUE(job->mTargets.mTargetInfos[1]->mIsClone);

    c.setTargets4UIAnimation(0, 1);
    EXPECT_EQ(c.m_currentJob.value("previousTint").toString(), "blue");
    EXPECT_EQ(c.m_currentJob.value("currentTint").toString(), "yellow");
    EXPECT_EQ(c.m_currentJob.value("previousTargetIcon").toString(), "image://targets/Dual.0");
    EXPECT_EQ(c.m_currentJob.value("currentTargetIcon").toString(), "image://targets/Dual.1");
    // No previous target: no icon, but the dual job's tint stays blue.
    c.setTargets4UIAnimation(-1, 0);
    EXPECT_EQ(c.m_currentJob.value("previousTint").toString(), "blue");
    EXPECT_EQ(c.m_currentJob.value("previousTargetIcon").toString(), "");

    const struct
    {
        const char* job;
        int index;
        const char* tint;
    } cases[] = {{"Dual", 0, "blue"},         {"Dual", 1, "yellow"},       {"Dual", -1, "transparent"},
                 {"Dual", 2, "transparent"},  {"dual", 0, "transparent"},  {"Nobody", 0, "transparent"}};
    for (const auto& t : cases) EXPECT_EQ(c.getTargetTint(t.job, t.index), t.tint) << t.job << " " << t.index;
}

TEST(Drops, IconUrlsEncodeTheJobName)
{
    EXPECT_EQ(vexaQt::targetIconUrl("Studio", 3), "image://targets/Studio.3");
    const QString url = vexaQt::targetIconUrl("A#1 50%.v2", 0);
    EXPECT_EQ(url, "image://targets/A%231%2050%25.v2.0");
    // What reaches an image provider is the decoded name, then the index after the last ".".
    const QString id = QUrl(url).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
    EXPECT_EQ(QUrl::fromPercentEncoding(id.toUtf8()), "A#1 50%.v2.0");
}

TEST(Drops, OnlyLocalFilesAreTaken)
{
    DebugCapture log;
    const struct
    {
        const char* dropped;
        const char* path;
    } cases[] = {
        {"file:///data/shots/a.tif", "/data/shots/a.tif"},
        {"file:///data/shots/with%20blank.tif", "/data/shots/with blank.tif"},
        {"/data/shots/plain.tif", "/data/shots/plain.tif"},
        {"/data/shots/../shots/b.tif", "/data/shots/b.tif"},
        {"http://example.org/a.tif", ""},
        {"smb://server/share/a.tif", ""},
        {"relative/a.tif", ""},
        {"", ""},
    };
    for (const auto& t : cases) EXPECT_EQ(vexaQt::localDropPath(t.dropped), t.path) << t.dropped;
    EXPECT_TRUE(log.has("not a local file"));
}

TEST(Manual, LanguageChoosesTheFileAndOnlyPlainCodesCount)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/manuals";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    EXPECT_EQ(vexaQt::findPDFManual(dir, "de"), ""); // neither manual
    EXPECT_EQ(vexaQt::findPDFManual(dir + "/missing", "de"), "");
    ASSERT_FALSE(vxWriteFile(dir + "/EN - Quellmarke vexa.pdf", "%PDF").isEmpty());
    EXPECT_EQ(vexaQt::findPDFManual(dir, "de"), dir + "/EN - Quellmarke vexa.pdf");
    ASSERT_FALSE(vxWriteFile(dir + "/DE - Quellmarke vexa.pdf", "%PDF").isEmpty());
    EXPECT_EQ(vexaQt::findPDFManual(dir, "de"), dir + "/DE - Quellmarke vexa.pdf");
    // Texts that are no two-letter code fall back to English, never to another path.
    for (const char* language : {"", "../x", "d", "deu", "d/", "..", "1e"})
        EXPECT_EQ(vexaQt::manualFileName(language), "EN - Quellmarke vexa.pdf") << language;
    ASSERT_FALSE(vxWriteFile(dir + "/../x - Quellmarke vexa.pdf", "%PDF").isEmpty());
    EXPECT_EQ(vexaQt::findPDFManual(dir, "../x"), dir + "/EN - Quellmarke vexa.pdf");
}

TEST_F(ControllerTest, ChartFileIsNoProfileWithoutACurrentJob)
{
    notFirstStart();
    vexaQt& c = start();
    EXPECT_FALSE(c.isChartImageFileICC());
}

TEST_F(ControllerTest, AlertsWriteTheMessageBeforeTheTitle)
{
    notFirstStart();
    vexaQt& c = start();
    // A page shows an alert when its title changes: the message must be there by then.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("currentJob", &c.m_currentJob);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.2\nQtObject { property var seen: []\n"
                      "  property var title: currentJob.alertWarningTitle\n"
                      "  onTitleChanged: seen = seen.concat([String(currentJob.alertWarningMessage)]) }",
                      QUrl());
    std::unique_ptr<QObject> page(component.create());
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    page->setProperty("seen", QVariantList()); // the start value is no alert
    c.alertWarning("A", "B");
    c.alertWarning("C", "D");
    // the second waits until the page has closed the first
    EXPECT_EQ(page->property("seen").toStringList(), QStringList({"B"}));
    c.m_currentJob.insert("alertWarningTitle", QString());
    c.alertClosed("Warning");
    EXPECT_EQ(page->property("seen").toStringList(), QStringList({"B", "B", "D"}));
    // one alert on screen at a time, whatever its kind: the critical one waits for the warning
    c.alertCritical("E", "F");
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "C");
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), "");
    // a job made current leaves the alert on screen and those waiting as they are
    c.refreshCurrentJob4UI();
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "C");
    // closing another kind than the one shown closes nothing
    c.alertClosed("Critical");
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "C");
    // the window's own dialog took the warning from its keys: it is shown until closed
    c.m_currentJob.insert("alertWarningTitle", QString());
    c.alertWarning("G", "H");
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "");
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), "");
    c.alertClosed("Warning");
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), "E");
    EXPECT_EQ(c.m_currentJob.value("alertCriticalMessage").toString(), "F");
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "");
    c.alertClosed("Critical");
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), "");
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "G");
}

// The pages' file dialogs start in the folder the controller names for their kind of file: the
// last folder chosen, else Pictures or Documents, never the working folder it moved into.
TEST_F(ControllerTest, DialogsStartInTheLastFolderChosenElsePicturesOrDocuments)
{
    notFirstStart();
    vexaQt& c = start();
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/Pictures");
    QDir().mkpath(home + "/Documents");
    for (const char* key : {"lastShotFolder", "lastReportFolder", "lastReferenceFolder"})
        vx_Settings::instance()->remove(QLatin1String(key));
    ASSERT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
              QFileInfo(vx_Application::tempDirPath()).canonicalFilePath())
        << "the controller works in the private folder";
    EXPECT_EQ(c.dialogFolder("shots"), QUrl::fromLocalFile(home + "/Pictures"));
    EXPECT_EQ(c.dialogFolder("references"), QUrl::fromLocalFile(home + "/Documents"));
    EXPECT_EQ(c.dialogFolder("any"), QUrl::fromLocalFile(home));

    const QString studio = home + "/Studio shots";
    QDir().mkpath(studio);
    c.rememberDialogFolder("shots", QUrl::fromLocalFile(studio + "/chart #1.tif").toString());
    EXPECT_EQ(c.dialogFolder("shots"), QUrl::fromLocalFile(studio));
    EXPECT_EQ(c.dialogFolder("references"), QUrl::fromLocalFile(home + "/Documents"));
    // a file of the working folder, or no local file, leaves the folder as it was
    c.rememberDialogFolder("shots", QUrl::fromLocalFile(QDir::currentPath() + "/x.tif").toString());
    c.rememberDialogFolder("shots", "http://example.org/x.tif");
    c.rememberDialogFolder("nothing", QUrl::fromLocalFile(home + "/Documents/x.tif").toString());
    EXPECT_EQ(c.dialogFolder("shots"), QUrl::fromLocalFile(studio));
    EXPECT_EQ(c.dialogFolder("reports"), QUrl::fromLocalFile(home + "/Documents"));
}

TEST_F(ControllerTest, QualityControlStageHidesThePicker)
{
    notFirstStart();
    vexaQt& c = start();
    EXPECT_EQ(c.getProfilingStage(), "");
    c.m_qaColorPicker.insert("visible", true);
    c.setProfilingStage("quality control"); // another stage: the words are compared exactly
    EXPECT_TRUE(c.m_qaColorPicker.value("visible").toBool());
    EXPECT_EQ(c.getProfilingStage(), "quality control");
    c.setProfilingStage("Quality Control");
    EXPECT_FALSE(c.m_qaColorPicker.value("visible").toBool());
    EXPECT_EQ(c.getProfilingStage(), "Quality Control");
    // without a chart item the drops change nothing and keep no shot
    c.dropWhite("/data/white.tif");
    c.dropC1Tif("file:///data/c1.tif");
    EXPECT_EQ(c.currentJobObject(), nullptr);
}

} // namespace
