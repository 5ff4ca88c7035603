// The chart item's display profile and profile tag on real loads: a TIFF written by libtiff with
// LittleCMS's sRGB profile embedded, the same without, a synthetic DNG for Capture One or DNG
// camera profiles, and a created profile whose DNG camera profile of the same name waits in the
// camera profile folder.
#include "ChartItemTestSupport.h"
#include "vx_test_tiff.h"

#include "DngTestWriter.h"
#include "DcpTestWriter.h"
#include "DcpProfile.h"
#include "qmrk_ColorProfileDCPIF.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

namespace {

// A 16-bit RGB TIFF of a grey ramp, with the profile embedded when given.
QString writeTiff(const QString& name, const QByteArray& profile)
{
    return vx_writeRgb16Tiff(QDir::tempPath() + "/" + name, 96, 64,
                             [](uint32_t x, uint32_t y, int) { return uint16_t(x * 600 + y * 100); }, profile);
}

QByteArray dcpBytes()
{
    DcpTestWriter w;
    w.addMatrix(qmrk_DcpReader::eTag_ColorMatrix1, kDcpSampleColorMatrix);
    w.addShort(qmrk_DcpReader::eTag_CalibrationIlluminant1, 21);
    w.addText(qmrk_DcpReader::eTag_ProfileName, "Studio");
    return w.bytes();
}

class ChartItemProfileLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.list = &list;
        job = std::make_unique<vx_Job>(QDir::tempPath(), QDir::tempPath());
        job->setHumandReadableJobName("J");
        auto* t = new vx_targetInfo;
        t->mName = "T";
        t->mRows = 4;
        t->mColumns = 6;
        t->mReferenceData = "ref";
        job->mTargets.setTargetInfo(t);
        list.jobs << job.get();
        item.setJobByName("J");
    }
    bool load(const QString& path) { return loadShot(item, path); }

    FakeHost host;
    FakeJobList list;
    std::unique_ptr<vx_Job> job;
    CppImageWidget item;
};

} // namespace

TEST_F(ChartItemProfileLoad, ATiffsEmbeddedProfileIsShown)
{
    QSignalSpy delta(&item, &CppImageWidget::signalDeltaEChanged);
    ASSERT_TRUE(load(writeTiff("srgb.tif", srgbProfileBytes())));
    ASSERT_NE(item.overlay()->imageProfile(), nullptr);
    EXPECT_FALSE(item.overlay()->imageProfile()->isDCP());
    EXPECT_DOUBLE_EQ(item.property("qaSliderValue").toDouble(), 1.0);
    EXPECT_EQ(delta.count(), 0);
    EXPECT_EQ(host.tag, "ICC");

    ASSERT_TRUE(load(writeTiff("plain.tif", QByteArray())));
    EXPECT_EQ(item.overlay()->imageProfile(), nullptr);
}

TEST_F(ChartItemProfileLoad, ARawShotTagsCaptureOneOrDngProfiles)
{
    DngSpec spec;
    spec.width = 96;
    spec.height = 64;
    const QString dng = vxWriteFile(QDir::tempPath() + "/shot.dng", makeDng(spec));
    ASSERT_FALSE(dng.isEmpty());
    job->setC1InsteadOfDCP(true);
    ASSERT_TRUE(load(dng));
    EXPECT_TRUE(job->isRawImages());
    EXPECT_EQ(host.tag, "C1");
    job->setC1InsteadOfDCP(false);
    ASSERT_TRUE(load(dng));
    EXPECT_EQ(host.tag, "DCP");
}

TEST_F(ChartItemProfileLoad, ADngCameraProfileOfTheSameNameIsPreferred)
{
    DngSpec spec;
    spec.width = 96;
    spec.height = 64;
    const QString dng = vxWriteFile(QDir::tempPath() + "/raw.dng", makeDng(spec));
    ASSERT_TRUE(load(dng));
    ASSERT_TRUE(job->isRawImages());
    const QString icc = vxWriteFile(QDir::tempPath() + "/Studio.icc", srgbProfileBytes());
    const QString dcp = qmrk_ColorProfileDCPIF::dcpProfileBasePath() + "Studio.dcp";
    QFile::remove(dcp);

    item.setImageProfile(icc);
    ASSERT_NE(item.overlay()->imageProfile(), nullptr);
    EXPECT_FALSE(item.overlay()->imageProfile()->isDCP());

    ASSERT_FALSE(vxWriteFile(dcp, dcpBytes()).isEmpty());
    item.setImageProfile(icc);
    ASSERT_NE(item.overlay()->imageProfile(), nullptr);
    EXPECT_TRUE(item.overlay()->imageProfile()->isDCP());

    // Not for a job making Capture One profiles.
    job->setC1InsteadOfDCP(true);
    item.setImageProfile(icc);
    ASSERT_NE(item.overlay()->imageProfile(), nullptr);
    EXPECT_FALSE(item.overlay()->imageProfile()->isDCP());
    QFile::remove(dcp);
}
