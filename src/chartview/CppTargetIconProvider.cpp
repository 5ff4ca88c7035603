#include "CppTargetIconProvider.h"

#include <QUrl>

#include "vx_JobIF.h"
#include "vx_JobListIF.h"

static void initPictureResources()
{
    Q_INIT_RESOURCE(chartview_assets);
    Q_INIT_RESOURCE(jobs);
}

CppTargetIconProvider::CppTargetIconProvider(JobListSource jobList)
    : QQuickImageProvider(QQuickImageProvider::Pixmap), mJobList(std::move(jobList))
{
    initPictureResources();
}

void CppTargetIconProvider::splitIdentifier(const QString& id, QString& jobName, int& index)
{
    const QString text = QUrl::fromPercentEncoding(id.toUtf8());
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    jobName = dot < 0 ? text : text.left(dot);
    index = dot < 0 ? 0 : text.mid(dot + 1).toInt();
}

QPixmap CppTargetIconProvider::picture(const QString& id) const
{
    QString name;
    int index = 0;
    splitIdentifier(id, name, index);
    vx_JobListIF* jobs = name.isEmpty() || !mJobList ? nullptr : mJobList();
    for (int i = 0; jobs && i < jobs->size(); ++i) {
        const vx_JobIF* job = jobs->getJob(i);
        if (!job || job->humanReadableJobName() != name) continue;
        // A negative index would mean the job's current target to the job.
        QPixmap target = index >= 0 ? job->targetImage(index) : QPixmap();
        return target.isNull() ? QPixmap(QStringLiteral(":/images/missing-target.png")) : target;
    }
    return QPixmap(QStringLiteral(":/images/wrong-image.png"));
}

QPixmap CppTargetIconProvider::requestPixmap(const QString& id, QSize* size, const QSize&)
{
    const QPixmap result = picture(id);
    if (size) *size = result.size();
    return result;
}
