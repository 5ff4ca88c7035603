// The "targets" picture provider: identifiers split at their last ".", percent-decoded names,
// unknown jobs and indexes, and a QML Image that shows a job's picture through it.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

#include <memory>

#include "CppTargetIconProvider.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_targetInfo.h"
#include "vx_test_env.h"

namespace {

// A PNG of a size and colour of its own, as a job file stores its target picture.
QString pngBase64(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// A job list of jobs whose one target shows a picture as wide as 10 + the job's position.
std::unique_ptr<vx_JobListIF> makeJobs(const QStringList& names)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/provider-jobs";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (int i = 0; i < names.size(); ++i) {
        struct NewJob : vx_Job
        {
            explicit NewJob(const QString& name) : vx_Job(vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath())
            {
                mJobID = mHumanReadableJobName = name;
            }
        } job(names[i]);
        auto* target = new vx_targetInfo();
        target->mName = target->mModel = QStringLiteral("T");
        target->mTargetImageData = pngBase64(QSize(10 + i, 5), Qt::red);
        job.mTargets.setTargetInfo(target);
        QFile f(dir + "/" + names[i] + ".xml"); // a job is named after its file
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(job.makeExportXMLString().toUtf8());
    }
    return std::unique_ptr<vx_JobListIF>(
        vx_JobListIF::create(dir, vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath()));
}

TEST(TargetIconProvider, SplitsAtTheLastDotAfterDecoding)
{
    const struct
    {
        const char* id;
        const char* name;
        int index;
    } cases[] = {
        {"Studio.A.3", "Studio.A", 3}, {"Studio", "Studio", 0}, {".0", "", 0}, {"Studio.x", "Studio", 0},
        {"A%231%2050%25.v2.1", "A#1 50%.v2", 1}, {"A#1 50%25.v2.0", "A#1 50%.v2", 0}, {"Job.-1", "Job", -1},
    };
    for (const auto& c : cases) {
        QString name;
        int index = -7;
        CppTargetIconProvider::splitIdentifier(c.id, name, index);
        EXPECT_EQ(name.toStdString(), c.name) << c.id;
        EXPECT_EQ(index, c.index) << c.id;
    }
}

TEST(TargetIconProvider, PicturesOfJobsUnknownNamesAndIndexes)
{
    auto jobs = makeJobs({"Studio.A", "Studio"});
    ASSERT_EQ(jobs->size(), 2);
    CppTargetIconProvider provider([&] { return jobs.get(); });
    const QSize wrong = QImage(":/images/wrong-image.png").size();
    const QSize missing = QImage(":/images/missing-target.png").size();
    ASSERT_FALSE(wrong.isEmpty());
    ASSERT_FALSE(missing.isEmpty());
    int studioA = -1, studio = -1;
    for (int i = 0; i < 2; ++i) (jobs->getJob(i)->humanReadableJobName() == "Studio" ? studio : studioA) = 10 + i;

    const struct
    {
        const char* id;
        QSize size;
    } cases[] = {
        {"Studio.A.0", {studioA, 5}}, {"Studio.A.3", missing}, {"Studio", {studio, 5}},
        {".0", wrong},                {"Studio.x", {studio, 5}}, {"Nobody.0", wrong},
        {"Studio.7", missing},        {"Studio.-1", missing},
    };
    for (const auto& c : cases) {
        QSize written;
        const QPixmap p = provider.requestPixmap(c.id, &written, QSize(1, 1));
        EXPECT_EQ(p.size(), c.size) << c.id;
        EXPECT_EQ(written, c.size) << c.id;
    }
    // without a job list yet
    CppTargetIconProvider early([] { return nullptr; });
    EXPECT_EQ(early.requestPixmap("Studio.0", nullptr, QSize()).size(), wrong);
}

TEST(TargetIconProvider, QmlImageShowsAJobWithAwkwardCharacters)
{
    auto jobs = makeJobs({"A#1 50%.v2"});
    QQmlEngine engine;
    engine.addImageProvider("targets", new CppTargetIconProvider([&] { return jobs.get(); }));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.5\nImage { source: \"image://targets/\" + encodeURIComponent(\"A#1 50%.v2\") + \".0\" }",
                      QUrl());
    std::unique_ptr<QObject> image(component.create());
    ASSERT_NE(image, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(image->property("status").toInt(), 1); // Image.Ready
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(10, 5));
}

} // namespace
