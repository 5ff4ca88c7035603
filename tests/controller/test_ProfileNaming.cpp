// Profile naming and the compare menu on the controller's data side: the name split at the
// prefix, the created profile, and the menu made from installed profiles written by the test
// into its data folder (DNG camera profiles, Capture One and other ICC input profiles, grey
// profiles), with the compare choice kept, moved to the first entry or emptied.
#include "ControllerTestSupport.h"

#include <lcms2.h>

#include <QDir>

namespace {

// A job whose kind of shots and camera the test sets.
class NamingJob : public vx_Job
{
public:
    NamingJob() : vx_Job(vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath()) {}
    QString cameraName() const override { return camera; }
    bool isRawImages() const override { return raw; }
    bool isC1Images() const override { return c1Shots; }
    bool isC1InsteadOfDCP() const override { return c1Profile; }
    bool isChartImageFileTxtForDCP() const override { return txtForDcp; }

    QString camera = QStringLiteral("Canon EOS 5D");
    bool raw = false, c1Shots = false, c1Profile = false, txtForDcp = false;
};

// An ICC profile of that description, class and colour space (RGB or grey) in the user's
// profile folder.
void writeIcc(const QString& file, const char* description, cmsProfileClassSignature cls, bool grey)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/icc";
    QDir().mkpath(folder);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p;
    if (grey) {
        p = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    } else {
        cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
        cmsToneCurve* curves[3] = {gamma, gamma, gamma};
        p = cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves);
    }
    cmsSetDeviceClass(p, cls);
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    ASSERT_TRUE(cmsSaveProfileToFile(p, (folder + "/" + file).toLocal8Bit().constData()));
    cmsCloseProfile(p);
    cmsFreeToneCurve(gamma);
}

QString dcpFolder() { return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Adobe/CameraRaw/CameraProfiles"; }

class ProfileNaming : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        c.setCurrentJobObject(&job);
        QDir().mkpath(dcpFolder());
        for (const char* name : {"Canon EOS 5D Studio", "Nikon D850 Studio", "Canon EOS 5D Museum"})
            vxWriteFile(dcpFolder() + "/" + name + ".dcp", "dcp");
        writeIcc("c1-flash.icc", "CanonEOS5D Flash", cmsSigInputClass, false);
        writeIcc("c1-daylight.icc", "Canon EOS 5D Daylight", cmsSigInputClass, false);
        writeIcc("other.icc", "Other Cam.icc", cmsSigInputClass, false);
        writeIcc("grey.icc", "Grey Gamma 2.2", cmsSigDisplayClass, true);
        writeIcc("monitor.icc", "Monitor RGB", cmsSigDisplayClass, false);
    }
    void TearDown() override
    {
        c.setCurrentJobObject(nullptr);
        ControllerTest::TearDown();
    }
    QString list() const { return c.m_allProfiles.value("list").toString(); }
    QString choice() const { return c.m_currentJob.value("compareProfileName").toString(); }

    NamingJob job;
    vexaQt c;
};

} // namespace

TEST_F(ProfileNaming, TheNameIsSplitAtThePrefixAndTheJobGetsItWhole)
{
    const struct
    {
        int prefix;
        const char* head;
        const char* rest;
    } cases[] = {{3, "Stu", "dio Raw5"}, {0, "", "Studio Raw5"}, {20, "Studio Raw5", ""}, {-1, "", "Studio Raw5"}};
    for (const auto& k : cases) {
        c.setProfileName("Studio Raw5", k.prefix);  // 11 characters
        EXPECT_EQ(c.m_currentJob.value("profileNamePrefix").toString(), k.head) << k.prefix;
        EXPECT_EQ(c.m_currentJob.value("profileName").toString(), k.rest) << k.prefix;
        EXPECT_EQ(job.profileName(), "Studio Raw5");
    }
}

// A profile name as typed loses the spaces at both its ends, also where its field shows it as
// typed: "  Studio Raw5 .dcp" would be a file of its own that reads as "Studio Raw5", and a name of
// spaces only is none. The question of a profile of the name asks of the name the run writes,
// which the compare menu then chooses.
TEST_F(ProfileNaming, TheNameTypedLosesTheSpacesAtItsEnds)
{
    job.raw = true;  // DNG camera profiles
    const struct
    {
        const char* typed;
        const char* name;
    } cases[] = {{"  Canon EOS 5D Studio  ", "Canon EOS 5D Studio"},
                 {"Canon EOS 5D Studio \t", "Canon EOS 5D Studio"},
                 {"   Canon EOS 5D Studio", "Canon EOS 5D Studio"},
                 {"    ", ""}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        c.setProfileName(k.typed, 0);
        EXPECT_EQ(c.m_currentJob.value("profileName").toString(), k.typed) << "the field keeps what is typed";
        EXPECT_EQ(job.profileName(), k.name);
        EXPECT_EQ(c.doesProfileExist(k.typed), *k.name != 0);
        EXPECT_EQ(choice(), k.name);
    }
    // the file a run writes
    c.setProfileName("  Studio  ", 0);
    EXPECT_EQ(QFileInfo(job.profileFilePath()).fileName(), "Studio." + job.profileExtension());
}

TEST_F(ProfileNaming, TheTagIsKeptAndTheTrimmedExpertXmlMadeAgain)
{
    c.setProfileNameTag("DCP");
    EXPECT_EQ(c.m_currentJob.value("profileNameTag").toString(), "DCP");
    EXPECT_FALSE(c.m_currentJob.value("expertTrimmed").toString().isEmpty());
}

TEST_F(ProfileNaming, ExistenceIsAskedOfTheJobAndTheNameBecomesTheCompareChoice)
{
    job.raw = true;  // DNG camera profiles
    EXPECT_TRUE(c.doesProfileExist("Canon EOS 5D Studio"));
    EXPECT_EQ(choice(), "Canon EOS 5D Studio");
    EXPECT_FALSE(c.doesProfileExist("Canon EOS 5D Night"));
    c.setCurrentJobObject(nullptr);
    EXPECT_FALSE(c.doesProfileExist("Canon EOS 5D Studio")) << "no current job";
    EXPECT_EQ(choice(), "Canon EOS 5D Studio");
}

TEST_F(ProfileNaming, DngCameraProfilesOfTheCameraSortedWithoutExtension)
{
    job.raw = true;
    c.doesProfileExist("Canon EOS 5D Studio");
    c.makeCompareProfilesList(false);
    EXPECT_EQ(list(), "Canon EOS 5D Museum|Canon EOS 5D Studio");
    EXPECT_EQ(choice(), "Canon EOS 5D Studio") << "kept";
    EXPECT_TRUE(c.compareProfilePath().isEmpty()) << "a kept choice changes nothing";

    c.selectedProfileCompareChanged("Gone");
    EXPECT_TRUE(c.compareProfilePath().isEmpty());
    c.makeCompareProfilesList(false);
    EXPECT_EQ(choice(), "Canon EOS 5D Museum") << "the first entry";
    EXPECT_EQ(c.compareProfilePath(), QDir(dcpFolder()).absoluteFilePath("Canon EOS 5D Museum.dcp"));

    job.camera = "Leica M11";
    c.makeCompareProfilesList(false);
    EXPECT_EQ(list(), "");
    EXPECT_EQ(choice(), "") << "an empty menu";
    EXPECT_TRUE(c.compareProfilePath().isEmpty());
}

TEST_F(ProfileNaming, TextChartsForDngProfilesAlsoListCameraProfiles)
{
    job.txtForDcp = true;
    job.c1Profile = true;
    c.makeCompareProfilesList(false);
    EXPECT_EQ(list(), "Canon EOS 5D Museum|Canon EOS 5D Studio");
}

TEST_F(ProfileNaming, CaptureOneProfilesMatchTheCameraWithoutBlanks)
{
    for (int variant = 0; variant < 2; ++variant) {
        job.c1Shots = variant == 0;
        job.raw = job.c1Profile = variant == 1;
        c.makeCompareProfilesList(false);
        EXPECT_EQ(list(), "CanonEOS5D Flash") << variant;
        EXPECT_EQ(choice(), "CanonEOS5D Flash");
        EXPECT_TRUE(c.compareProfilePath().endsWith("/icc/c1-flash.icc"));
    }
}

TEST_F(ProfileNaming, IccInputProfilesOrGreyProfilesOtherwise)
{
    c.makeCompareProfilesList(false);
    EXPECT_EQ(list(), "Canon EOS 5D Daylight|CanonEOS5D Flash|Other Cam");
    c.makeCompareProfilesList(true);
    EXPECT_EQ(list(), "Grey Gamma 2.2");
    EXPECT_EQ(choice(), "Grey Gamma 2.2");
    EXPECT_TRUE(c.compareProfilePath().endsWith("/icc/grey.icc"));
}

TEST_F(ProfileNaming, WithoutACurrentJobTheEntriesKeptAreListedWhole)
{
    c.makeCompareProfilesList(false);
    c.setCurrentJobObject(nullptr);
    job.camera = "Nobody";
    c.makeCompareProfilesList(true);
    EXPECT_EQ(list(), "Canon EOS 5D Daylight|CanonEOS5D Flash|Other Cam");
}

TEST_F(ProfileNaming, TheCreatedProfileIsAlsoTheCompareProfile)
{
    c.setCreatedProfile("/p/New.icc");
    EXPECT_EQ(c.createdProfilePath(), "/p/New.icc");
    EXPECT_EQ(c.compareProfilePath(), "/p/New.icc");
    DebugCapture log;
    c.setCompareProfileActiveChecked(true);
    c.setCompareProfileActiveChecked(false);
    EXPECT_TRUE(log.has("setCompareProfileActiveChecked: yes"));
    EXPECT_TRUE(log.has("setCompareProfileActiveChecked: no"));
}

TEST(ProfileNamingText, MenuTextsLoseOnlyAFinalLowerCaseExtension)
{
    EXPECT_EQ(vexaQt::compareMenuText("A.icc"), "A");
    EXPECT_EQ(vexaQt::compareMenuText("A.dcp"), "A");
    EXPECT_EQ(vexaQt::compareMenuText("A.ICC"), "A.ICC");
    EXPECT_EQ(vexaQt::compareMenuText("A.icc.txt"), "A.icc.txt");
    EXPECT_EQ(vexaQt::compareMenuText("Studio"), "Studio");
}

// START PROFILING asks whether to replace the profile and then whether to save the changed job
// over its file: each answer is for its own file, and the job's save, which comes first, leaves
// the profile's to the run. A new question about the profile drops the earlier answer.
TEST_F(ProfileNaming, TheProfilesConsentOutlivesTheSaveOfTheJob)
{
    c.setProfileName("Studio Raw5", 0);
    const QString profile = job.profileFilePath();
    ASSERT_FALSE(profile.isEmpty());
    const QString jobFile = vx_Application::jobsDirPath() + "/Studio.xml";

    c.consentToOverwrite();
    c.consentToSaveJobOver("Studio");
    EXPECT_TRUE(c.takeOverwriteConsent(jobFile));
    EXPECT_TRUE(c.takeOverwriteConsent(profile));
    EXPECT_FALSE(c.takeOverwriteConsent(profile)) << "used up";

    // a save that was not asked about takes nothing of it either
    c.consentToOverwrite();
    EXPECT_FALSE(c.takeOverwriteConsent(jobFile));
    EXPECT_TRUE(c.takeOverwriteConsent(profile));

    c.consentToOverwrite();
    c.doesProfileExist("Studio Raw5");
    EXPECT_FALSE(c.takeOverwriteConsent(profile)) << "a new question";
    // nor is a job's consent the profile's
    c.consentToSaveJobOver("Studio");
    EXPECT_FALSE(c.takeOverwriteConsent(profile));
}
