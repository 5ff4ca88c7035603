// The chart item's profiling run against a job whose preparation is recorded and a manager whose
// signals the test plays: the run's inputs (expert record, Capture One flag and gamma, custom
// illuminant, XYZ flag, rotation), the alerts of every preparation result, and what progress,
// done, error and abort do; the film-curve errors of a Capture One TIFF load.
#include "ChartItemTestSupport.h"
#include "FileBeside.h"

#include "profilemaker/ProfileDataRecords.h"
#include "profilemaker/ScanPowProfile.h"
#include "vx_Report.h"
#include "vx_LocaleNumbers.h"
#include "vx_Settings.h"
#include "vx_Statistics.h"
#include "vx_targetInfo.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <limits>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

#include <lcms2.h>
#include <cerrno>

#include <memory>
#include <vector>

namespace {

// Expert settings whose values the test sets.
class RunSettings : public vx_jobExpertSettings
{
public:
    QString illuminantICC() const override { return illuminantText; }
    int illuminantICCVal() const override { return illuminantValue; }
    bool connectionSpaceXYZ() const override { return xyz; }
    int profileTypeICCVal() const override { return iccType; }
    int profileTypeC1Val() const override { return 21; }
    int profileTypeCameraVal() const override { return 22; }
    int profileOptimizationVal() const override { return 4; }
    int illuminantCameraVal() const override { return cameraIlluminant; }
    int observerVal() const override { return 1; }
    int grayWeightVal() const override { return 2; }
    double exposureOffsetVal() const override { return 0.25; }

    QString illuminantText;
    int illuminantValue = int(csContext::D50);
    bool xyz = false;
    int iccType = 1;
    int cameraIlluminant = 1;  // 1: D65 + Std. Illuminant A, 0: one light
};

// What the job's preparation was given.
struct PrepareCall
{
    bool xyz = false;
    int optimization = -1;
    csContext::Illuminant illuminant = csContext::D50;
    QString illuminantFile;
    EXPERT_SETTINGS expert;
    bool captureOne = false;
    const qmrk_BezierLut* gammaLut = nullptr;
    const qmrk_Spline1* gammaCurve = nullptr;
    double gamma = 0.0;
    double value2 = -1.0;
    QMap<QString, int> rotations;
};

class RunJob : public ItemJob
{
public:
    explicit RunJob(const QString& name) : ItemJob(name)
    {
        setProfileName(QStringLiteral("Cam"));
        setProfileExtension(QStringLiteral("icc"));
    }
    int prepare(QString& name, bool xyz, int optimization, csContext::Illuminant illuminant,
                const QString& illuminantFile, EXPERT_SETTINGS* expert, bool filmMode, const qmrk_BezierLut* lut,
                const qmrk_Spline1* curve, double gamma, double value2, const QMap<QString, int>& rotations) override
    {
        EXPECT_TRUE(name.isEmpty()) << "the name starts empty";
        name = QStringLiteral("P.icc");
        calls.push_back({xyz, optimization, illuminant, illuminantFile, *expert, filmMode, lut, curve, gamma, value2,
                         rotations});
        return result;
    }
    QString profileBasePath() const override { return folder; }
    vx_jobExpertSettings* expertSettings() override { return &runSettings; }
    bool isRawImages() const override { return raw || ItemJob::isRawImages(); }
    QString chartImageFileName(int index) const override
    {
        return index >= 0 && index < shotNames.size() ? shotNames[index] : ItemJob::chartImageFileName(index);
    }

    QString folder = QStringLiteral("/Volumes/Profiles/");
    bool raw = false;  // the job's shots are raw shots
    QStringList shotNames;  // the files of the targets' shots, where the test names them
    int result = 0;
    std::vector<PrepareCall> calls;
    RunSettings runSettings;
};

class FakeManager : public vx_ProfilingThreadMgrIF
{
public:
    bool threadIsRunning() const override { return false; }
    void threadAbort() override { ++aborts; }
    DeltaE_Report lastRunReport() const override { return report; }
    int aborts = 0;
    DeltaE_Report report{};
};

class RunItem : public TestItem
{
public:
    using CppImageWidget::setProfilingManager;
    using CppImageWidget::setRecordReader;
    using CppImageWidget::setStatisticsReader;
};

// Runs what in German: the interface's translation installed and numbers written as German
// writes them, both as before afterwards. False when the translation cannot be loaded.
template <typename F>
bool inGerman(F what)
{
    QTranslator german;
    if (!german.load(QCoreApplication::applicationDirPath() + "/../share/vexa5/vexa_de.qm")) return false;
    QCoreApplication::installTranslator(&german);
    const QLocale locale = QLocale();
    QLocale::setDefault(QLocale(QLocale::German));
    what();
    QLocale::setDefault(locale);
    QCoreApplication::removeTranslator(&german);
    return true;
}

class Profiling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.list = &list;
        job = std::make_unique<RunJob>("J");
        list.jobs << job.get();
        item.setProfilingManager(&manager);
        item.setJobByName("J");
        ASSERT_NE(item.overlay(), nullptr);
    }
    // One run; the arguments its preparation was given.
    PrepareCall run()
    {
        job->calls.clear();
        item.startProfiling();
        EXPECT_EQ(job->calls.size(), 1u);
        return job->calls.empty() ? PrepareCall() : job->calls.front();
    }
    // A second target, so that with the dual camera illuminant the job has a shot under D65 and
    // one under Standard Illuminant A; the item reads shots[0] for the first target and shots[1]
    // for the second, as it selected last.
    void addSecondTarget(vx_Statistics (&shots)[2])
    {
        auto* second = new vx_targetInfo;
        second->mName = "T";
        second->mRows = 4;
        second->mColumns = 6;
        job->mTargets.mTargetInfos.append(second);
        item.setStatisticsReader([this, &shots](const vx_Statistics** stats, bool*, bool*) {
            *stats = &shots[!host.selectedTargets.isEmpty() && host.selectedTargets.last() > 0 ? 1 : 0];
        });
    }

    FakeHost host;
    FakeJobList list;
    FakeManager manager;
    std::unique_ptr<RunJob> job;
    RunItem item;
};

// A grey ICC profile written by LittleCMS.
QString writeGreyProfile(const QString& path)
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    const bool ok = cmsSaveProfileToFile(p, path.toLocal8Bit().constData());
    cmsCloseProfile(p);
    cmsFreeToneCurve(gamma);
    return ok ? path : QString();
}

} // namespace

// --- the inputs of the run ---

TEST_F(Profiling, ExpertRecordCaptureOneFlagAndGammaFollowTheShotsAndTheChart)
{
    struct Case
    {
        const char* what;
        bool raw, c1Profile, c1Shots, chartTxt, chartIcc;
        int method;
        bool captureOne;
        double gamma;
    };
    const Case cases[] = {
        {"raw shots, DNG camera profile", true, false, false, false, false, 22, false, 1.0},
        {"raw shots, Capture One profile, photographed chart", true, true, false, false, false, 21, true, 1.8},
        {"raw shots, Capture One profile, text chart", true, true, false, true, false, 21, false, 1.0},
        {"raw shots, Capture One profile, ICC chart", true, true, false, false, true, 21, false, 1.0},
        {"Capture One TIFFs", false, false, true, false, false, 21, true, 1.0},
        {"ICC shots", false, false, false, false, false, 1, false, 1.0},
    };
    item.addShot("/shots/a.tif");
    item.setAction("rotateCW");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        job->rawShots = c.raw;
        job->c1Profile = c.c1Profile;
        job->c1Shots = c.c1Shots;
        job->chartTxt = c.chartTxt;
        job->chartIcc = c.chartIcc;
        const PrepareCall call = run();
        EXPECT_EQ(call.expert.illuminant, 1);
        EXPECT_EQ(call.expert.observer, 1);
        EXPECT_EQ(call.expert.method, c.method);
        EXPECT_EQ(call.expert.gray_weight, 2);
        EXPECT_EQ(call.expert.reserved, 0);
        EXPECT_FLOAT_EQ(call.expert.exposure_offset, 0.25f);
        EXPECT_FALSE(call.expert.neutral_linearization);
        EXPECT_EQ(call.captureOne, c.captureOne);
        EXPECT_DOUBLE_EQ(call.gamma, c.gamma);
        EXPECT_DOUBLE_EQ(call.value2, 0.0);
        EXPECT_EQ(call.optimization, 4);
        EXPECT_EQ(call.illuminant, csContext::D50);
        EXPECT_EQ(call.gammaLut, job->gammaLut());
        EXPECT_EQ(call.gammaCurve, job->gammaCurve());
        EXPECT_EQ(call.rotations.value("/shots/a.tif", -1), 90);
    }
}

TEST_F(Profiling, CustomIlluminantIsTheFirstFileOfThatBaseName)
{
    const QString folder = vx_Application::illuminantsDirPath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_FALSE(vxWriteFile(folder + "/Studio LED.cgats.txt", "CGATS.17\n").isEmpty());
    ASSERT_FALSE(vxWriteFile(folder + "/Other.txt", "CGATS.17\n").isEmpty());
    job->runSettings.illuminantValue = int(csContext::Custom);

    job->runSettings.illuminantText = "Studio LED";
    PrepareCall call = run();
    EXPECT_EQ(call.illuminantFile, QFileInfo(folder + "/Studio LED.cgats.txt").absoluteFilePath());
    EXPECT_EQ(call.illuminant, csContext::Custom);

    for (const char* text : {"", "studio led", "Studio", "Studio LED.cgats"}) {
        job->runSettings.illuminantText = text;
        EXPECT_TRUE(run().illuminantFile.isEmpty()) << text;
    }
    EXPECT_TRUE(CppImageWidget::customIlluminantFile("Studio LED", folder + "/missing").isEmpty());
    EXPECT_TRUE(CppImageWidget::customIlluminantFile("", folder).isEmpty());
}

TEST_F(Profiling, ConnectionSpaceXYZExceptForScannerProfilesOfShotsThatAreNotRaw)
{
    struct Case
    {
        bool xyzSetting, raw;
        int iccType;
        bool expected;
    };
    for (const Case& c : {Case{true, false, 3, false}, Case{true, true, 3, true}, Case{true, false, 1, true},
                          Case{false, true, 1, false}, Case{false, false, 3, false}}) {
        job->runSettings.xyz = c.xyzSetting;
        job->rawShots = c.raw;
        job->runSettings.iccType = c.iccType;
        EXPECT_EQ(run().xyz, c.expected) << c.xyzSetting << c.raw << c.iccType;
    }
}

// --- the results of the preparation ---

TEST_F(Profiling, EveryPreparationResultSetsProgressZeroAndFailuresAlert)
{
    job->runSettings.illuminantText = "Candle";
    job->runSettings.illuminantValue = int(csContext::Custom);
    const std::pair<int, QString> cases[] = {
        {0, QString()},
        {1, "Failed to write intermediate files|Failed to write files for profile 'P.icc'."},
        {2, "Bad pixel data|Bad pixel data for profile 'P.icc', did you position the grid correctly?"},
        {3, "Empty target|Target contains no samples for profile 'P.icc'."},
        {4, "Cannot find destination directory|No directory '/Volumes/Profiles/' found."},
        {5, "Profiling already running|A profile is being made already. Wait until it is done, or cancel it, and "
            "start again."},
        {6, "Invalid profile name|The profile name 'Cam' cannot be used as a file name."},
        {8, "Illuminant not found|The reference data are spectra, to be seen under the illuminant 'Candle', but the "
            "folder '" + QDir::toNativeSeparators(vx_Application::illuminantsDirPath()) +
                "' holds no readable illuminant file of that name. No profile was written. Put the illuminant's file "
                "there, or choose another illuminant for the reference data."},
        {10, QString()},
    };
    for (const auto& [result, alert] : cases) {
        host.alerts.clear();
        host.progress.clear();
        job->result = result;
        run();
        EXPECT_EQ(host.progress, QList<double>{0.0}) << result;
        EXPECT_EQ(host.alerts, alert.isEmpty() ? QStringList() : QStringList{alert}) << result;
    }
    EXPECT_TRUE(host.warnings.isEmpty());
    EXPECT_TRUE(host.informations.isEmpty());
}

// Reference data that did not load are named, with why and their target, not taken for files the
// run could not write.
TEST_F(Profiling, UnusableReferenceDataAreNamed)
{
    ASSERT_FALSE(job->mTargets.mTargetInfos.isEmpty());
    vx_targetInfo* info = job->mTargets.mTargetInfos.first();
    info->mName = "ColorChecker";
    info->mReferenceData = "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA\n1 2\n";
    job->selectTarget(0);
    ASSERT_NE(job->vx_Job::loadTarget(false), 0);
    job->result = 7;
    run();
    ASSERT_EQ(host.alerts.size(), 1);
    EXPECT_TRUE(host.alerts[0].startsWith("Reference data not usable|The reference data the job holds for the target "
                                          "'ColorChecker' cannot be used: they cannot be read as CGATS text"))
        << host.alerts[0].toStdString();
    EXPECT_FALSE(host.alerts[0].contains("intermediate")) << host.alerts[0].toStdString();

    // one in a file is named by its path
    const QString file = QString::fromStdString(vxWriteSandboxFile("broken reference.txt", "CGATS.17\nORIGINATOR \"x\"\n"));
    info->mReferenceData.clear();
    info->mReferenceFilePath = file;
    ASSERT_NE(job->vx_Job::loadTarget(false), 0);
    host.alerts.clear();
    run();
    ASSERT_EQ(host.alerts.size(), 1);
    EXPECT_TRUE(host.alerts[0].startsWith("Reference data not usable|The reference data '" + file
                                          + "' of the target 'ColorChecker' cannot be used: they are not measurement data"))
        << host.alerts[0].toStdString();
}

// A value of the job's own reference data that is no number, and one missing, are named by the
// data the job holds (not by the intact template file of that name), with the data set, its id
// and the column, in English and in German.
TEST_F(Profiling, BadValuesOfTheJobsReferenceAreNamedWithTheirSet)
{
    const QString targets = vx_Application::shippedTemplatesDirPath() + "/Targets";
    vx_targetInfo* info = job->mTargets.mTargetInfos.first();
    ASSERT_TRUE(info->readFromXML(targets + "/Sample 4x6.xml"));
    info->mName = "ColorChecker";
    info->mReferenceFilePath = targets + "/Sample 4x6 D50.txt";
    const QString intact = info->readRefData();
    ASSERT_TRUE(intact.contains("5 A5 54.94 9.61 -24.79"));
    const struct
    {
        const char* from;
        const char* to;
        const char* english;
        const char* german;
    } cases[] = {
        {"5 A5 54.94 9.61 -24.79", "5 A5 abc 9.61 -24.79",
         "the data set 5 ('A5') holds 'abc' for LAB_L, which is no number a colour can have",
         "der Datensatz 5 („A5“) enthält „abc“ für LAB_L, keine Zahl, die eine Farbe haben kann"},
        {"5 A5 54.94 9.61 -24.79", "5 A5 9.61 -24.79", "the data set 5 ('A5') holds 4 values where NUMBER_OF_FIELDS names 5",
         "der Datensatz 5 („A5“) enthält 4 Werte, wo NUMBER_OF_FIELDS 5 nennt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        ASSERT_TRUE(intact.contains(c.from));
        info->mReferenceData = QString(intact).replace(c.from, c.to);
        job->selectTarget(0);
        ASSERT_NE(job->vx_Job::loadTarget(false), 0);
        job->result = 7;
        host.alerts.clear();
        run();
        ASSERT_TRUE(inGerman([this] { run(); }));
        ASSERT_EQ(host.alerts.size(), 2);
        EXPECT_EQ(host.alerts[0], QString("Reference data not usable|The reference data the job holds for the target "
                                          "'ColorChecker' cannot be used: %1. Choose the chart's own reference file "
                                          "for the target in the job's settings.")
                                      .arg(c.english));
        EXPECT_TRUE(host.alerts[1].contains(QString::fromUtf8(c.german))) << host.alerts[1].toStdString();
        EXPECT_FALSE(host.alerts[1].contains("illegal")) << host.alerts[1].toStdString();
    }
}

// A custom illuminant whose file holds no light is refused before the run, named with its file.
TEST_F(Profiling, AnIlluminantOfNoLightIsNamed)
{
    job->runSettings.illuminantText = "Dark";
    job->result = 9;
    run();
    ASSERT_TRUE(inGerman([this] { run(); }));
    ASSERT_EQ(host.alerts.size(), 2);
    EXPECT_TRUE(host.alerts[0].startsWith("Illuminant holds no light|The reference data are spectra, to be seen under "
                                          "the illuminant 'Dark', but its file"))
        << host.alerts[0].toStdString();
    EXPECT_TRUE(host.alerts[0].contains("holds no light: none of its values is above 0. No profile was written."));
    EXPECT_TRUE(host.alerts[1].startsWith("Lichtart ohne Licht|")) << host.alerts[1].toStdString();
}

TEST_F(Profiling, RefusedStartsAlertInGerman)
{
    ASSERT_TRUE(inGerman([this] {
        job->result = 5;
        run();
        job->result = 6;
        run();
    }));
    EXPECT_EQ(host.alerts,
              QStringList({"Profilierung läuft bereits|Es wird bereits ein Profil erstellt. Warten Sie, bis es fertig ist, "
                           "oder brechen Sie es ab, und starten Sie dann erneut.",
                           "Ungültiger Profilname|Der Profilname „Cam“ kann nicht als Dateiname verwendet werden."}));
}

// A profile name too long for a file name says so, with the limit; the reasons of a failed save
// come in the language of the interface.
TEST_F(Profiling, ATooLongProfileNameAndSaveReasonsInWords)
{
    const QString name(252, QLatin1Char('n'));
    job->setProfileName(name);
    job->result = 6;
    run();
    EXPECT_EQ(host.alerts, QStringList{"Invalid profile name|The profile name '" + name
                                       + "' is too long: a file name can hold at most 255 bytes, with its extension."});
    QString full, readOnly;
    ASSERT_TRUE(inGerman([&] {
        full = vx_platform::saveFailureText(ENOSPC);
        readOnly = vx_platform::saveFailureText(vx_platform::kSaveFileReadOnly);
    }));
    EXPECT_EQ(full, QString::fromUtf8("der Datenträger ist voll"));
    EXPECT_EQ(readOnly, QString::fromUtf8("die Datei ist schreibgeschützt"));
}

TEST_F(Profiling, OnlyAStartedRunClearsTheStatistics)
{
    vx_Statistics stats;
    stats.add(1.5, 1);
    item.setStatisticsReader([&](const vx_Statistics** s, bool* passed, bool* active) {
        *s = &stats;
        *passed = true;
        *active = false;
    });
    item.setImageProfile(QString());
    ASSERT_FALSE(item.statisticsSlots().isEmpty());
    job->result = 1;
    run();
    EXPECT_FALSE(item.statisticsSlots().isEmpty()) << "a refused run keeps the statistics";
    job->result = 0;
    run();
    EXPECT_TRUE(item.statisticsSlots().isEmpty());
}

// A profile the run would write that exists already is replaced only with the user's consent
// for that very file, used up by the run; without it nothing is prepared and the user is told.
TEST_F(Profiling, AnExistingProfileIsReplacedOnlyWithConsentForIt)
{
    job->folder = QString::fromStdString(vxTestSandbox()) + "/profiles/";
    QDir().mkpath(job->folder);
    ASSERT_FALSE(vxWriteFile(job->folder + "Cam.icc", "earlier").isEmpty());
    const QString refused = "Profile exists|The profile 'Cam.icc' exists already and was not replaced. Start profiling "
                            "again to be asked whether to replace it, or give the profile another name.";
    for (const QString& consent : {QString(), job->folder + "Other.icc"}) {
        host.consent = consent;
        job->calls.clear();
        item.startProfiling();
        EXPECT_TRUE(job->calls.empty()) << consent.toStdString();
        EXPECT_EQ(host.warnings.takeFirst(), refused);
        EXPECT_TRUE(host.progress.isEmpty());
    }
    host.consent = job->folder + "Cam.icc";
    run();
    EXPECT_TRUE(host.warnings.isEmpty());
    // used up: the next start asks again
    job->calls.clear();
    item.startProfiling();
    EXPECT_TRUE(job->calls.empty());
    EXPECT_EQ(host.warnings, QStringList{refused});
}

TEST_F(Profiling, WithoutABoundJobNothingStarts)
{
    RunItem unbound;
    unbound.setProfilingManager(&manager);
    unbound.startProfiling();
    EXPECT_TRUE(host.progress.isEmpty());
    EXPECT_TRUE(host.alerts.isEmpty());
    EXPECT_TRUE(job->calls.empty());
}

// --- the manager's signals ---

TEST_F(Profiling, ProgressIsANumberOfPercentWithSixSignificantDigits)
{
    for (double f : {0.0, 0.5, 1.0 / 3.0, 0.456, 1.0})
        emit manager.signalProfileCreationProgress(f);
    EXPECT_EQ(host.progress, QList<double>({0.0, 50.0, 33.3333, 45.6, 100.0}));
}

TEST_F(Profiling, DoneShowsAndRecordsTheProfileAndEmptiesTheShots)
{
    item.addShot("/shots/a.tif");
    emit manager.signalProfileCreationDone("My Camera.icc");
    EXPECT_EQ(host.createdProfiles, QStringList{"/Volumes/Profiles/My Camera.icc"});
    EXPECT_EQ(host.compareLists, QList<bool>{false}) << "a profile that does not open is not grey";
    EXPECT_EQ(host.informations,
              QStringList{"Successfully completed|The profile 'My Camera.icc' was written to the folder '/Volumes/Profiles'."});
    EXPECT_EQ(host.successes, QList<bool>{true});
    EXPECT_TRUE(item.shots().isEmpty());

    emit manager.signalProfileCreationDone("/x/y.icc");
    EXPECT_EQ(host.createdProfiles.last(), "/x/y.icc");

    const QString grey = writeGreyProfile(QString::fromStdString(vxTestSandbox()) + "/grey.icc");
    ASSERT_FALSE(grey.isEmpty());
    emit manager.signalProfileCreationDone(grey);
    EXPECT_EQ(host.createdProfiles.last(), grey);
    EXPECT_EQ(host.compareLists, QList<bool>({false, false, true}));
    EXPECT_TRUE(host.alerts.isEmpty());
}

// The quality view opens at the median after every run: a second run after a shot with its own
// profile (which has the slider mark every patch) as well.
TEST_F(Profiling, TheSliderStandsAtTheMedianAfterEveryRun)
{
    for (double before : {0.5, 1.0, 0.2}) {
        item.setProperty("qaSliderValue", before);
        emit manager.signalProfileCreationDone("/x/Cam.icc");
        EXPECT_DOUBLE_EQ(item.property("qaSliderValue").toDouble(), 0.5) << "slider at " << before << " before the run";
    }
}

// A profile written far from its chart's reference, or grey where the job asked for colour, is
// still written and recorded, but the result says so instead of calling it a success: only a figure
// within the view's limit, where its mark is green, is a success; beyond it the profile is of limited
// use up to the unusable line, which lies far below a grid beside the chart (~24).
TEST_F(Profiling, AProfileFarFromItsChartOrGreyInsteadOfColourIsNoSuccess)
{
    const QString grey = writeGreyProfile(QString::fromStdString(vxTestSandbox()) + "/grey.icc");
    ASSERT_FALSE(grey.isEmpty());
    const QString colour = "/x/Cam.icc";
    const QString written = "The profile 'Cam.icc' was written to the folder '/x'.";
    const QString far = "A mean \u0394E 2000 of %1 from the chart's reference, where a usable profile stays below "
                        "10: the grid may not lie on the chart, or the reference data may not belong to it. ";
    const QString greyNote = "The shot holds grey values only, so a grey profile was written, not a colour profile. ";
    // Beyond the view's limit (where its mark turns red) and up to the unusable line: of limited use.
    const QString limited = "Profile of limited use|A mean \u0394E 2000 of %1, where a good profile stays within 3.0. ";
    using Mark = vx_ChartItemHostIF::ResultMark;
    struct Case
    {
        const char* what;
        float mean;
        bool greyProfile;
        int profileType;
        QString result;
        Mark mark;
    };
    const Case cases[] = {
        {"a real shot's fit", 2.9f, false, 1, "Successfully completed|" + written, Mark::Success},
        {"at the view's limit", 3.0f, false, 1, "Successfully completed|" + written, Mark::Success},
        {"just beyond the view's limit", 3.1f, false, 1, limited.arg("3.1") + written, Mark::Warning},
        {"at the unusable line", 10.0f, false, 1, limited.arg("10.0") + written, Mark::Warning},
        {"a grid on clouds", 24.5f, false, 1, "Profile unusable|" + far.arg("24.5") + written, Mark::Failure},
        {"grey shot, colour type", 1.0f, true, 0, "Grey profile written|" + greyNote + "The profile 'grey.icc' was "
                                                  "written to the folder '" + QFileInfo(grey).absolutePath() + "'.",
         Mark::Warning},
        {"grey shot, grey type", 1.0f, true, 10, "Successfully completed|The profile 'grey.icc' was written to the "
                                                 "folder '" + QFileInfo(grey).absolutePath() + "'.", Mark::Success},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        host.informations.clear();
        host.successes.clear();
        host.marks.clear();
        manager.report = DeltaE_Report{};
        manager.report.mean = k.mean;
        job->runSettings.iccType = k.profileType;
        emit manager.signalProfileCreationDone(k.greyProfile ? grey : colour);
        EXPECT_EQ(host.createdProfiles.last(), k.greyProfile ? grey : colour) << "the profile is recorded";
        EXPECT_EQ(host.informations, QStringList{k.result});
        EXPECT_EQ(host.successes, QList<bool>{k.mark == Mark::Success});
        // A grey profile where colour was asked for is of use: the warning mark, not the failure's.
        EXPECT_EQ(host.marks, QList<Mark>{k.mark});
    }
}

TEST_F(Profiling, AnUnusableProfileIsToldInGerman)
{
    manager.report.mean = 24.5f;
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.icc"); }));
    ASSERT_EQ(host.informations.size(), 1);
    EXPECT_TRUE(host.informations[0].startsWith("Profil unbrauchbar|")) << host.informations[0].toStdString();
    EXPECT_TRUE(host.informations[0].contains("24,5")) << host.informations[0].toStdString();
    EXPECT_TRUE(host.informations[0].endsWith("„Cam.icc“ wurde in den Ordner „/x“ geschrieben."))
        << host.informations[0].toStdString();
}

// A shot clipped past measuring (every patch but the black at the raw white level): the result
// says in words that the chart cannot be measured, in English and in German, never a mean of the
// largest float, and no success.
TEST_F(Profiling, AChartClippedPastMeasuringIsToldInWords)
{
    job->raw = true;
    manager.report.mean = manager.report.max = std::numeric_limits<float>::max();
    manager.report.overexposed = true;
    emit manager.signalProfileCreationDone("/x/Cam.icc");
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.icc"); }));
    ASSERT_EQ(host.informations.size(), 2);
    EXPECT_EQ(host.informations[0].toStdString(),
              "Profile unusable|The chart cannot be measured: the shot is overexposed. Too few of the chart's "
              "patches, or none of its greys, stay below the raw white level. No figure tells how the profile "
              "renders the chart. Shoot the chart again with less exposure. The profile 'Cam.icc' was written to "
              "the folder '/x'.");
    EXPECT_TRUE(host.informations[1].startsWith("Profil unbrauchbar|Das Target kann nicht gemessen werden: Die "
                                                "Aufnahme ist überbelichtet."))
        << host.informations[1].toStdString();
    for (const QString& text : host.informations) EXPECT_FALSE(text.contains("34028")) << text.toStdString();
    EXPECT_EQ(host.successes, (QList<bool>{false, false}));
}

// A run refused for a shot past measuring that is no raw shot (an ICC job from a TIFF): the reason
// names the top of the image's scale, where such a shot clips, not a raw white level; in German too.
TEST_F(Profiling, ARefusedShotThatIsNoRawShotIsToldAtTheTopOfItsScale)
{
    manager.report = DeltaE_Report{};
    manager.report.overexposed = true;
    emit manager.signalProfileCreationError(kScanPowOverexposed);
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationError(kScanPowOverexposed); }));
    ASSERT_EQ(host.alerts.size(), 2);
    EXPECT_EQ(host.alerts[0].toStdString(),
              "No profile written|The chart cannot be measured: the shot is overexposed. Too few of the chart's "
              "patches, or none of its greys, stay below the top of the image's scale. No profile was written. "
              "Shoot the chart again with less exposure.");
    EXPECT_EQ(host.alerts[1].toStdString(),
              "Kein Profil geschrieben|Das Target kann nicht gemessen werden: Die Aufnahme ist überbelichtet. Zu "
              "wenige Felder des Targets, oder keines seiner grauen Felder, bleiben unter dem oberen Ende der Skala "
              "des Bildes. Es wurde kein Profil geschrieben. Nehmen Sie das Target knapper belichtet noch einmal auf.");
}

// A camera profile's run refused because a shot cannot be measured: the result says in words which
// shot (the only one, one of a dual-light job's, or both), that no profile was written and why, in
// English and in German; it is an error, never a success, and no quality view follows.
TEST_F(Profiling, ARunRefusedForAShotPastMeasuringNamesTheShot)
{
    const struct
    {
        bool first, second, dual;
        const char* english;
        const char* german;
    } cases[] = {
        {true, false, false, "The chart cannot be measured: the shot is overexposed. ",
         "Das Target kann nicht gemessen werden: Die Aufnahme ist überbelichtet. "},
        {true, false, true, "The chart cannot be measured in the shot under D65: it is overexposed. ",
         "Das Target kann in der Aufnahme unter D65 nicht gemessen werden: Sie ist überbelichtet. "},
        {false, true, true, "The chart cannot be measured in the shot under Std. Illuminant A: it is overexposed. ",
         "Das Target kann in der Aufnahme unter Std. Illuminant A nicht gemessen werden: Sie ist überbelichtet. "},
        {true, true, true, "The chart cannot be measured in either shot: both are overexposed. ",
         "Das Target kann in keiner der Aufnahmen gemessen werden: Beide sind überbelichtet. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        host.alerts.clear();
        manager.report = DeltaE_Report{};
        manager.report.overexposed = c.first;
        manager.report.second_overexposed = c.second;
        manager.report.dual_light = c.dual;
        emit manager.signalProfileCreationError(kScanPowOverexposed);
        ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationError(kScanPowOverexposed); }));
        ASSERT_EQ(host.alerts.size(), 2);
        EXPECT_TRUE(host.alerts[0].startsWith(QStringLiteral("No profile written|") + c.english))
            << host.alerts[0].toStdString();
        EXPECT_TRUE(host.alerts[0].contains("No profile was written.")) << host.alerts[0].toStdString();
        EXPECT_TRUE(host.alerts[1].startsWith(QStringLiteral("Kein Profil geschrieben|") + QString::fromUtf8(c.german)))
            << host.alerts[1].toStdString();
        EXPECT_TRUE(host.alerts[1].contains("Es wurde kein Profil geschrieben.")) << host.alerts[1].toStdString();
        EXPECT_TRUE(host.informations.isEmpty()) << "no result that leads to a quality view";
    }
}

// A fit that could not render the shot at all marks its mean with the largest float: where the
// shot is not taken as overexposed, the result still says in words that there is no figure.
TEST_F(Profiling, AShotTheFitCannotRenderIsToldInWords)
{
    manager.report.mean = manager.report.max = std::numeric_limits<float>::max();
    emit manager.signalProfileCreationDone("/x/Cam.icc");
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.icc"); }));
    ASSERT_EQ(host.informations.size(), 2);
    EXPECT_TRUE(host.informations[0].startsWith("Profile unusable|The chart gives no figure of the profile: "))
        << host.informations[0].toStdString();
    EXPECT_TRUE(host.informations[1].startsWith("Profil unbrauchbar|Das Target ergibt keinen Wert für das Profil: "))
        << host.informations[1].toStdString();
    for (const QString& text : host.informations) EXPECT_FALSE(text.contains("34028")) << text.toStdString();
    EXPECT_EQ(host.successes, (QList<bool>{false, false}));
}

// The result's figure is the one the quality view and the report show, the mean of the patches
// measured through the profile as written; the computation's own mean is of the model it fitted
// and lies far from it for a grid off the chart. Whether the profile is of use follows the same
// figure, so that the message and the quality view never disagree.
TEST_F(Profiling, TheResultSaysTheMeanTheQualityViewShows)
{
    const struct
    {
        double shotMean;
        float fitMean;
        const char* title;
    } cases[] = {{39.8, 24.5f, "Profile unusable"}, {12.0, 3.0f, "Profile unusable"}, {2.0, 24.5f, "Successfully completed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shotMean);
        vx_Statistics shot;
        for (double d : {c.shotMean - 1.0, c.shotMean, c.shotMean + 1.0}) shot.add(d, 1);
        item.setStatisticsReader([&shot](const vx_Statistics** stats, bool*, bool*) { *stats = &shot; });
        manager.report = DeltaE_Report{};
        manager.report.mean = c.fitMean;
        host.informations.clear();
        emit manager.signalProfileCreationDone("/x/Cam.icc");
        ASSERT_EQ(host.informations.size(), 1);
        EXPECT_TRUE(host.informations[0].startsWith(QString(c.title) + "|")) << host.informations[0].toStdString();
        const QString shown = QString::number(c.shotMean, 'f', 1);
        EXPECT_TRUE(item.property("deltaEStatistics").toString().contains(" / " + shown + " / "));
        if (c.shotMean > 10.0) {
            EXPECT_TRUE(host.informations[0].contains(" of " + shown + " from the chart's reference"))
                << host.informations[0].toStdString();
        }
    }
}

// A shot with clipped patches is judged on the figure of the patches that are not clipped, which
// the result tells: a success only within the view's limit (the dot's), beyond it a profile of
// limited use (the warning mark), and past the unusable line no use, the clipping told as what to
// mend, never the grid. Where the mean over all patches lies past the unusable line, the clipped
// patches are said to raise the figure, and the shot to be the thing to mend, only of a success.
TEST_F(Profiling, AShotWithClippedPatchesIsJudgedOnTheFigureOfThoseNotClipped)
{
    const double limit = vx_Settings::instance()->overallDeltaEThreshold();
    ASSERT_EQ(limit, 3.0);
    const QString clears = "the clipped patches raise the figure, not the profile";
    const QString unclipped = "A mean \u0394E 2000 of %1 over the patches that are not clipped";
    const QString clippedText = "7 of the chart's patches are clipped in the shot";
    using Mark = vx_ChartItemHostIF::ResultMark;
    const struct
    {
        double unclipped, all;
        const char* title;
        Mark mark;
        QString words;  // the figure's sentence
    } cases[] = {
        {1.2, 13.5, "Successfully completed", Mark::Success,
         unclipped.arg("1.2") + ", and of 13.5 over all patches: " + clears},
        {8.7, 13.5, "Profile of limited use", Mark::Warning, unclipped.arg("8.7") + ", and of 13.5 over all patches. "},
        {2.9, 4.0, "Successfully completed", Mark::Success, unclipped.arg("2.9") + ". "},
        {3.1, 4.0, "Profile of limited use", Mark::Warning,
         unclipped.arg("3.1") + ", where a good profile stays within 3.0. "},
        {9.0, 9.5, "Profile of limited use", Mark::Warning,
         unclipped.arg("9.0") + ", where a good profile stays within 3.0. "},
        {12.3, 13.5, "Profile unusable", Mark::Failure,
         "A mean \u0394E 2000 of 12.3 from the chart's reference over the patches that are not clipped, where a "
         "usable profile stays below 10. "},
    };
    vx_Statistics shot;
    item.setStatisticsReader([&shot](const vx_Statistics** stats, bool*, bool*) { *stats = &shot; });
    vx_ReportRecord record;
    record.clippedPatches = 7;
    record.deltaEUnclipped.count = 17;
    item.setRecordReader([&record] { return &record; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unclipped);
        shot = vx_Statistics();
        for (double d : {c.all - 1.0, c.all, c.all + 1.0}) shot.add(d, 1);
        record.deltaEUnclipped.average = c.unclipped;
        // The record's patches: the 17 not clipped at that figure, the 7 clipped further off.
        record.patches.clear();
        for (int j = 0; j < 24; ++j) {
            vx_ReportPatch patch;
            patch.clipped = j >= 17;
            patch.deltaE = patch.clipped ? 25.0 : c.unclipped;
            record.patches.append(patch);
        }
        manager.report = DeltaE_Report{};
        manager.report.mean = 2.0f;
        host.informations.clear();
        host.marks.clear();
        emit manager.signalProfileCreationDone("/x/Cam.icc");
        ASSERT_EQ(host.informations.size(), 1);
        const QString& result = host.informations[0];
        std::printf("%.1f over the unclipped, %.1f over all: %s\n", c.unclipped, c.all, qPrintable(result));
        EXPECT_TRUE(result.startsWith(QString(c.title) + "|" + c.words)) << result.toStdString();
        EXPECT_EQ(host.marks, QList<Mark>{c.mark});
        EXPECT_EQ(result.contains(clears), c.mark == Mark::Success && c.all > 10.0) << result.toStdString();
        EXPECT_TRUE(result.contains(clippedText)) << result.toStdString();
        EXPECT_FALSE(result.contains("grid may not lie")) << result.toStdString();
    }
}

// The same in German: the figure of the patches not clipped, the title of a profile of limited use.
TEST_F(Profiling, AShotWithClippedPatchesIsJudgedInGerman)
{
    vx_Statistics shot;
    for (double d : {8.5, 9.5, 10.5}) shot.add(d, 1);
    item.setStatisticsReader([&shot](const vx_Statistics** stats, bool*, bool*) { *stats = &shot; });
    vx_ReportRecord record;
    record.clippedPatches = 3;
    record.deltaEUnclipped.count = 21;
    record.deltaEUnclipped.average = 9.0;
    for (int j = 0; j < 24; ++j) {
        vx_ReportPatch patch;
        patch.clipped = j >= 21;
        patch.deltaE = patch.clipped ? 25.0 : 9.0;
        record.patches.append(patch);
    }
    item.setRecordReader([&record] { return &record; });
    manager.report.mean = 2.0f;
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.icc"); }));
    ASSERT_EQ(host.informations.size(), 1);
    std::printf("%s\n", qPrintable(host.informations[0]));
    EXPECT_TRUE(host.informations[0].startsWith(QString::fromUtf8(
        "Profil nur bedingt brauchbar|Ein mittleres \u0394E 2000 von 9,0 über die nicht beschnittenen Felder, wo ein "
        "gutes Profil innerhalb von 3,0 bleibt.")))
        << host.informations[0].toStdString();
}

// A camera profile judged at the exposure that suits the chart best, not at the shot's own, says
// which beside its figure: in the result, the quality view's figure line and the report (its record
// and its text); in hundredths of a stop, none below half a hundredth, and not while the chart is
// shown through another profile.
TEST_F(Profiling, AFigureAtAnotherExposureSaysWhich)
{
    vx_Statistics shot;
    for (double d : {0.4, 0.6, 0.8}) shot.add(d, 1);
    item.setStatisticsReader([&shot](const vx_Statistics** stats, bool*, bool*) { *stats = &shot; });
    // The report's text of the record the chart item hands it, with a measured figure.
    auto reportAverage = [this]() {
        vx_ReportRecord record = item.reportRecord();
        record.deltaEAll.accumulate(0.59);
        record.deltaEAll.finalize();
        vx_Report report;
        report.setRecord(record);
        return report.lookupSymbol("AVERAGE_DELTAE_ALL", 0, nullptr);
    };
    const struct
    {
        float ev;
        const char* note;
    } cases[] = {{1.0f, "at +1.00 EV"}, {0.96f, "at +0.96 EV"}, {0.318f, "at +0.32 EV"}, {-0.5f, "at -0.50 EV"},
                 {0.04f, "at +0.04 EV"}, {0.004f, nullptr}, {0.0f, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ev);
        manager.report = DeltaE_Report{};
        manager.report.mean = 0.55f;
        manager.report.exposure_ev = c.ev;
        host.informations.clear();
        emit manager.signalProfileCreationDone("/x/Cam.dcp");
        ASSERT_EQ(host.informations.size(), 1);
        const QString result = host.informations[0], line = item.property("deltaEStatistics").toString();
        // The quality view's top bar shows it beside the figure.
        EXPECT_EQ(item.property("exposureNote").toString(), QString(c.note ? c.note : ""));
        if (c.note) {
            EXPECT_TRUE(result.contains(QString("A mean \u0394E 2000 of 0.6 ") + c.note + ": ")) << result.toStdString();
            EXPECT_TRUE(line.contains(QString("0.4 / 0.6 / 0.8 ") + c.note + "\n")) << line.toStdString();
            EXPECT_FLOAT_EQ(float(item.reportRecord().exposureEV), c.ev);
            EXPECT_EQ(reportAverage(), QString("0.59 ") + c.note);
        } else {
            EXPECT_FALSE(result.contains("EV")) << result.toStdString();
            EXPECT_FALSE(line.contains("EV")) << line.toStdString();
            EXPECT_EQ(item.reportRecord().exposureEV, 0.0);
            EXPECT_EQ(reportAverage(), "0.59");
        }
    }

    // The chart shown through another profile, and back through the run's.
    manager.report.exposure_ev = 1.0f;
    emit manager.signalProfileCreationDone("/x/Cam.dcp");
    item.setImageProfile("/x/Other.icc");
    EXPECT_FALSE(item.property("deltaEStatistics").toString().contains("EV"));
    EXPECT_TRUE(item.property("exposureNote").toString().isEmpty());
    EXPECT_EQ(item.reportRecord().exposureEV, 0.0);
    item.setImageProfile("/x/Cam.dcp");
    EXPECT_EQ(item.property("exposureNote").toString(), "at +1.00 EV");
    EXPECT_TRUE(item.property("deltaEStatistics").toString().contains("at +1.00 EV"));

    // In German, with the number as German writes it.
    host.informations.clear();
    QString line, average;
    ASSERT_TRUE(inGerman([&] {
        emit manager.signalProfileCreationDone("/x/Cam.dcp");
        line = item.property("deltaEStatistics").toString();
        average = reportAverage();
    }));
    ASSERT_EQ(host.informations.size(), 1);
    EXPECT_TRUE(host.informations[0].contains("von 0,6 bei +1,00 LW: ")) << host.informations[0].toStdString();
    EXPECT_TRUE(line.contains("0,8 bei +1,00 LW")) << line.toStdString();
    EXPECT_EQ(average, "0,59 bei +1,00 LW");
}

// A dual-light job's two shots (D65 and Standard Illuminant A), each judged at the exposure the
// user sets for it: the result tells each shot's figure with its own exposure and asks for each
// shot's exposure to be set, and the worse shot decides whether the profile is of use (either
// order); in German too.
TEST_F(Profiling, ADualJobsResultTellsEachShotAtItsOwnExposure)
{
    vx_Statistics shots[2];
    addSecondTarget(shots);
    const QString both = "A mean \u0394E 2000 of %1 at -0.49 EV under D65 and %2 at +0.32 EV under Std. Illuminant A";
    const struct
    {
        double d65, a;
        const char* title;
        QString words;
    } cases[] = {
        {0.6, 1.2, "Successfully completed", both.arg("0.6", "1.2") + ": set each shot's exposure in the raw converter"},
        {0.6, 14.0, "Profile unusable", both.arg("0.6", "14.0") + " from the chart's reference"},
        {14.0, 0.6, "Profile unusable", both.arg("14.0", "0.6") + " from the chart's reference"},
    };
    manager.report = DeltaE_Report{};
    manager.report.mean = 0.7f;
    manager.report.exposure_ev = -0.49f;
    manager.report.second_exposure_ev = 0.32f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        for (int i = 0; i < 2; ++i) {
            const double m = i == 0 ? c.d65 : c.a;
            shots[i] = vx_Statistics();
            for (double d : {0.5 * m, m, 1.5 * m}) shots[i].add(d, 1);
        }
        host.informations.clear();
        emit manager.signalProfileCreationDone("/x/Cam.dcp");
        ASSERT_EQ(host.informations.size(), 1);
        EXPECT_TRUE(host.informations[0].startsWith(QString(c.title) + "|" + c.words)) << host.informations[0].toStdString();
    }

    for (int i = 0; i < 2; ++i) {
        shots[i] = vx_Statistics();
        for (double d : {0.3 + 0.6 * i, 0.6 + 0.6 * i, 0.9 + 0.6 * i}) shots[i].add(d, 1);
    }
    host.informations.clear();
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.dcp"); }));
    ASSERT_EQ(host.informations.size(), 1);
    EXPECT_TRUE(host.informations[0].startsWith(QString::fromUtf8(
        "Erfolgreich abgeschlossen|Ein mittleres \u0394E 2000 von 0,6 bei -0,49 LW unter D65 und 1,2 bei +0,32 LW unter "
        "Std. Illuminant A: Stellen Sie die Belichtung jeder Aufnahme im Raw-Konverter ein")))
        << host.informations[0].toStdString();
}

// A profile written for a dual-light job one of whose shots (either) the run or the quality view
// finds clipped past measuring: the result names that shot, tells the other shot's figure at that
// shot's own exposure and gives the profile no good word; the quality view shows no figure beside
// the note of the shot past measuring, and the other's own figure and exposure, whichever is
// chosen first, never what the shot measured last left; in German too.
TEST_F(Profiling, ADualJobsResultNamesTheShotPastMeasuring)
{
    vx_Statistics shots[2];
    addSecondTarget(shots);
    job->raw = true;
    const char* const lights[2] = {"D65", "Std. Illuminant A"};
    const qmrk_ColorimetryIF::eIlluminant illuminants[2] = {qmrk_ColorimetryIF::eIlluminant_D65,
                                                            qmrk_ColorimetryIF::eIlluminant_A};
    const float exposures[2] = {-0.81f, -0.49f};
    for (const int past : {0, 1}) {
        const int ok = 1 - past;
        SCOPED_TRACE(std::string("past measuring under ") + lights[past]);
        shots[past] = vx_Statistics();
        shots[ok] = vx_Statistics();
        for (double d : {0.3, 0.6, 0.9}) shots[ok].add(d, 1);
        manager.report = DeltaE_Report{};
        manager.report.mean = 0.6f;
        manager.report.exposure_ev = past == 0 ? 0.0f : exposures[0];
        manager.report.second_exposure_ev = past == 1 ? 0.0f : exposures[1];
        manager.report.overexposed = past == 0;
        manager.report.second_overexposed = past == 1;
        host.informations.clear();
        host.successes.clear();
        emit manager.signalProfileCreationDone("/x/Cam.dcp");
        ASSERT_EQ(host.informations.size(), 1);
        EXPECT_EQ(host.informations[0].toStdString(),
                  QStringLiteral("Profile unusable|The chart cannot be measured in the shot under %1: it is overexposed. "
                                 "Too few of the chart's patches, or none of its greys, stay below the raw white level. "
                                 "No figure tells how the profile renders the chart. Shoot the chart again with less "
                                 "exposure. The shot under %2 gives a mean \u0394E 2000 of 0.6 at %3 EV. The profile "
                                 "'Cam.dcp' was written to the folder '/x'.")
                      .arg(lights[past], lights[ok], QString::number(double(exposures[ok]), 'f', 2))
                      .toStdString());
        EXPECT_EQ(host.successes, QList<bool>{false});
        // Each shot chosen in turn, the one past measuring first and again after the other.
        for (const int shown : {past, ok, past}) {
            SCOPED_TRACE(std::string("shown: the shot under ") + lights[shown]);
            item.selectShot(shown == 0 ? "d.tif" : "a.tif", illuminants[shown]);
            if (shown == past) {
                EXPECT_EQ(item.property("deltaEValue").toString(), "");
                EXPECT_EQ(item.property("exposureNote").toString(), "");
                EXPECT_EQ(item.property("deltaEStatistics").toString(), vx_Report::overexposedNote());
                EXPECT_FALSE(item.property("deltaEIsGood").toBool());
            } else {
                EXPECT_EQ(item.property("deltaEValue").toString(), "0.6");
                EXPECT_EQ(item.property("exposureNote").toString(), vx_Report::exposureNote(exposures[ok]));
                EXPECT_TRUE(item.property("deltaEStatistics").toString().contains(vx_Report::exposureNote(exposures[ok])));
            }
        }
    }

    host.informations.clear();
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.dcp"); }));
    ASSERT_EQ(host.informations.size(), 1);
    for (const char* words :
         {"Profil unbrauchbar|Das Target kann in der Aufnahme unter Std. Illuminant A nicht gemessen werden: Sie ist "
          "überbelichtet. ",
          " Die Aufnahme unter D65 ergibt ein mittleres \u0394E 2000 von 0,6 bei -0,81 LW. "})
        EXPECT_TRUE(host.informations[0].contains(QString::fromUtf8(words))) << words << "\n"
                                                                            << host.informations[0].toStdString();
}

// What the run read of a shot's light (glare, flare, fall-off, light too uneven for its exposure to
// be read; beside glare, which bends the rest, glare alone) is named with its shot wherever the
// figure lies beyond the view's limit: never a success with the success mark, and the grid and the
// reference are not blamed for it; within the limit, or read too faint to matter, nothing of it is
// said. The quality view's mark is red beyond the limit.
TEST_F(Profiling, AVerdictBeyondTheLimitNamesWhatSpoiledTheShot)
{
    using Mark = vx_ChartItemHostIF::ResultMark;
    const QString limited = "Profile of limited use|A mean \u0394E 2000 of %1, where a good profile stays within 3.0. ";
    const QString glare = "Glare lies over a few of the chart's patches in the shot, up to %1 % of the chart's white: "
                          "light of the lamps reflected by the chart. Light the chart at a steeper angle, or through "
                          "polarising filters, and shoot it again. ";
    const QString flare = "Flare of %1 % of the chart's white veils the chart in the shot: it lifts the dark patches as "
                          "no exposure does. Shade the lens, keep stray light off the chart, and shoot it again. ";
    const QString fallOff = "The light falls off in the shot to %1 % less at the chart's corners than at its middle. "
                            "Light the chart evenly, keep it in the middle of the frame, and shoot it again. ";
    const QString unread = "The light falls off too unevenly across the chart in the shot for the run to read it. "
                           "Light the chart evenly, and shoot it again. ";
    const QString written = "The profile 'Cam.icc' was written to the folder '/x'.";
    const struct
    {
        const char* what;
        double figure;
        float glare, flare, fallOff;
        bool unread;
        QString result;
        Mark mark;
    } cases[] = {
        {"a glare spot", 5.5, 0.35f, 0.0f, 0.0f, false, limited.arg("5.5") + glare.arg("35") + written, Mark::Warning},
        {"light too uneven to read", 6.0, 0.0f, 0.0f, 0.0f, true, limited.arg("6.0") + unread + written,
         Mark::Warning},
        // glare bends the read of the light across the chart: what else is read beside it is not told
        {"glare bending the rest of the read", 4.6, 0.32f, 0.05f, -0.28f, true,
         limited.arg("4.6") + glare.arg("32") + written, Mark::Warning},
        {"flare", 4.1, 0.0f, 0.04f, 0.0f, false, limited.arg("4.1") + flare.arg("4") + written, Mark::Warning},
        {"flare, unusable", 24.5, 0.0f, 0.05f, 0.0f, false,
         "Profile unusable|A mean \u0394E 2000 of 24.5 from the chart's reference, where a usable profile stays below "
         "10. " + flare.arg("5") + written, Mark::Failure},
        {"a lens's fall-off", 4.2, 0.0f, 0.0f, -0.25f, false, limited.arg("4.2") + fallOff.arg("25") + written,
         Mark::Warning},
        {"nothing read", 5.5, 0.0f, 0.0f, 0.0f, false, limited.arg("5.5") + written, Mark::Warning},
        {"read too faint to name", 5.5, 0.0f, 0.005f, -0.05f, false, limited.arg("5.5") + written, Mark::Warning},
        {"glare within the limit", 2.0, 0.35f, 0.0f, 0.0f, false, "Successfully completed|" + written, Mark::Success},
    };
    job->runSettings.cameraIlluminant = 0;
    vx_Statistics shot;
    item.setStatisticsReader([&shot](const vx_Statistics** stats, bool*, bool*) { *stats = &shot; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shot = vx_Statistics();
        for (double d : {c.figure - 1.0, c.figure, c.figure + 1.0}) shot.add(d, 1);
        manager.report = DeltaE_Report{};
        manager.report.mean = float(c.figure);
        manager.report.shot_glare[0] = c.glare;
        manager.report.shot_flare[0] = c.flare;
        manager.report.shot_falloff[0] = c.fallOff;
        manager.report.shot_light_unread[0] = c.unread;
        host.informations.clear();
        host.marks.clear();
        emit manager.signalProfileCreationDone("/x/Cam.icc");
        EXPECT_EQ(host.informations, QStringList{c.result});
        EXPECT_EQ(host.marks, QList<Mark>{c.mark});
        EXPECT_EQ(item.deltaEIsGood(), c.mark == Mark::Success);
        EXPECT_FALSE(item.deltaESpoiledByAnotherShot()) << "the only shot is the one to mend";
    }

    // In German.
    shot = vx_Statistics();
    for (double d : {4.5, 5.5, 6.5}) shot.add(d, 1);
    manager.report = DeltaE_Report{};
    manager.report.shot_glare[0] = 0.35f;
    host.informations.clear();
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.icc"); }));
    ASSERT_EQ(host.informations.size(), 1);
    EXPECT_TRUE(host.informations[0].startsWith(QString::fromUtf8(
        "Profil nur bedingt brauchbar|Ein mittleres \u0394E 2000 von 5,5, wo ein gutes Profil innerhalb von 3,0 bleibt. "
        "Über einigen Feldern des Targets liegt in der Aufnahme ein Glanzlicht von bis zu 35 % des Weiß des Targets")))
        << host.informations[0].toStdString();
}

// Two shots of one light, the second veiled by flare: the fit between them renders the clean shot
// beyond the view's limit and the flared one within it. The result names the flared shot and its
// flare, and the quality view's mark is red on the flared shot, not on the clean one, whose mark
// says another shot spoils it; in German too.
TEST_F(Profiling, TheShotThatSpoilsAProfileOfSeveralIsNamedAndMarked)
{
    vx_Statistics shots[2];
    addSecondTarget(shots);
    job->runSettings.cameraIlluminant = 0;
    job->shotNames = QStringList{"Clean.tif", "Flared.tif"};
    const double figures[2] = {3.74, 2.49};
    for (int i = 0; i < 2; ++i)
        for (double d : {figures[i] - 0.5, figures[i], figures[i] + 0.5}) shots[i].add(d, 1);
    manager.report = DeltaE_Report{};
    manager.report.mean = 3.1f;
    manager.report.shot_flare[1] = 0.04f;
    emit manager.signalProfileCreationDone("/x/Cam.icc");
    ASSERT_EQ(host.informations.size(), 1);
    const QString& result = host.informations[0];
    EXPECT_TRUE(result.startsWith("Profile of limited use|A mean \u0394E 2000 of 3.7 in 'Clean.tif' and 2.5 in "
                                  "'Flared.tif', where a good profile stays within 3.0. Flare of 4 % of the chart's "
                                  "white veils the chart in the shot 'Flared.tif': "))
        << result.toStdString();
    EXPECT_FALSE(result.contains("in the shot 'Clean.tif'")) << result.toStdString();
    EXPECT_EQ(host.marks, QList<vx_ChartItemHostIF::ResultMark>{vx_ChartItemHostIF::ResultMark::Warning});
    // Each shot chosen in the quality view, the clean one again last.
    for (const int slot : {0, 1, 0}) {
        SCOPED_TRACE(slot);
        item.selectShot(slot == 0 ? "c.tif" : "f.tif", qmrk_ColorimetryIF::eIlluminant_D50, slot);
        EXPECT_EQ(item.property("deltaEValue").toString(), vx_numberText(figures[slot], 1));
        EXPECT_FALSE(item.property("deltaEIsGood").toBool());
        EXPECT_EQ(item.property("deltaESpoiledByAnotherShot").toBool(), slot == 0);
    }
    // A later run whose result names nothing: each shot's mark follows its own figure again.
    manager.report.shot_flare[1] = 0.0f;
    item.selectShot("f.tif", qmrk_ColorimetryIF::eIlluminant_D50, 1);
    emit manager.signalProfileCreationDone("/x/Cam.icc");
    item.selectShot("f.tif", qmrk_ColorimetryIF::eIlluminant_D50, 1);
    EXPECT_TRUE(item.deltaEIsGood());
    item.selectShot("c.tif", qmrk_ColorimetryIF::eIlluminant_D50, 0);
    EXPECT_FALSE(item.deltaEIsGood());
    EXPECT_FALSE(item.deltaESpoiledByAnotherShot());

    manager.report.shot_flare[1] = 0.04f;
    host.informations.clear();
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.icc"); }));
    ASSERT_EQ(host.informations.size(), 1);
    EXPECT_TRUE(host.informations[0].contains(QString::fromUtf8(
        "Streulicht von 4 % des Weiß des Targets überzieht das Target in der Aufnahme „Flared.tif“: ")))
        << host.informations[0].toStdString();
}

// A dual-light camera profile whose own tone curve holds one exposure for both lights, the shot
// under A a stop darker than the one under D65: the result names that shot and how far apart they
// lie, and what mends it, never the grid or the reference; the mark is red on that shot. Apart by
// less than the tolerance of shots of one exposure, nothing of it is said; in German too.
TEST_F(Profiling, ADualLightPairAtOtherExposuresIsNamed)
{
    vx_Statistics shots[2];
    addSecondTarget(shots);
    job->raw = true;
    const double figures[2] = {4.0, 14.0};
    for (int i = 0; i < 2; ++i)
        for (double d : {figures[i] - 0.5, figures[i], figures[i] + 0.5}) shots[i].add(d, 1);
    const QString named = "Profile unusable|A mean \u0394E 2000 of 4.0 under D65 and 14.0 under Std. Illuminant A from "
                          "the chart's reference, where a usable profile stays below 10. The shot under Std. "
                          "Illuminant A is 1.00 EV darker than the one under D65: this profile's own tone curve holds "
                          "one exposure for both lights, so it renders no shot at another right. Shoot both lights at "
                          "one exposure, or choose Photography or Repro+, which leave the exposure to the raw "
                          "converter. ";
    for (const float apart : {-1.0f, -0.05f}) {
        SCOPED_TRACE(apart);
        manager.report = DeltaE_Report{};
        manager.report.mean = 9.0f;
        manager.report.dual_light = true;
        manager.report.shot_exposure_apart_ev[1] = apart;
        host.informations.clear();
        emit manager.signalProfileCreationDone("/x/Cam.dcp");
        ASSERT_EQ(host.informations.size(), 1);
        const QString& result = host.informations[0];
        EXPECT_EQ(result.startsWith(named), apart < -0.5f) << result.toStdString();
        EXPECT_EQ(result.contains("grid may not lie"), apart > -0.5f) << result.toStdString();
        item.selectShot("a.dng", qmrk_ColorimetryIF::eIlluminant_A);
        EXPECT_FALSE(item.deltaEIsGood());
        EXPECT_FALSE(item.deltaESpoiledByAnotherShot());
        item.selectShot("d.dng", qmrk_ColorimetryIF::eIlluminant_D65);
        EXPECT_EQ(item.deltaESpoiledByAnotherShot(), apart < -0.5f) << "the shot under A spoils the profile";
    }

    manager.report.shot_exposure_apart_ev[1] = 1.0f;
    host.informations.clear();
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.dcp"); }));
    ASSERT_EQ(host.informations.size(), 1);
    EXPECT_TRUE(host.informations[0].contains(QString::fromUtf8(
        "Die Aufnahme unter Std. Illuminant A ist 1,00 LW heller als die unter D65: Die eigene Tonwertkurve dieses "
        "Profils hält eine Belichtung für beide Lichter fest")))
        << host.informations[0].toStdString();
    EXPECT_FALSE(host.informations[0].contains("Raster")) << host.informations[0].toStdString();
}

// A camera profile with its own tone curve, written with an exposure offset, which a converter
// adds on top of the curve: where the offset alone makes the figure worse, the result names the
// offset (with the figure without it) and not the grid or the reference; a figure as poor without
// the offset is the grid's, and an offset that costs little is no failure.
TEST_F(Profiling, AnExposureOffsetThatSpoilsAProfileIsNamed)
{
    const QString spoils = "Exposure offset spoils the profile|A mean \u0394E 2000 of 13.5, against 0.5 without the "
                           "exposure offset: ";
    const struct
    {
        const char* what;
        double shotMean;
        float withoutOffset;
        QString start;
        bool success;
    } cases[] = {
        {"lifted too bright", 13.5, 0.46f, spoils, false},
        {"a little worse", 1.2, 0.46f, "Successfully completed|", true},
        {"poor without the offset too", 13.5, 12.0f, "Profile unusable|", false},
        {"no offset", 13.5, -1.0f, "Profile unusable|", false},
        {"a record of zeros", 13.5, 0.0f, "Profile unusable|", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vx_Statistics shot;
        for (double d : {c.shotMean - 1.0, c.shotMean, c.shotMean + 1.0}) shot.add(d, 1);
        item.setStatisticsReader([&shot](const vx_Statistics** stats, bool*, bool*) { *stats = &shot; });
        manager.report = DeltaE_Report{};
        manager.report.mean = float(c.shotMean);
        manager.report.mean_without_offset = c.withoutOffset;
        host.informations.clear();
        host.successes.clear();
        emit manager.signalProfileCreationDone("/x/Cam.dcp");
        ASSERT_EQ(host.informations.size(), 1);
        const QString result = host.informations[0];
        EXPECT_TRUE(result.startsWith(c.start)) << result.toStdString();
        EXPECT_EQ(host.successes, QList<bool>{c.success});
        if (c.start == spoils) {
            EXPECT_FALSE(result.contains("grid")) << result.toStdString();
            EXPECT_FALSE(result.contains(" EV")) << "a profile with its own tone curve states no exposure";
        }
    }

    // In German.
    vx_Statistics shot;
    for (double d : {12.5, 13.5, 14.5}) shot.add(d, 1);
    item.setStatisticsReader([&shot](const vx_Statistics** stats, bool*, bool*) { *stats = &shot; });
    manager.report = DeltaE_Report{};
    manager.report.mean_without_offset = 0.46f;
    host.informations.clear();
    ASSERT_TRUE(inGerman([this] { emit manager.signalProfileCreationDone("/x/Cam.dcp"); }));
    ASSERT_EQ(host.informations.size(), 1);
    EXPECT_TRUE(host.informations[0].startsWith("Belichtungskorrektur verdirbt das Profil|Ein mittleres \u0394E 2000 "
                                                "von 13,5, ohne die Belichtungskorrektur 0,5: "))
        << host.informations[0].toStdString();
}

// A profile in place whose folder the disk failed to record is the run's profile, as a job saved
// so is the job: it is recorded and measured for the quality view, the result leads on to it, and
// the result says under the jobs' title and in their words what the disk reported, with no mark
// that all is well; the figures of a far fit are told as well.
TEST_F(Profiling, AProfileTheDiskFailedToRecordIsTheRunsAndSaysSo)
{
    const QString diskError = "The file \"/x/Cam.icc\" was written, but the disk reported an error while recording "
                              "it: it may be lost if the computer stops now.";
    const struct
    {
        double shotMean;
        const char* messageStart;
    } cases[] = {{2.0, "The profile 'Cam.icc'"}, {39.8, "A mean \u0394E 2000 of 39.8 from the chart's reference"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shotMean);
        vx_Statistics shot;
        for (double d : {c.shotMean - 1.0, c.shotMean, c.shotMean + 1.0}) shot.add(d, 1);
        item.setStatisticsReader([&shot](const vx_Statistics** stats, bool*, bool*) { *stats = &shot; });
        item.addShot("/shots/a.tif");
        host.informations.clear();
        host.successes.clear();
        host.createdProfiles.clear();
        emit manager.signalProfileCreationDone("/x/Cam.icc", true);
        EXPECT_EQ(host.createdProfiles, QStringList{"/x/Cam.icc"});
        EXPECT_TRUE(item.property("deltaEStatistics").toString().contains(" / " + QString::number(c.shotMean, 'f', 1) + " / "))
            << item.property("deltaEStatistics").toString().toStdString();
        ASSERT_EQ(host.informations.size(), 1);
        EXPECT_TRUE(host.informations[0].startsWith(QString("Saved With a Disk Error|") + c.messageStart))
            << host.informations[0].toStdString();
        EXPECT_TRUE(host.informations[0].endsWith("The profile 'Cam.icc' was written to the folder '/x'. " + diskError))
            << host.informations[0].toStdString();
        EXPECT_EQ(host.successes, QList<bool>{false});
        EXPECT_TRUE(host.alerts.isEmpty());
        EXPECT_TRUE(item.shots().isEmpty());
    }
}

TEST_F(Profiling, ErrorsNameTheProfileFileOrTheCodeAndKeepTheShots)
{
    item.addShot("/shots/a.tif");
    emit manager.signalProfileCreationError(1001);
    emit manager.signalProfileCreationError(1002);
    emit manager.signalProfileCreationError(5);
    EXPECT_EQ(host.alerts, QStringList({"An error occurred|Could not write profile '/Volumes/Profiles/Cam.icc'",
                                        "An error occurred|Could not write buffer '/Volumes/Profiles/Cam.icc'",
                                        "An error occurred|Profile creation returned an error code 5"}));
    EXPECT_EQ(item.shots(), QStringList{"/shots/a.tif"});
    EXPECT_TRUE(host.createdProfiles.isEmpty());
}

// The writers' "not written" (code 1) names the profile, and the save's reason when there is one,
// never a bare code.
TEST_F(Profiling, AProfileNotWrittenSaysWhyInWords)
{
    item.addShot("/shots/a.tif");
    emit manager.signalProfileCreationError(1);
    emit manager.signalProfileCreationError(1, "the disk is full");
    emit manager.signalProfileCreationError(1001, "the folder is not writable");
    EXPECT_EQ(host.alerts, QStringList({"An error occurred|Could not write profile '/Volumes/Profiles/Cam.icc'",
                                        "An error occurred|Could not write profile '/Volumes/Profiles/Cam.icc': the disk is full.",
                                        "An error occurred|Could not write profile '/Volumes/Profiles/Cam.icc': the folder is not writable."}));
}

TEST_F(Profiling, AbortWarnsAndCancelAsksTheManager)
{
    item.addShot("/shots/a.tif");
    emit manager.signalProfileCreationAborted();
    EXPECT_EQ(host.warnings, QStringList{"Aborted by user|Profile creation aborted by user"});
    EXPECT_TRUE(item.shots().isEmpty());

    item.addShot("/shots/b.tif");
    item.setAction("cancelProfiling");
    EXPECT_EQ(manager.aborts, 1);
    EXPECT_TRUE(item.shots().isEmpty());
    EXPECT_EQ(host.warnings.size(), 1) << "the abort itself is reported by the manager";
}

TEST_F(Profiling, FilmCurveErrorsOfCodesOneToFour)
{
    QSignalSpy changed(&item, &CppImageWidget::signalErrorExtractFilmCurveChanged);
    const char* const texts[] = {"Could not read the Capture One TIFF!", "File is not a Capture One TIFF!",
                                 "File is from wrong camera!", "File has wrong aspect ratio!"};
    for (int code = 1; code <= 4; ++code) {
        QMetaObject::invokeMethod(&item, "catchErrorExtractFilmCurve", Q_ARG(int, code));
        EXPECT_EQ(item.property("errorExtractFilmCurve").toString(), texts[code - 1]);
    }
    QMetaObject::invokeMethod(&item, "catchErrorExtractFilmCurve", Q_ARG(int, 4));
    EXPECT_EQ(changed.count(), 5) << "also when the text stays";
    for (int code : {0, 7, -1}) QMetaObject::invokeMethod(&item, "catchErrorExtractFilmCurve", Q_ARG(int, code));
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(item.property("errorExtractFilmCurve").toString(), texts[3]);
}
