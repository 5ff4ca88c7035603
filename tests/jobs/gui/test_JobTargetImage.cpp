// A target's picture: the picture file, then the stored picture data, then the built-in picture.
#include <gtest/gtest.h>

#include "../JobsTestSupport.h"
#include "vx_Job.h"
#include "vx_JobList.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <memory>

namespace {

QString pngBase64(const QSize& size, Qt::GlobalColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// CRC-32 of PNG chunks (ISO 3309 polynomial, reflected).
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

TEST(JobTargetImage, Fallbacks)
{
    vx_Job job("", "");
    EXPECT_TRUE(job.targetImage(-1).isNull()) << "no targets";

    vx_targetInfo* fromFile = makeTarget("File");
    fromFile->mTargetFullResFilePath = "Targets/chart.png";
    QDir().mkpath(templatesFolder() + "/Targets");
    QImage(30, 20, QImage::Format_RGB32).save(templatesFolder() + "/Targets/chart.png");
    fromFile->mTargetImageData = pngBase64(QSize(7, 7), Qt::red);
    vx_targetInfo* stored = makeTarget("Stored");
    stored->mTargetImageData = "\n\t\t" + pngBase64(QSize(12, 5), Qt::green) + "\t\t\t";
    vx_targetInfo* none = makeTarget("None");
    none->mTargetFullResFilePath = "Targets/missing.png";
    job.mTargets.setTargetInfo(fromFile);
    job.mTargets.setTargetInfo(stored);
    job.mTargets.setTargetInfo(none);

    EXPECT_EQ(job.targetImage(0).size(), QSize(30, 20)) << "the picture file first";
    EXPECT_EQ(job.targetImage(-1).size(), QSize(30, 20)) << "the current target";
    EXPECT_EQ(job.targetImage(1).size(), QSize(12, 5)) << "then the stored data";
    const QPixmap missing = job.targetImage(2);
    ASSERT_FALSE(missing.isNull()) << "then the built-in picture";
    EXPECT_EQ(missing.toImage().convertToFormat(QImage::Format_RGB32),
              QImage(":/images/missing-target.png").convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(job.targetImage(5).isNull());
    EXPECT_TRUE(job.targetImage(3).isNull());
    job.selectTarget(4);
    EXPECT_TRUE(job.targetImage(-1).isNull());
}

TEST(JobTargetImage, HugeStoredPictureIsNotDecoded)
{
    // A PNG header claiming 60000 x 60000 pixels: the built-in picture is shown, nothing is
    // allocated for the claim.
    QByteArray png = QByteArray::fromBase64(pngBase64(QSize(1, 1), Qt::red).toLatin1());
    png[16] = 0; png[17] = 0; png[18] = char(0xEA); png[19] = char(0x60);
    png[20] = 0; png[21] = 0; png[22] = char(0xEA); png[23] = char(0x60);
    const quint32 crc = crc32(png.mid(12, 17));  // chunk type and data of IHDR
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    {
        QBuffer check(&png);
        ASSERT_EQ(QImageReader(&check).size(), QSize(60000, 60000)) << "the claim is read";
    }
    vx_Job job("", "");
    vx_targetInfo* t = makeTarget("Huge");
    t->mTargetImageData = QString::fromLatin1(png.toBase64());
    job.mTargets.setTargetInfo(t);
    EXPECT_EQ(job.targetImage(0).size(), QImage(":/images/missing-target.png").size());
}

TEST(JobTargetImage, ListAsksForTheCurrentTarget)
{
    QTemporaryDir dir;
    vxWriteFile(dir.path() + "/j.xml", "<Job><Job_ID>I</Job_ID><Job_HumanReadable>h</Job_HumanReadable>"
                                       "<targetdescription><name>T</name></targetdescription></Job>");
    std::unique_ptr<vx_JobListIF> list(vx_JobListIF::create(dir.path(), "", ""));
    EXPECT_FALSE(list->targetImage("I").isNull());
    EXPECT_TRUE(list->targetImage("other").isNull());
}
