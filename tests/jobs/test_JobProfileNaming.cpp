// Profile naming: type texts, the profile folder, the existence test, the file name of a run and
// the measurement file names.
#include <gtest/gtest.h>

#include "Config.h"
#include "JobsTestSupport.h"
#include "qmrk_ColorProfileDCPIF.h"
#include "vx_Job.h"

#include <QFile>

namespace {

// Answers the raw question with a fixed yes, so the DNG side of the naming can be tested without
// loading an image. Everything else is the plain job.
class RawJob : public vx_Job
{
public:
    using vx_Job::vx_Job;
    bool isRawImages() const override { return true; }
};

// The camera-profile folder of the maker below the user's ICC folder (XDG_DATA_HOME of the test).
QString cameraFolder()
{
    // The trailing slash is part of the result: the tests append file names to it directly and
    // compare it as a whole with profileBasePath().
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/icc/Quellmarke Profiles/Camera Profiles/";
}

} // namespace

TEST(JobProfileNaming, TypeStrings)
{
    vx_Job job("", "");
    // The type is a plain int so that 5 and -1, which have no text of their own, can be cast to
    // the enum too. Both must give "?".
    const struct
    {
        int type;
        const char* text;
    } cases[] = {{0, "ICC"}, {1, "DNG"}, {2, "ICC for Capture One"}, {5, "?"}, {-1, "?"}};
    for (const auto& c : cases) {
        job.setProfileType(vx_JobIF::eProfileType(c.type));
        EXPECT_EQ(job.profileTypeString(), c.text) << c.type;
    }
}

TEST(JobProfileNaming, PrepareProfileName)
{
    // The flag is passed as a variable and must come back false. It is set to true again before
    // the second call, otherwise that check could pass on the value left by the first. The number
    // in the name is the index plus one: 2 gives "_3", 0 gives "_1", and with false as the fourth
    // argument there is no number.
    bool flag = true;
    EXPECT_EQ(vx_Job::prepareProfileName("P", "icc", 2, true, flag), "P_3.icc");
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_EQ(vx_JobIF::prepareProfileName("P", "icc", 2, false, flag), "P.icc");
    EXPECT_FALSE(flag);
    EXPECT_EQ(vx_Job::prepareProfileName("P", "dcp", 0, true, flag), "P_1.dcp");
}

TEST(JobProfileNaming, ProfileFolderIsTheIntendedOneBeforeItExists)
{
    // DoesProfileExist creates this very folder, so within one process this test has to run before
    // it.
    ASSERT_FALSE(QFileInfo::exists(cameraFolder())) << "the sandbox starts without the maker's folder";
    vx_Job icc("", "");
    EXPECT_EQ(icc.profileBasePath(), cameraFolder());
    RawJob dng("", "");
    EXPECT_EQ(dng.profileBasePath(), qmrk_ColorProfileDCPIF::dcpProfileBasePath());
    EXPECT_TRUE(dng.profileBasePath().endsWith("/Adobe/CameraRaw/CameraProfiles/"));
    // The job still reports raw images, yet this switch alone moves it from the DCP folder to the
    // ICC one.
    dng.setC1InsteadOfDCP(true);
    EXPECT_EQ(dng.profileBasePath(), cameraFolder()) << "Capture One: an ICC profile";
}

TEST(JobProfileNaming, DoesProfileExist)
{
    QDir().mkpath(cameraFolder());
    QDir().mkpath(qmrk_ColorProfileDCPIF::dcpProfileBasePath());
    vxWriteFile(cameraFolder() + "Studio.icc", "x");
    vxWriteFile(qmrk_ColorProfileDCPIF::dcpProfileBasePath() + "Raw.dcp", "x");
    // Files the unsafe names would reach if they were joined as they are.
    vxWriteFile(cameraFolder() + "../Escaped.icc", "x");
    // This is the path an empty profile name would give once the extension is added.
    vxWriteFile(cameraFolder() + ".icc", "x");
    // The working directory belongs to the whole process and is not set back here, so later tests
    // in the same run start from the sandbox.
    QDir::setCurrent(QString::fromStdString(vxTestSandbox()));
    vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/Here.icc", "x");

    vx_Job icc("", "");
    EXPECT_TRUE(icc.doesProfileExist("Studio"));
    EXPECT_FALSE(icc.doesProfileExist("Raw"));
    EXPECT_FALSE(icc.doesProfileExist("Here")) << "never the working directory";
    RawJob dng("", "");
    EXPECT_TRUE(dng.doesProfileExist("Raw"));
    EXPECT_FALSE(dng.doesProfileExist("Studio"));
    // The same job object now finds the ICC file it denied one line earlier, so folder and
    // extension follow the switch at each call.
    dng.setC1InsteadOfDCP(true);
    EXPECT_TRUE(dng.doesProfileExist("Studio"));

    // The first two names have a real file waiting at the joined path, so only a check of the name
    // itself can answer false for them. The name of 300 letters is longer than the 255 bytes
    // common file systems allow.
    for (const QString& unsafe : {QString("../Escaped"), QString(""), QString("sub/Studio"), QString("..\\Escaped"),
                                  QString("Stu") + QChar(0) + "dio", QString("Stu\ndio"), QString(".hidden"),
                                  QString(300, 'a')}) {
        EXPECT_FALSE(icc.doesProfileExist(unsafe)) << unsafe.toStdString();
    }
}

TEST(JobProfileNaming, MeasurementFileNames)
{
    const QString tmp = QString::fromStdString(vxTestSandbox()) + "/naming";
    QDir().mkpath(tmp);
    Config::instance()->setPaths(tmp, "/P", "C");
    const QString work = tmp + "/tmpvexa/";
    // The extension is matched by case, so "Studio.ICC" keeps it, and it is also taken out of the
    // middle: "A.icc.B.icm" becomes "A.B". A path that leaves no usable base name gives no names
    // at all.
    const struct
    {
        const char* profile;
        const char* base;  // empty: no names
    } cases[] = {
        {"/out/Studio.icc", "Studio"},
        {"/out/Studio.ICC", "Studio.ICC"},
        {"Studio.dcp", "Studio"},
        {"/out/A.icc.B.icm", "A.B"},
        {"/out/.icc", ""},
        {"/out/..", ""},
        {"/out/x\ty.icc", ""},
        {"/out/", ""},
    };
    for (const auto& c : cases) {
        // Both start with old text, so the empty results below prove that the call clears them and
        // does not just leave them alone.
        QString reference = "old", device = "old";
        vx_Job::makeRefAndPixNames(c.profile, reference, device);
        if (*c.base) {
            EXPECT_EQ(reference, work + c.base + ".cie") << c.profile;
            EXPECT_EQ(device, work + c.base + ".pix") << c.profile;
        } else {
            EXPECT_TRUE(reference.isEmpty() && device.isEmpty()) << c.profile;
        }
    }
    EXPECT_TRUE(QFileInfo(work).isDir()) << "the working folder is made";

    // Directories cannot be created below /proc, not even by root, which makes the failure
    // certain. Config is a shared instance and keeps this path after the test.
    Config::instance()->setPaths("/proc/no-such-dir", "/P", "C");
    QString reference = "old", device = "old";
    vx_Job::makeRefAndPixNames("/out/Studio.icc", reference, device);
    EXPECT_TRUE(reference.isEmpty() && device.isEmpty()) << "working folder cannot be made";
}
