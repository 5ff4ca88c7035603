// The sample job of a first start: its template and reference data, the job file written through
// the job model, and the shot, checked against a reference table made with NumPy
// (data/make_sample_shot_reference.py).

#include "ControllerTestSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTextStream>

#include <tiffio.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "DeltaE.h"
#include "Patch.h"
#include "Target.h"
#include "platform/FileBeside.h"
#include "vx_SampleJob.h"
#include "vx_full_disk.h"
#include "vx_wait.h"

// The seams of vx_rename_race.h, which one file of the test program brings.
extern std::function<void(const char* to)> vxBeforeRename;
extern std::atomic<int> vxNoReplaceRefusal;
extern std::atomic<int> vxLinkRefusal;
// The seam of vx_temporary_seams.h that another file of the test program brings.
extern std::function<void(char* data, size_t size)> vxAfterPread;

namespace {

QString templatesDir() { return vx_Application::templatesDirPath(); }

// The lines of a text file that begin with key + " ", split at blanks (without the key).
std::vector<QStringList> fields(const QString& path, const QString& key)
{
    std::vector<QStringList> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    QTextStream s(&f);
    while (!s.atEnd()) {
        QStringList parts = s.readLine().split(' ', Qt::SkipEmptyParts);
        if (!parts.isEmpty() && parts.takeFirst() == key) out.push_back(parts);
    }
    return out;
}

// A 16-bit RGB TIFF read whole with libtiff.
struct Shot
{
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0;
    std::vector<uint16_t> pixels;
    bool read(const QString& path)
    {
        TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
        if (!tif) return false;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        bool ok = bits == 16 && samples == 3 && width > 0 && height > 0 && width < 10000 && height < 10000;
        if (ok) pixels.resize(size_t(width) * height * 3);
        for (uint32_t y = 0; ok && y < height; ++y)
            ok = TIFFReadScanline(tif, &pixels[size_t(y) * width * 3], y, 0) == 1;
        TIFFClose(tif);
        return ok;
    }
    // The mean of a rectangle, per channel.
    std::array<double, 3> mean(int left, int top, int right, int bottom) const
    {
        std::array<double, 3> sum{};
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                for (int c = 0; c < 3; ++c) sum[c] += pixels[(size_t(y) * width + x) * 3 + c];
        const double n = double(right - left) * (bottom - top);
        for (double& v : sum) v /= n;
        return sum;
    }
};

TEST_F(ControllerTest, FirstStartInstallsTheSampleJob)
{
    DebugCapture log;
    vexaQt& c = start();
    EXPECT_EQ(jobNames(), QStringList({"Sample"}));
    EXPECT_FALSE(log.has("Sample job not installed"));
    EXPECT_TRUE(vx_Settings::instance()->containsDisabledJobsList());
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "");
    EXPECT_TRUE(listedJobs(c.m_allEnabledJobs).contains("Sample"));
    for (const char* file : {"Targets/Sample 4x6.xml", "Targets/Sample 4x6 D50.txt", "Targets/Sample 4x6.png",
                             "Samples/Sample 4x6 shot.tif", "Samples/Sample 4x6 shot.txt"})
        EXPECT_TRUE(QFileInfo(templatesDir() + "/" + file).isFile()) << file;

    const QString jobFile = jobsDir() + "/Sample.xml";
    EXPECT_EQ(runTool("xmllint", {"--noout", jobFile}).exitCode, 0);
    EXPECT_EQ(runTool("xmllint", {"--noout", templatesDir() + "/Targets/Sample 4x6.xml"}).exitCode, 0);

    // The job file carries the chart: its definition and reference data load as a job loads them.
    int index, enabled;
    auto* job = qobject_cast<vx_Job*>(c.findJob("Sample", index, enabled));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->readStatus(), vx_Job::eReadComplete);
    ASSERT_EQ(job->mTargets.mTargetInfos.size(), 1);
    const vx_targetInfo* info = job->mTargets.mTargetInfos.first();
    EXPECT_EQ(info->mName, "Sample 4x6");
    EXPECT_EQ(info->mRows, 4);
    EXPECT_EQ(info->mColumns, 6);
    EXPECT_EQ(info->mPatches, 24);
    Target target;
    target.rows(info->mRows);
    target.columns(info->mColumns);
    ASSERT_TRUE(target.refIsISO12642(info->mReferenceData));
    EXPECT_EQ(target.loadReferenceFromISO12642(info->mReferenceData, 1), 0);
    EXPECT_EQ(target.loadDefFromISO12642(info->mTargetDefinition), 0);
    EXPECT_EQ(target.loadReferenceFromISO12642(info->mReferenceData, 2), 0);
    ASSERT_NE(target.patch(0u), nullptr);
    EXPECT_NEAR(target.patch(0u)->lab(0), 37.54, 1e-4); // dark skin, top left (stored as float)
    EXPECT_NEAR(target.patch(0u)->lab(1), 14.37, 1e-4);
    EXPECT_NEAR(target.patch(0u)->lab(2), 14.92, 1e-4);
    ASSERT_NE(target.patch(5u, 3u), nullptr);
    EXPECT_NEAR(target.patch(5u, 3u)->lab(0), 20.64, 1e-4); // black, bottom right

    // And the job itself loads its chart model from them, and the shot as its chart image.
    EXPECT_TRUE(job->updateTarget());
    EXPECT_EQ(job->loadTarget(false), 0);
    QSignalSpy loaded(job, &vx_JobIF::chartImageLoaded);
    job->setChartImageFilePath(templatesDir() + "/Samples/" + cSampleShotFile);
    ASSERT_TRUE(loaded.wait(kVxWaitMs));
    EXPECT_TRUE(loaded.first().at(0).toBool()) << loaded.first().at(1).toString().toStdString();
    EXPECT_EQ(job->imageSize(), QSize(960, 720));
}

TEST_F(ControllerTest, SampleShotHoldsTheTurnedChartThroughTheCameraMatrix)
{
    const QString samples = vx_Application::shippedTemplatesDirPath() + "/Samples";
    const QString shotPath = samples + "/" + cSampleShotFile;
    const ToolRun tiffinfo = runTool("tiffinfo", {shotPath});
    ASSERT_EQ(tiffinfo.exitCode, 0);
    const QByteArray& info = tiffinfo.out;
    EXPECT_TRUE(info.contains("Bits/Sample: 16")) << info.constData();
    EXPECT_TRUE(info.contains("Samples/Pixel: 3")) << info.constData();
    EXPECT_TRUE(info.contains("Photometric Interpretation: RGB")) << info.constData();
    const ToolRun exiftool = runTool("exiftool", {"-s", "-Make", "-Model", shotPath});
    ASSERT_EQ(exiftool.exitCode, 0);
    const QByteArray& exif = exiftool.out;
    EXPECT_TRUE(exif.contains("Make") && exif.contains(": Quellmarke")) << exif.constData();
    EXPECT_TRUE(exif.contains("Model") && exif.contains(": Sample Camera 24")) << exif.constData();

    Shot shot;
    ASSERT_TRUE(shot.read(shotPath));
    const QString notes = samples + "/Sample 4x6 shot.txt";
    const QString reference = QStringLiteral(VX_TEST_DATA_DIR "/sample_shot_reference.txt");
    EXPECT_EQ(fields(notes, "matrix"), fields(reference, "matrix")); // the same camera as the table's
    EXPECT_EQ(fields(notes, "turn"), std::vector<QStringList>({{"2"}}));
    EXPECT_EQ(fields(notes, "gamma"), std::vector<QStringList>({{"2.2"}}));

    const auto patches = fields(notes, "patch");
    const auto expected = fields(reference, "patch");
    ASSERT_EQ(patches.size(), 24u);
    ASSERT_EQ(expected.size(), 24u);
    for (size_t i = 0; i < patches.size(); ++i) {
        // Four corners clockwise from the top left: their mean is the centre the table names.
        ASSERT_EQ(patches[i].size(), 9);
        double x = 0, y = 0;
        for (int k = 0; k < 4; ++k) {
            x += patches[i][1 + 2 * k].toDouble() / 4;
            y += patches[i][2 + 2 * k].toDouble() / 4;
        }
        EXPECT_NEAR(x, expected[i][1].toDouble(), 0.02) << "patch " << i + 1;
        EXPECT_NEAR(y, expected[i][2].toDouble(), 0.02) << "patch " << i + 1;
        // The top edge climbs by tan(2 degrees) of its length.
        const double dx = patches[i][3].toDouble() - patches[i][1].toDouble();
        const double dy = patches[i][4].toDouble() - patches[i][2].toDouble();
        EXPECT_NEAR(std::atan2(dy, dx) * 180 / M_PI, 2.0, 0.01);
        // The 4 x 4 pixels about the centre; the light changes little across them.
        const int left = int(std::lround(x)) - 2, top = int(std::lround(y)) - 2;
        const auto mean = shot.mean(left, top, left + 4, top + 4);
        for (int ch = 0; ch < 3; ++ch) {
            const double want = expected[i][3 + ch].toDouble();
            EXPECT_NEAR(mean[ch], want, 2.0 + want * 0.002) << "patch " << i + 1 << " channel " << ch;
        }
        EXPECT_LT(expected[i][6].toDouble(), 0.5) << "CIEDE2000 of patch " << i + 1;
    }

    // The chart's black card is darker than the grey surround and than its black patch; the light
    // is weaker in the shot's corners than in its middle.
    const auto chart = fields(notes, "chart");
    ASSERT_EQ(chart.size(), 1u);
    const int cardX = int(chart[0][0].toDouble()) + 15, cardY = int(chart[0][1].toDouble()) + 15;
    const auto surroundCorner = shot.mean(0, 0, 10, 10);
    const auto surroundMiddle = shot.mean(470, 10, 490, 20);
    const auto card = shot.mean(cardX, cardY, cardX + 10, cardY + 10);
    const auto black = shot.mean(int(expected[23][1].toDouble()) - 5, int(expected[23][2].toDouble()) - 5,
                                 int(expected[23][1].toDouble()) + 5, int(expected[23][2].toDouble()) + 5);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_LT(card[ch], surroundCorner[ch]);
        EXPECT_LT(card[ch], black[ch]);
        EXPECT_LT(surroundCorner[ch], surroundMiddle[ch]);
    }
}

TEST_F(ControllerTest, SampleReferenceMatchesArgyllsColorChecker)
{
    // A guard against a mistyped value: ArgyllCMS's reference of the older charts differs from the
    // published values of the current ones by little.
    const QString argyll = QStringLiteral("/usr/share/color/argyll/ref/ColorChecker.cie");
    if (!QFileInfo::exists(argyll)) GTEST_SKIP() << "ArgyllCMS reference data not installed";
    std::map<QString, LABCol> theirs;
    QFile f(argyll);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList p = in.readLine().split(' ', Qt::SkipEmptyParts);
        // "A01".."D06": rows A-D, columns 1-6.
        if (p.size() == 4 && p[0].size() == 3 && p[0][0] >= 'A' && p[0][0] <= 'D')
            theirs[QString(p[0][0]) + QString::number(p[0].mid(1).toInt())] = {p[1].toFloat(), p[2].toFloat(), p[3].toFloat()};
    }
    ASSERT_EQ(theirs.size(), 24u);
    int n = 0;
    double sum = 0;
    QFile r(vx_Application::shippedTemplatesDirPath() + "/Targets/Sample 4x6 D50.txt");
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    QTextStream lines(&r);
    while (!lines.atEnd()) {
        const QStringList p = lines.readLine().split(' ', Qt::SkipEmptyParts);
        if (p.size() != 5 || !theirs.count(p[1])) continue;
        const LABCol mine{p[2].toFloat(), p[3].toFloat(), p[4].toFloat()};
        const double de = DeltaE2000(theirs[p[1]], mine, nullptr);
        EXPECT_LT(de, 5.0) << p[1].toStdString();
        sum += de;
        ++n;
    }
    EXPECT_EQ(n, 24);
    EXPECT_LT(sum / n, 2.0);
}

TEST_F(ControllerTest, SampleComesOnlyWithAFirstStart)
{
    // A sandbox with a job of its own.
    writeJob("Mine");
    start();
    EXPECT_EQ(jobNames(), QStringList({"Mine"}));
    EXPECT_FALSE(QFileInfo::exists(templatesDir() + "/Targets/Sample 4x6.xml"));
    mController->releaseJobs();

    // A later start whose jobs were all deleted.
    ASSERT_TRUE(QFile::remove(jobsDir() + "/Mine.xml"));
    start();
    EXPECT_TRUE(jobNames().isEmpty());
}

// A first start whose jobs folder holds the sample job's file, which cannot be read (another
// user's, of mode 0): no sample is forced over it, and the start tells it, with its path and why,
// as every file of the folder that is not listed.
TEST_F(ControllerTest, AFirstStartWhoseSampleJobCannotBeReadTellsIt)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 0; the run as an ordinary user covers this";
    const QString sample = jobsDir() + "/" + cSampleJobName + ".xml";
    writeJob(cSampleJobName);
    ASSERT_TRUE(QFile::setPermissions(sample, QFileDevice::Permissions()));
    vexaQt& c = start();
    EXPECT_TRUE(jobNames().isEmpty());
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "Jobs Not Listed");
    EXPECT_TRUE(c.m_currentJob.value("alertWarningMessage").toString().contains(
        "\n" + sample + " (it cannot be read: permission denied)\n"))
        << c.m_currentJob.value("alertWarningMessage").toString().toStdString();
    EXPECT_EQ(QFileInfo(sample).permissions(), QFileDevice::Permissions());
}

// On a full disk the sample job is not installed: no empty file in its place, nothing left beside
// it, and the reason in words in the log.
TEST_F(ControllerTest, SampleOnAFullDiskLeavesNoFile)
{
    ASSERT_TRUE(vx_installShippedTemplates(vx_Application::shippedTemplatesDirPath(), templatesDir()));
    const QString base = QString::fromStdString(vxTestSandbox()) + "/sample-full";
    vxOnEachFullDisk(base, [&](VxFullDisk& disk, const QString& jobs) {
        ASSERT_TRUE(disk.fill(0));
        DebugCapture log;
        EXPECT_FALSE(vx_installSampleJob(templatesDir(), jobs, vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath()));
        EXPECT_TRUE(disk.files().isEmpty()) << disk.files().join(' ').toStdString();
        EXPECT_TRUE(log.has(vx_platform::saveFailureText(disk.error())));
    });
}

// A first start on a full disk says that the sample job could not be installed, and why, and
// leaves no cut file; the next start that can installs it, also when the user has made jobs of
// their own meanwhile. A job of the user's under the sample's name ends the tries.
TEST_F(ControllerTest, ASampleAFullFirstStartCouldNotWriteComesWithTheNextStart)
{
    const QString base = QString::fromStdString(vxTestSandbox()) + "/sample-first-start-full";
    QString data;
    vxOnEachFullDisk(base, [&](VxFullDisk& disk, const QString& folder) {
        data = folder;
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
        vx_Settings::instance()->remove("disabledJobsList");
        vx_Settings::instance()->remove("sampleJobPending");
        ASSERT_TRUE(disk.fill(0));
        DebugCapture log;
        vexaQt& c = start();
        EXPECT_TRUE(jobNames().isEmpty());
        c.releaseJobs();
        EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), "Sample Job Not Installed");
        const QString message = c.m_currentJob.value("alertCriticalMessage").toString();
        EXPECT_TRUE(message.contains(vx_platform::saveFailureText(disk.error()))) << message.toStdString();
        EXPECT_TRUE(vx_Settings::instance()->sampleJobPending());
        EXPECT_TRUE(QDir(jobsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(templatesDir() + "/Samples/" + cSampleShotFile)) << "no cut copy";
    });
    // The disk has room again; the user made a job meanwhile.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    writeJob("Mine");
    vexaQt& c = start();
    EXPECT_EQ(jobNames(), QStringList({"Mine", "Sample"}));
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), "");
    EXPECT_FALSE(vx_Settings::instance()->sampleJobPending());
    EXPECT_TRUE(QFileInfo(templatesDir() + "/Samples/" + cSampleShotFile).isFile());
    c.releaseJobs();
    ASSERT_TRUE(QFile::remove(jobsDir() + "/Sample.xml"));
    start();
    EXPECT_EQ(jobNames(), QStringList({"Mine"})) << "installed once, not again after the user deleted it";
    mController->releaseJobs();

    // Still to be installed, but the user has a job "Sample" of their own: it stays theirs.
    writeJob("Sample");
    const QByteArray theirs = vxReadFile(jobsDir() + "/Sample.xml");
    vx_Settings::instance()->setSampleJobPending(true);
    DebugCapture log;
    vexaQt& again = start();
    EXPECT_EQ(vxReadFile(jobsDir() + "/Sample.xml"), theirs);
    EXPECT_EQ(again.m_currentJob.value("alertCriticalTitle").toString(), "");
    EXPECT_FALSE(vx_Settings::instance()->sampleJobPending());
}

TEST_F(ControllerTest, SampleIsNotForcedOverTheUsersFiles)
{
    // A template file of the user's under the sample's name stays as it is.
    QDir().mkpath(templatesDir() + "/Targets");
    ASSERT_FALSE(vxWriteFile(templatesDir() + "/Targets/Sample 4x6 D50.txt", "mine").isEmpty());
    DebugCapture log;
    vexaQt& c = start();
    EXPECT_EQ(jobNames(), QStringList({"Sample"}));
    QFile kept(templatesDir() + "/Targets/Sample 4x6 D50.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    c.releaseJobs();

    // Without the resources folder's samples the start goes on without a sample job.
    qputenv("VEXA5_SHARE_DIR", QString::fromStdString(vxTestSandbox() + "/no-resources").toUtf8());
    qputenv("XDG_DATA_HOME", QString::fromStdString(vxTestSandbox() + "/data-without-samples").toUtf8());
    vx_Settings::instance()->remove("disabledJobsList");
    DebugCapture second;
    start();
    qunsetenv("VEXA5_SHARE_DIR");
    EXPECT_TRUE(jobNames().isEmpty());
    EXPECT_TRUE(second.has("Sample job not installed"));
}

// Two instances started for the first time at the same moment both install the sample job. The
// one whose save finds the other's job at the name, put there after it looked, has the sample
// installed: it says nothing and does not try again at its next start. On a disk whose renames
// refuse to replace, on one with second names only, on one with neither (where a save holds the
// name with an empty file first), and where the other's save still holds the name with its empty
// file when this one finds it.
TEST_F(ControllerTest, TwoFirstStartsAtOnceHaveTheSampleJobAndSayNothing)
{
    enum class Other { Installed, HoldsTheName };
    struct Case
    {
        const char* disk;
        int noReplace, noLink;
        Other other;
    } cases[] = {
        {"renames that refuse", 0, 0, Other::Installed},
        {"second names only", EINVAL, 0, Other::Installed},
        {"neither", EINVAL, EPERM, Other::Installed},
        {"renames that refuse", 0, 0, Other::HoldsTheName},
        {"neither", EINVAL, EPERM, Other::HoldsTheName},
    };
    const QString sandbox = QString::fromStdString(vxTestSandbox());
    int round = 0;
    for (const Case& k : cases) {
        ++round;
        SCOPED_TRACE(std::string(k.disk) + (k.other == Other::Installed ? ", installed" : ", holding the name"));
        firstStartIn(QStringLiteral("two-first-starts-%1").arg(round));
        const QString sample = jobsDir() + "/Sample.xml";
        QByteArray theirs;
        bool raced = false;
        std::thread finishing;
        // The other instance's save lands between this one's look at the name and its rename.
        vxBeforeRename = [&](const char* to) {
            if (raced || QFile::decodeName(to) != sample) return;
            raced = true;
            const QString elsewhere = sandbox + QStringLiteral("/other-instance-%1").arg(round);
            QDir().mkpath(elsewhere);
            if (!vx_installSampleJob(templatesDir(), elsewhere, vx_Application::filmCurvesDirPath(),
                                     vx_Application::tempDirPath()))
                return;
            theirs = vxReadFile(elsewhere + "/Sample.xml");
            const QByteArray from = QFile::encodeName(elsewhere + "/Sample.xml"), at = QFile::encodeName(sample);
            const auto putInPlace = [from, at] {
                return syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, at.constData(), 0);
            };
            if (k.other == Other::Installed) {
                EXPECT_EQ(putInPlace(), 0);
                return;
            }
            // Its empty file holds the name; its whole file is renamed over it a moment later.
            const int held = open(at.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
            EXPECT_GE(held, 0);
            if (held >= 0) close(held);
            finishing = std::thread([putInPlace] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                putInPlace();
            });
        };
        vxNoReplaceRefusal = k.noReplace;
        vxLinkRefusal = k.noLink;
        vexaQt& c = start();
        vxNoReplaceRefusal = 0;
        vxLinkRefusal = 0;
        if (finishing.joinable()) finishing.join();
        vxBeforeRename = nullptr;
        ASSERT_TRUE(raced);
        ASSERT_FALSE(theirs.isEmpty());
        EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString().toStdString(), "")
            << c.m_currentJob.value("alertCriticalMessage").toString().toStdString();
        EXPECT_FALSE(vx_Settings::instance()->sampleJobPending());
        EXPECT_EQ(jobNames(), QStringList({"Sample"}));
        EXPECT_EQ(vxReadFile(sample), theirs);
        c.releaseJobs();
    }
}

// Two first starts at once on FAT through FUSE: the other instance holds the name of a template
// file (the reference data) with the small file its save takes a name with, and this start's reads
// of that file meet the other's open and hand zero bytes. A read that goes wrong does not tell
// that no save holds the name: the start waits until the other's save has put the whole file in
// place, and installs the sample job from it, with its reference data.
TEST_F(ControllerTest, TwoFirstStartsWhoseReadsOfAHeldTemplateGoWrongInstallTheWholeSampleJob)
{
    ASSERT_TRUE(vx_installShippedTemplates(vx_Application::shippedTemplatesDirPath(), templatesDir()));
    const QString reference = templatesDir() + "/Targets/Sample 4x6 D50.txt";
    const QByteArray whole = vxReadFile(reference);
    ASSERT_FALSE(whole.isEmpty());
    // The other instance's save: its whole file beside the name, its own small file at the name.
    const QString beside = templatesDir() + "/Targets/.vx-0badcafe.tmp";
    ASSERT_TRUE(QFile::rename(reference, beside));
    ASSERT_FALSE(vxWriteFile(reference, "vexa 5 is saving a file here 0123456789abcdef0123456789abcdef\n").isEmpty());
    int amiss = 0;
    vxAfterPread = [&](char* data, size_t size) {
        if (size < 16 || std::memcmp(data + 1, "exa 5 is saving", 15) != 0) return;
        data[0] = '\0';
        // The other instance's rename comes after more reads than one look at the name makes.
        if (++amiss == 12) {
            EXPECT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(reference).constData()), 0);
        }
    };
    const auto readsWell = qScopeGuard([] { vxAfterPread = nullptr; });
    DebugCapture log;
    vexaQt& c = start();
    vxAfterPread = nullptr;
    EXPECT_GE(amiss, 12);
    EXPECT_EQ(vxReadFile(reference), whole);
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString().toStdString(), "")
        << c.m_currentJob.value("alertCriticalMessage").toString().toStdString();
    EXPECT_FALSE(vx_Settings::instance()->sampleJobPending());
    EXPECT_EQ(jobNames(), QStringList({"Sample"}));
    // The very job a start with whole files installs.
    const QString elsewhere = QString::fromStdString(vxTestSandbox()) + "/whole-sample";
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(vx_installSampleJob(templatesDir(), elsewhere, vx_Application::filmCurvesDirPath(),
                                    vx_Application::tempDirPath()));
    const QByteArray installed = vxReadFile(jobsDir() + "/Sample.xml");
    EXPECT_EQ(installed, vxReadFile(elsewhere + "/Sample.xml"));
    EXPECT_FALSE(installed.contains("vexa 5 is saving"));
    c.releaseJobs();
}

// Two first starts at once on FAT through FUSE, where a read of a file another instance has open
// goes amiss: the other instance's start begins while this one installs. Without an order, each
// reads what the other is putting in place, this one's read-back of the file it takes a name with
// goes amiss, and "Sample Job Not Installed" comes with a cause that is not the cause although the
// next start installs it. One installs while the other waits: both have the sample job, whole,
// and neither says a word.
TEST_F(ControllerTest, TwoFirstStartsAtOnceInstallTheSampleOneAfterTheOther)
{
    const QString sample = jobsDir() + "/Sample.xml";
    const pid_t self = getpid();
    // what the other instance does, seen by both processes
    struct Other
    {
        std::atomic<int> installing{0};
    };
    void* shared = mmap(nullptr, sizeof(Other), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Other* other = new (shared) Other;
    pid_t otherStart = 0;
    vxBeforeRename = [&](const char* to) {
        if (otherStart || getpid() != self || !QFile::decodeName(to).startsWith(templatesDir())) return;
        otherStart = fork();
        if (otherStart == 0) {
            // the other instance's start, as the program's: under the lock of the installation
            const std::unique_ptr<QLockFile> lock = vx_lockSampleInstallation(templatesDir());
            other->installing = 1;
            const bool installed =
                vx_installShippedTemplates(vx_Application::shippedTemplatesDirPath(), templatesDir())
                && vx_installSampleJob(templatesDir(), jobsDir(), vx_Application::filmCurvesDirPath(),
                                       vx_Application::tempDirPath());
            other->installing = 0;
            _exit(installed ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    vxAfterPread = [&](char* data, size_t size) {
        if (other->installing && getpid() == self && size >= 16 && std::memcmp(data + 1, "exa 5 is saving", 15) == 0)
            data[0] = '\0';
    };
    // renames that neither refuse nor make second names: each save takes its name with a file of its own
    vxNoReplaceRefusal = EINVAL;
    vxLinkRefusal = EPERM;
    int status = -1;
    const auto restore = qScopeGuard([&] {
        vxNoReplaceRefusal = 0;
        vxLinkRefusal = 0;
        vxBeforeRename = nullptr;
        vxAfterPread = nullptr;
        if (otherStart > 0 && status == -1) waitpid(otherStart, &status, 0);
        munmap(shared, sizeof(Other));
    });
    vexaQt& c = start();
    ASSERT_GT(otherStart, 0);
    ASSERT_EQ(waitpid(otherStart, &status, 0), otherStart);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other instance installed it too: " << status;
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString().toStdString(), "")
        << c.m_currentJob.value("alertCriticalMessage").toString().toStdString();
    EXPECT_FALSE(vx_Settings::instance()->sampleJobPending());
    EXPECT_EQ(jobNames(), QStringList({"Sample"}));
    const QString elsewhere = QString::fromStdString(vxTestSandbox()) + "/sample-one-after-the-other";
    QDir().mkpath(elsewhere);
    vxNoReplaceRefusal = 0;
    vxLinkRefusal = 0;
    ASSERT_TRUE(vx_installSampleJob(templatesDir(), elsewhere, vx_Application::filmCurvesDirPath(),
                                    vx_Application::tempDirPath()));
    EXPECT_EQ(vxReadFile(sample), vxReadFile(elsewhere + "/Sample.xml"));
    EXPECT_TRUE(QDir(jobsDir()).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\.")).isEmpty())
        << "no save kept beside";
}

// The lock file of the sample's installation, beside the templates folder.
QString sampleLockPath() { return QFileInfo(templatesDir()).absolutePath() + "/.Templates.installing.lock"; }

// A lock file of the sample's installation as QLockFile writes it (process id, program, computer
// name, machine id, boot id, a line each), whose process is pid and, where host is given, of that
// computer (its name and a machine id of its own), aged ageS seconds.
void writeSampleLock(qint64 pid, const QString& host, int ageS)
{
    QByteArray ours;
    {
        QLockFile lock(sampleLockPath());
        ASSERT_TRUE(lock.tryLock(0));
        ours = vxReadFile(sampleLockPath());
    }
    QList<QByteArray> lines = ours.split('\n');
    ASSERT_GE(lines.size(), 4);
    lines[0] = QByteArray::number(pid);
    if (!host.isEmpty()) {
        lines[2] = host.toUtf8();
        lines[3] = "0123456789abcdef0123456789abcdef";
    }
    ASSERT_FALSE(vxWriteFile(sampleLockPath(), lines.join('\n')).isEmpty());
    QFile file(sampleLockPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageS), QFileDevice::FileModificationTime));
}

// The id of a process that ran on this computer and is gone.
qint64 aGoneProcess()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The lock of the sample's installation that a first start finds. A lock whose holder on this
// computer is gone, and one older than the stale time of a minute (whoever holds it: another
// computer sharing the data folder cannot be looked for), is taken over at once, and goes when it
// is released. A younger one is waited for (here not at all), and stays as it is: the wait is the
// longer where its holder runs here (it is installing) than where it cannot be looked for.
TEST_F(ControllerTest, TheSampleInstallationsLockIsTakenOverWhereItsHolderIsGoneOrItIsStale)
{
    enum Holder { AnotherComputer, GoneHere, RunningHere };
    struct Case
    {
        const char* what;
        Holder holder;
        int ageS;
        bool taken;
        const char* waitsFor; // what the log says the start waits for, where it waits
    } cases[] = {
        {"another computer's, just younger than the stale time", AnotherComputer, 55, false, "cannot be looked for"},
        {"another computer's, just older than the stale time", AnotherComputer, 65, true, nullptr},
        {"another computer's, hours old", AnotherComputer, 4 * 3600, true, nullptr},
        {"a process gone here, fresh", GoneHere, 0, true, nullptr},
        {"a process running here, just younger than the stale time", RunningHere, 55, false, "on this computer"},
        {"a process running here, just older than the stale time", RunningHere, 65, true, nullptr},
    };
    QDir().mkpath(templatesDir());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        writeSampleLock(k.holder == GoneHere ? aGoneProcess() : qint64(getpid()),
                        k.holder == AnotherComputer ? QStringLiteral("another-computer") : QString(), k.ageS);
        const QByteArray found = vxReadFile(sampleLockPath());
        DebugCapture log;
        std::unique_ptr<QLockFile> lock = vx_lockSampleInstallation(templatesDir(), {0, 0, {}});
        EXPECT_EQ(lock != nullptr, k.taken);
        EXPECT_EQ(log.has("the sample's installation waits for"), k.waitsFor != nullptr) << log.text().toStdString();
        if (k.waitsFor) {
            EXPECT_TRUE(log.has(k.waitsFor)) << log.text().toStdString();
        }
        if (!lock) {
            EXPECT_EQ(vxReadFile(sampleLockPath()), found) << "left as it is";
            ASSERT_TRUE(QFile::remove(sampleLockPath()));
            continue;
        }
        qint64 pid = 0;
        QString host, application;
        EXPECT_TRUE(lock->getLockInfo(&pid, &host, &application));
        EXPECT_EQ(pid, qint64(getpid()));
        EXPECT_EQ(host, QSysInfo::machineHostName());
        lock.reset();
        EXPECT_FALSE(QFileInfo::exists(sampleLockPath())) << "removed once released";
    }
}

// A younger lock is waited for as long as its holder may need: the longer where the holder runs on
// this computer (it is installing), briefly where it cannot be looked for (another computer's, which
// may be a leftover that is not stale yet), by default and as the start is given its waits.
TEST_F(ControllerTest, TheSampleInstallationWaitsLongerForAHolderRunningHereThanForOneItCannotLookFor)
{
    const vx_SampleLockWaits defaults;
    EXPECT_GT(defaults.runningHereMs, defaults.cannotBeCheckedMs);
    QDir().mkpath(templatesDir());
    for (const bool here : {true, false}) {
        SCOPED_TRACE(here ? "a process running here" : "another computer's");
        writeSampleLock(qint64(getpid()), here ? QString() : QStringLiteral("another-computer"), 5);
        QElapsedTimer clock;
        clock.start();
        const std::unique_ptr<QLockFile> lock = vx_lockSampleInstallation(templatesDir(), {600, 0, {}});
        const qint64 waited = clock.elapsed();
        EXPECT_EQ(lock, nullptr);
        if (here) {
            EXPECT_GE(waited, 600);
        } else {
            EXPECT_LT(waited, 600);
        }
        ASSERT_TRUE(QFile::remove(sampleLockPath()));
    }
}

// A lock of the sample's installation that another computer sharing the data folder left a while
// ago: the first start neither waits for it nor leaves it; it installs the sample and says nothing.
TEST_F(ControllerTest, AFirstStartTakesOverAnotherComputersLeftLockAndRemovesIt)
{
    QDir().mkpath(templatesDir());
    writeSampleLock(4242, QStringLiteral("another-computer"), 3600);
    DebugCapture log;
    vexaQt& c = start();
    EXPECT_FALSE(log.has("the sample's installation waits for")) << log.text().toStdString();
    EXPECT_EQ(jobNames(), QStringList({"Sample"}));
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString().toStdString(), "");
    EXPECT_FALSE(QFileInfo::exists(sampleLockPath()));
}

// A first start killed once it had installed the sample, before it released the lock of the
// installation: the later starts install nothing, and the first of them that can take the lock over
// (its holder gone, or older than its stale time: another computer's, or an empty lock file) removes
// it, with the sample's job listed and nothing said. One whose holder runs here stays.
TEST_F(ControllerTest, ALockAnInstallationLeftGoesWithTheNextStartThatCanTakeIt)
{
    enum Holder { GoneHere, AnotherComputer, Empty, RunningHere };
    const struct
    {
        const char* what;
        Holder holder;
        int ageS;
        bool stays;
    } cases[] = {
        {"its holder gone, fresh", GoneHere, 0, false},
        {"another computer's, two minutes old", AnotherComputer, 120, false},
        {"an empty lock file, two minutes old", Empty, 120, false},
        {"its holder running here, fresh", RunningHere, 0, true},
    };
    int round = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        firstStartIn(QStringLiteral("left-lock-%1").arg(++round));
        // what the killed first start had done
        QDir().mkpath(jobsDir());
        ASSERT_TRUE(vx_installShippedTemplates(vx_Application::shippedTemplatesDirPath(), templatesDir()));
        ASSERT_TRUE(vx_installSampleJob(templatesDir(), jobsDir(), vx_Application::filmCurvesDirPath(),
                                        vx_Application::tempDirPath()));
        if (k.holder == Empty) {
            ASSERT_TRUE(QFile(sampleLockPath()).open(QIODevice::WriteOnly));
            QFile file(sampleLockPath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(
                file.setFileTime(QDateTime::currentDateTime().addSecs(-k.ageS), QFileDevice::FileModificationTime));
        } else {
            writeSampleLock(k.holder == GoneHere ? aGoneProcess() : qint64(getpid()),
                            k.holder == AnotherComputer ? QStringLiteral("another-computer") : QString(), k.ageS);
        }
        for (int later = 0; later < 2; ++later) {
            vexaQt& c = start();
            EXPECT_EQ(jobNames(), QStringList({"Sample"}));
            EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString().toStdString(), "");
            EXPECT_EQ(QFileInfo::exists(sampleLockPath()), k.stays);
            c.releaseJobs();
        }
        QFile::remove(sampleLockPath());
    }
}

// A job made while a file of the template was held for another instance's save (its reference data
// the small file that save took the name with) is not the sample: the template, read again once
// the job is written, makes another job, and the job goes; the next start installs it anew.
TEST_F(ControllerTest, ASampleJobMadeFromATemplateHeldForASaveIsNotKept)
{
    ASSERT_TRUE(vx_installShippedTemplates(vx_Application::shippedTemplatesDirPath(), templatesDir()));
    const QString reference = templatesDir() + "/Targets/Sample 4x6 D50.txt";
    const QString beside = templatesDir() + "/Targets/.vx-0badcafe.tmp";
    ASSERT_TRUE(QFile::rename(reference, beside));
    ASSERT_FALSE(vxWriteFile(reference, "vexa 5 is saving a file here 0123456789abcdef0123456789abcdef\n").isEmpty());
    const QString sample = jobsDir() + "/Sample.xml";
    QDir().mkpath(jobsDir());
    // the other instance's save puts the whole file in place as this one writes the job
    vxBeforeRename = [&](const char* to) {
        if (QFile::decodeName(to) == sample && QFileInfo::exists(beside)) {
            EXPECT_TRUE(QFile::remove(reference) && QFile::rename(beside, reference));
        }
    };
    const auto restore = qScopeGuard([] { vxBeforeRename = nullptr; });
    QString why;
    EXPECT_FALSE(vx_installSampleJob(templatesDir(), jobsDir(), vx_Application::filmCurvesDirPath(),
                                     vx_Application::tempDirPath(), &why));
    vxBeforeRename = nullptr;
    EXPECT_FALSE(QFileInfo::exists(beside));
    EXPECT_EQ(why.toStdString(), QCoreApplication::translate("vexaQt", "another program was writing the sample's files "
                                                                      "at the same moment").toStdString());
    EXPECT_FALSE(QFileInfo::exists(sample)) << vxReadFile(sample).left(200).toStdString();
    // with the whole template, the next try installs it
    ASSERT_TRUE(vx_installSampleJob(templatesDir(), jobsDir(), vx_Application::filmCurvesDirPath(),
                                    vx_Application::tempDirPath()));
    EXPECT_FALSE(vxReadFile(sample).contains("vexa 5 is saving"));
}

// What keeps a first start from installing the sample is told with its path and what the user can
// do about it, and stays as it is; the next start that can installs the sample.
TEST_F(ControllerTest, ASampleJobNotInstalledNamesWhatIsInItsWay)
{
    enum What { Folder, File, EmptyFile };
    struct Case
    {
        const char* what;
        QString at;       // what is in the way
        What is;
        const char* todo; // what the message asks of the user
    } cases[] = {
        {"a file where the templates' folder is made", "/Templates", File, "move or rename that file"},
        {"a file where a folder of the templates is made", "/Templates/Targets", File, "move or rename that file"},
        {"a folder at the sample job's name", "/Jobs/Sample.xml", Folder, "move or rename it"},
        {"a file of the user's at the sample template's name that does not read", "/Templates/Targets/Sample 4x6.xml",
         File, "move it elsewhere"},
        // as a save takes a name, and no save holds it: no program is writing it
        {"an empty file at the name of the sample's shot", QString("/Templates/Samples/") + cSampleShotFile, EmptyFile,
         "is empty and holds the name of one of the sample's files; remove it"},
    };
    int round = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        firstStartIn(QStringLiteral("sample-in-the-way-%1").arg(++round));
        QDir().mkpath(jobsDir());
        const QString at = QFileInfo(jobsDir()).path() + k.at;
        const QByteArray mine = k.is == File ? "mine" : "";
        if (k.is == Folder) {
            ASSERT_TRUE(QDir().mkpath(at));
        } else {
            QDir().mkpath(QFileInfo(at).path());
            QFile file(at);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(mine) == mine.size());
            // there since a while before this start
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
        }
        DebugCapture log;
        vexaQt& c = start();
        EXPECT_FALSE(log.has("is still held for a save")) << "no save is waited for";
        EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString().toStdString(), "Sample Job Not Installed");
        const QString message = c.m_currentJob.value("alertCriticalMessage").toString();
        EXPECT_TRUE(message.contains("\"" + at + "\"")) << message.toStdString();
        EXPECT_TRUE(message.contains(k.todo)) << message.toStdString();
        EXPECT_TRUE(vx_Settings::instance()->sampleJobPending());
        EXPECT_TRUE(k.is == Folder ? QFileInfo(at).isDir() : QFileInfo(at).isFile() && vxReadFile(at) == mine);
        c.releaseJobs();
        // moved away by the user: the next start installs the sample
        ASSERT_TRUE(k.is == Folder ? QDir(at).removeRecursively() : QFile::remove(at));
        vexaQt& next = start();
        EXPECT_EQ(next.m_currentJob.value("alertCriticalTitle").toString().toStdString(), "");
        EXPECT_EQ(jobNames(), QStringList({"Sample"}));
        EXPECT_FALSE(vx_Settings::instance()->sampleJobPending());
        next.releaseJobs();
    }
}

} // namespace
