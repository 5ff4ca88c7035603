// The image provider "targets" of the QML pages: "image://targets/" + the percent-encoded name of
// a job + "." + a target index gives that target's picture. The engine owns the provider and calls
// it on the GUI thread, where the job list lives.
#pragma once

#include <QPixmap>
#include <QQuickImageProvider>
#include <QString>

#include <functional>

class vx_JobListIF;

class CppTargetIconProvider : public QQuickImageProvider
{
public:
    // Where the jobs are looked up: the job list of the moment (null: none yet).
    using JobListSource = std::function<vx_JobListIF*()>;

    explicit CppTargetIconProvider(JobListSource jobList);

    // The picture at its own size (the requested size is not used); a name of no job gives
    // ":/images/wrong-image.png", an index the job lacks ":/images/missing-target.png".
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The job name and target index of an identifier: the text is percent-decoded, then split at
    // its last "."; the index is 0 when there is no "." or no number after it.
    static void splitIdentifier(const QString& id, QString& jobName, int& index);

private:
    QPixmap picture(const QString& id) const;

    JobListSource mJobList;
};
