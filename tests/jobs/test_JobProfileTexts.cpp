// The texts a profile carries: the EXIF facts of the chart images (written into test TIFFs by
// exiftool and compared with what exiftool prints) and the job file without target pictures and
// job info; both well-formed for xmllint.
#include <gtest/gtest.h>

#include "ImageTestFiles.h"
#include "PreparedJob.h"

namespace {

// Runs exiftool once for several commands (its -execute separates them); each command's output
// lines, without the file-name lines exiftool puts between files.
QStringList exiftool(const QList<QStringList>& commands)
{
    QStringList args;
    for (const QStringList& command : commands)
        args << command << "-execute";
    QByteArray out;
    if (!runTool("exiftool", args, &out))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith("========") && !line.startsWith("{ready"))
            lines << line;
    return lines;
}

} // namespace

TEST(JobProfileTexts, ImageInfoAsExiftoolPrintsTheFacts)
{
    if (!haveTool("exiftool") || !haveXmllint())
        GTEST_SKIP() << "exiftool or xmllint is not installed";
    const QString first = writeTiff("exif & <1>.tif", TiffSpec());
    const QString second = writeTiff("exif2.tif", TiffSpec());
    const QString third = writeTiff("exif3.tif", TiffSpec());
    const QString plain = writeTiff("plain.tif", TiffSpec());
    ASSERT_FALSE(first.isEmpty() || second.isEmpty() || third.isEmpty() || plain.isEmpty());
    const QStringList write = {"-q", "-overwrite_original"};
    exiftool({write + QStringList{"-ExposureTime=1/125", "-FNumber=2.8", "-ISO=100", "-FocalLength=50",
                                  "-ApertureValue=2.8", first},
              write + QStringList{"-ExposureTime=10", "-FNumber=8", "-FocalLength=35.5", second},
              write + QStringList{"-ExposureTime=1/20000", third}});

    PreparedJob job;
    const QString paths[] = {first, second, third, plain};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(job.chartImage(i).loadImage(paths[i], false), Image::eLoaded) << i;
        job.setChartPath(i, paths[i]);
    }
    // An image beyond the chart paths has no file name.
    job.chartImage(4);
    const QString xml = job.imageInfoXml();
    EXPECT_EQ(runXmllint(xml, {"--noout"}), 0) << xml.toStdString();

    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<imageInfos>\n"
              "\t<image>\n\t\t<fileName>exif &amp; &lt;1&gt;.tif</fileName>\n"
              "\t\t<exposureTime>1/125</exposureTime>\n\t\t<fNumber>2.8</fNumber>\n"
              "\t\t<aperture>2.97085</aperture>\n\t\t<isoSpeed>100</isoSpeed>\n\t\t<focalLength>50</focalLength>\n"
              "\t</image>\n"
              "\t<image>\n\t\t<fileName>exif2.tif</fileName>\n\t\t<exposureTime>10</exposureTime>\n"
              "\t\t<fNumber>8</fNumber>\n\t\t<focalLength>35.5</focalLength>\n\t</image>\n"
              "\t<image>\n\t\t<fileName>exif3.tif</fileName>\n\t\t<exposureTime>5e-05</exposureTime>\n\t</image>\n"
              "\t<image>\n\t\t<fileName>plain.tif</fileName>\n\t</image>\n"
              "\t<image>\n\t</image>\n"
              "</imageInfos>\n")
        << xml.toStdString();
    EXPECT_EQ(xmllintText(xml, "/imageInfos/image[1]/fileName"), "exif & <1>.tif");
    // The independent reader of the same files: 1/125, 2.8 and 10 as it prints them, 5e-05 as a
    // number.
    const QStringList printed = exiftool({{"-q", "-s3", "-ExposureTime", "-FNumber", first, second},
                                          {"-q", "-s3", "-n", "-ExposureTime", third}});
    ASSERT_EQ(printed.size(), 5) << printed.join(" | ").toStdString();
    EXPECT_EQ(xmllintText(xml, "/imageInfos/image[1]/exposureTime"), printed[0]);
    EXPECT_EQ(xmllintText(xml, "/imageInfos/image[1]/fNumber"), printed[1]);
    EXPECT_EQ(xmllintText(xml, "/imageInfos/image[2]/exposureTime"), printed[2]);
    EXPECT_EQ(xmllintText(xml, "/imageInfos/image[3]/exposureTime"), printed[4]);
}

TEST(JobProfileTexts, JobTextWithoutPicturesAndJobInfo)
{
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    PreparedJob fresh;
    EXPECT_TRUE(fresh.jobDataXml(false).isEmpty());
    EXPECT_TRUE(fresh.jobDataXml(true).isEmpty());

    PreparedJob job;
    vx_targetInfo* t = makeTarget("Chart & One");
    t->mReferenceData = referenceData(4);
    t->mTargetImageData = QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");
    job.mTargets.setTargetInfo(t);
    job.mInfo.mCreator = "Private Person";
    job.mInfo.mEmail = "me@example.org";
    job.mInfo.mAddress = "Line one\nLine two";
    const QString path = QString::fromStdString(vxTestSandbox()) + "/texts-job.xml";
    const QByteArray written = job.makeExportXMLString().toUtf8();
    ASSERT_FALSE(vxWriteFile(path, written).isEmpty());
    job.setJobFilePath(path);

    const QString whole = job.jobDataXml(false);
    EXPECT_EQ(whole, QString::fromUtf8(written));
    ASSERT_TRUE(whole.contains("<targetimage>"));
    ASSERT_TRUE(whole.contains("<JobInfo>"));

    const QString filtered = job.jobDataXml(true);
    EXPECT_EQ(runXmllint(filtered, {"--noout"}), 0) << filtered.toStdString();
    EXPECT_FALSE(filtered.contains("<targetimage>"));
    EXPECT_FALSE(filtered.contains("JobInfo"));
    EXPECT_FALSE(filtered.contains("Private Person"));
    EXPECT_FALSE(filtered.contains("example.org"));
    EXPECT_TRUE(filtered.contains("Chart &amp; One"));
    EXPECT_EQ(xmllintText(filtered, "count(/Job/Targets/targetdescription)"), "1");

    // A picture on a line with other elements takes that line along; the text ends at a zero
    // byte; an empty job info element goes too.
    vxWriteFile(path, QByteArray("<Job>\n<a>1</a><targetimage>xx</targetimage>\n<JobInfo/>\n<b>2</b>\n</Job>\n")
                          + QByteArray(1, '\0') + "<tail/>");
    EXPECT_EQ(job.jobDataXml(true), "<Job>\n<b>2</b>\n</Job>\n");
    EXPECT_EQ(job.jobDataXml(false), "<Job>\n<a>1</a><targetimage>xx</targetimage>\n<JobInfo/>\n<b>2</b>\n</Job>\n");
}

// A profile records the settings its run took: a value chosen for the run only, or changed and
// not saved, replaces the file's in the job text; an unchanged job carries its file as it is.
TEST(JobProfileTexts, JobTextRecordsTheSettingsOfTheRun)
{
    PreparedJob job;
    vx_targetInfo* t = makeTarget("Chart");
    t->mReferenceData = referenceData(4);
    job.mTargets.setTargetInfo(t);
    const QString path = QString::fromStdString(vxTestSandbox()) + "/run-job.xml";
    ASSERT_FALSE(vxWriteFile(path, job.makeExportXMLString().toUtf8()).isEmpty());
    job.setJobFilePath(path);
    const QString saved = job.jobDataXml(true);
    ASSERT_TRUE(saved.contains("<ExpertProfileTypeCamera>Art Repro / Archival</ExpertProfileTypeCamera>"));
    ASSERT_TRUE(saved.contains(QString::fromUtf8("<ExpertProfileOptimization>\u0394E 2000</ExpertProfileOptimization>")));
    EXPECT_EQ(job.runJobDataXml(), saved);

    job.expertSettings()->valueChanged("profileTypeCamera", "Photography", true);
    job.expertSettings()->valueChanged("profileOptimization", QString::fromUtf8("\u0394E 94"), false);
    const QString run = job.runJobDataXml();
    EXPECT_TRUE(run.contains("<ExpertProfileTypeCamera>Photography</ExpertProfileTypeCamera>")) << run.toStdString();
    EXPECT_TRUE(run.contains(QString::fromUtf8("<ExpertProfileOptimization>\u0394E 94</ExpertProfileOptimization>")));
    EXPECT_FALSE(run.contains("<ExpertProfileTypeCamera>Art Repro"));
    EXPECT_EQ(run.count("<ExpertSettings>"), 1);
    // the rest of the file as it is
    const int at = saved.indexOf("</ExpertSettings>");
    EXPECT_EQ(run.mid(run.indexOf("</ExpertSettings>")), saved.mid(at));
    EXPECT_EQ(run.left(run.indexOf("<ExpertSettings>")), saved.left(saved.indexOf("<ExpertSettings>")));
    // the file itself keeps its stored values
    EXPECT_TRUE(job.makeExportXMLString().contains("Art Repro / Archival"));
}
