// A DNG camera profile job makes the same profile whatever the order of the user's steps: each
// setting of the camera profile (its type, the exposure offset, the optimization, the light and the
// observer of the chart's spectra, the quality control) chosen in the job file before the first
// drop, or on the page before a further shot's drop, while the last shot's load is under way,
// before START, or on the run's settings page that START opens (SettingsOrder.h), from raw DNG
// shots of the simulated camera (CameraProfileRuns.h) driven through the whole program
// (EndToEnd.h). The profiles are judged by exiftool, which shares no code with ours: every tag
// that carries what a profile does holds the same values, and the result tells the same.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CameraProfileRuns.h"
#include "EndToEnd.h"
#include "ExiftoolSupport.h"
#include "SettingsOrder.h"
#include "SimulatedCamera.h"
#include "vx_Application.h"
#include "vx_test_env.h"

using namespace camruns;
using namespace settingsorder;

namespace {

// The settings of a camera profile job that its run reads, each with a value other than the job's
// own: each but the quality control reaches the profile (Repro+ its reference lifted in the
// mid-tones, the offset its BaselineExposureOffset, the others its matrix), the optimization the
// result's figure; the quality control, which a camera profile's fit does not read, must leave
// both as they are. The camera's light (one or two) decides how many shots the job asks for: it
// is chosen with the job, before any drop, and stays out of the orders.
const RunSettings kCameraSettings = {
    {"profileTypeCamera", "ExpertProfileTypeCamera", "Repro+"},
    {"exposureOffset", "ExpertExposureOffset", "1"},
    {"profileOptimization", "ExpertProfileOptimization", "\u0394E 94"},
    {"ICCIlluminant", "ExpertIlluminantICC", "CIE_D65"},
    {"observer", "ExpertObserver", "10-Degree"},
    {"qualityControl", "ExpertQualityControl", "Metamorfoze"},
};

// A job's shots as raw DNGs in folder: "<name>.dng" the first, "<name> <k>.dng" the further ones.
struct RawShots
{
    std::vector<simcam::Shot> shots;
    QString first;
    QStringList further;
};

// Writes the shots once, for every run of the orders to drop: the first through the template the
// jobs are made from, the further ones through templates of their own beside them.
bool writeRawShots(const simcam::Chart& chart, const QString& folder, const QString& name, RawShots& raw)
{
    raw.first = name + ".dng";
    if (!writeRawJobAndShot(chart, raw.shots[0], name, folder)) return false;
    const QString own = folder + "/" + name + " templates";
    for (size_t k = 1; k < raw.shots.size(); ++k) {
        const vx_SampleChart sample = rawSample(raw.shots[k]);
        raw.further << QStringLiteral("%1/%2 %3.dng").arg(folder, name).arg(k);
        if (!vx_writeSampleChart(own, sample) || !writeRawShot(own, sample, raw.shots[k], raw.further.back()))
            return false;
    }
    return true;
}

// The tags exiftool reads from a camera profile, the tables of the colour look too, but those of
// the file and the profile's name (the job's, which each run names otherwise).
QJsonObject profileTags(const QString& path)
{
    QJsonObject tags = exiftoolTags(path.toStdString(), {"ProfileHueSatMapData1", "ProfileHueSatMapData2",
                                                         "ProfileHueSatMapData3", "ProfileLookTableData"});
    for (const QString& key : tags.keys())
        if (key == "SourceFile" || key == "ProfileName" || key.startsWith("File") || key == "Directory"
            || key.startsWith("ExifTool"))
            tags.remove(key);
    return tags;
}

// The numbers a tag's value holds (a number, or a text of numbers); none for other texts.
std::vector<double> numbersOf(const QJsonValue& v)
{
    if (v.isDouble()) return {v.toDouble()};
    std::vector<double> numbers;
    for (const QString& word : v.toString().split(' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        numbers.push_back(word.toDouble(&ok));
        if (!ok) return {};
    }
    return numbers;
}

// The tags of a that b lacks or holds otherwise, each with the largest difference of its numbers
// (relative to the value's size, 1 at least); empty where all are alike.
QStringList differingTags(const QJsonObject& a, const QJsonObject& b, double tolerance, double& largest)
{
    QStringList differing;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        if (!a.contains(key) || !b.contains(key)) {
            differing << key + " (in one only)";
            continue;
        }
        const std::vector<double> x = numbersOf(a[key]), y = numbersOf(b[key]);
        if (x.empty() || x.size() != y.size()) {
            if (a[key] != b[key]) differing << key;
            continue;
        }
        double apart = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
            apart = std::max(apart, std::abs(x[i] - y[i]) / std::max(1.0, std::abs(x[i])));
        largest = std::max(largest, apart);
        if (apart > tolerance) differing << QStringLiteral("%1 (%2 apart)").arg(key).arg(apart);
    }
    return differing;
}

// Runs the camera profile job of that name on the shots, its settings chosen in that order (the
// camera's two lights in the job file where dual), to the result; keeps the run.
void runInOrder(const simcam::Chart& chart, const RawShots& raw, const Order& order, bool dual, const QString& job,
                const QString& folder, vx_EndToEnd& run)
{
    {
        CameraProfilePaths paths;
        ASSERT_TRUE(installSpectralJob(chart, rawSample(raw.shots[0]), job));
        std::vector<FileSetting> inFile = order.inTheJob(kCameraSettings);
        if (dual) inFile.emplace_back("ExpertIlluminantCamera", "D65 + Std. Illuminant A");
        ASSERT_TRUE(setInJobFile(vx_Application::jobsDirPath() + "/" + job + ".xml", inFile));
    }
    const int shots = int(raw.shots.size());
    ASSERT_TRUE(dual || shots == 1 || pickChartFor(job, shots));
    run.arguments = QStringList{"-jobName", job, "-chartImage", raw.first, "-outputName", job};
    run.moreShots = raw.further;
    run.onPage = order.chooser(kCameraSettings, shots);
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
    ASSERT_TRUE(run.profilePath.endsWith(".dcp")) << run.profilePath.toStdString();
}

// A camera profile job of the shots (one light, or D65 and A where dual) makes the same profile
// whatever the order of the user's steps, and tells the same result. With straight, a run more
// whose settings reach the job's settings alone before START: START brings the shots to them.
void expectOneCameraProfileWhateverTheOrder(const simcam::Chart& chart, const std::vector<simcam::Shot>& shots,
                                            bool dual, bool straight, const QString& name)
{
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/" + name;
    QDir().mkpath(folder);
    RawShots raw{shots, {}, {}};
    ASSERT_TRUE(writeRawShots(chart, folder, name, raw));
    const int count = int(shots.size());
    const std::vector<Order> orders = ordersFor(kCameraSettings, count, straight);
    QJsonObject inTheJob;
    vx_EndToEnd first;
    for (size_t n = 0; n < orders.size(); ++n) {
        const QString text = orders[n].text(kCameraSettings, count);
        SCOPED_TRACE(text.toStdString());
        vx_EndToEnd run;
        const QString job = QStringLiteral("%1 run %2").arg(name).arg(n);
        ASSERT_NO_FATAL_FAILURE(runInOrder(chart, raw, orders[n], dual, job, folder, run));
        const QJsonObject tags = profileTags(run.profilePath);
        const QString message = QString(run.resultMessage).replace(job, "<job>");
        if (n == 0) {
            // Every setting reached the profile: the offset, the lights, and the type: a
            // Photography profile leaves the tone to the converter.
            std::printf("%s, the settings in the job: \"%s\": %s\n", qPrintable(name), qPrintable(run.resultTitle),
                        qPrintable(run.resultMessage));
            EXPECT_EQ(tags["BaselineExposureOffset"].toDouble(), 1.0);
            EXPECT_EQ(tags["CalibrationIlluminant1"].toInt(), dual ? 17 : 21);
            EXPECT_EQ(tags.contains("CalibrationIlluminant2"), dual);
            EXPECT_TRUE(run.resultMessage.startsWith(QString::fromUtf8("A mean \u0394E 94 of ")))
                << run.resultMessage.toStdString();
            std::printf("tags: %s\n", qPrintable(QStringList(tags.keys()).join(' ')));
            inTheJob = tags;
            first = run;
            first.resultMessage = message;
            continue;
        }
        double largest = 0.0;
        const QStringList differing = differingTags(inTheJob, tags, 1e-6, largest);
        std::printf("%s, %s: %lld tags, %.3g apart at most from the settings in the job\n", qPrintable(name),
                    qPrintable(text), static_cast<long long>(tags.size()), largest);
        EXPECT_TRUE(differing.isEmpty()) << differing.join(", ").toStdString();
        EXPECT_EQ(run.resultTitle.toStdString(), first.resultTitle.toStdString());
        EXPECT_EQ(message.toStdString(), first.resultMessage.toStdString());
    }
}

} // namespace

// Every setting of a camera profile job chosen before or after the drop of its one shot: one profile.
TEST(EndToEndCameraOrder, EachSettingBeforeOrAfterTheDropOfOneRawShotGivesOneProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    expectOneCameraProfileWhateverTheOrder(chart, {chart.shoot(kIlluminantD65, 0.8)}, false, false,
                                           QStringLiteral("Camera order 1"));
}

// The same with two shots of one light at other exposures, and settings that reach the job's
// settings alone before START.
TEST(EndToEndCameraOrder, EachSettingBeforeOrAfterEachDropOfTwoRawShotsGivesOneProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    expectOneCameraProfileWhateverTheOrder(chart, {chart.shoot(kIlluminantD65, 0.8), chart.shoot(kIlluminantD65, 0.56)},
                                           false, true, QStringLiteral("Camera order 2"));
}

// The same with a dual-light job's shots under D65 and under A.
TEST(EndToEndCameraOrder, EachSettingBeforeOrAfterEachDropOfADualJobGivesOneProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    expectOneCameraProfileWhateverTheOrder(chart, {chart.shoot(kIlluminantD65, 0.8), chart.shoot(kIlluminantA, 0.8)},
                                           true, false, QStringLiteral("Camera order dual"));
}

// The same with three shots of one light.
TEST(EndToEndCameraOrder, EachSettingBeforeOrAfterEachDropOfThreeRawShotsGivesOneProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    expectOneCameraProfileWhateverTheOrder(chart,
                                           {chart.shoot(kIlluminantD65, 0.8), chart.shoot(kIlluminantD65, 0.56),
                                            chart.shoot(kIlluminantD65, 0.64)},
                                           false, false, QStringLiteral("Camera order 3"));
}
