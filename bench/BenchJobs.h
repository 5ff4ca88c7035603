// Job files for a benchmark's home: the sample job a first start writes, and copies of it under
// their own names and identities, so that the job list is as long as a studio keeps it.
#pragma once

#include <QFile>
#include <QString>

// Writes count - 1 copies of folder/Sample.xml beside it ("Job 00001.xml" ...), each with its own
// Job_ID; false when the sample is missing or a copy could not be written.
inline bool benchFillJobs(const QString& folder, int count)
{
    QFile sample(folder + "/Sample.xml");
    if (folder.isEmpty() || !sample.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(sample.readAll());
    const int a = text.indexOf("<Job_ID>"), b = text.indexOf("</Job_ID>");
    if (a < 0 || b < a) return false;
    for (int i = 1; i < count; ++i) {
        const QString name = QStringLiteral("Job %1").arg(i, 5, 10, QLatin1Char('0'));
        QString job = text;
        job.replace(a + 8, b - a - 8, QStringLiteral("bench-%1").arg(i));
        QFile f(folder + "/" + name + ".xml");
        if (!f.open(QIODevice::WriteOnly) || f.write(job.toUtf8()) < 0) return false;
    }
    return true;
}
