// The job file: the text a job is saved as, and reading a job file back.

#include "vx_Job.h"
#include "vx_JobsLog.h"

#include "platform/RegularFile.h"
#include "vx_targetInfo.h"
#include "xmlhelper.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

QString fieldLine(const char* tag, const QString& text)
{
    const QString t = QLatin1String(tag);
    return QStringLiteral("\t<") + t + QLatin1Char('>') + text + QStringLiteral("</") + t + QStringLiteral(">\n");
}

// The job's name from its file: the file name less its ".xml" suffix (any case) only, so that
// "A.B.xml" is the job "A.B" and saving it rewrites that same file.
QString jobNameFromFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
}

void debugLine(const QString& text)
{
    qCDebug(vxJobs).noquote() << QStringLiteral("vx_Job::readFromXML ") + text;
}

} // namespace

QString vx_Job::makeExportXMLString()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += QStringLiteral("<Job>\n");
    xml += fieldLine("Job_HumanReadable", vx_xmlText(mHumanReadableJobName));
    xml += fieldLine("Job_InitiallyDisabled", boolText(mInitiallyDisabled));
    xml += fieldLine("Job_ID", vx_xmlText(mJobID));
    xml += fieldLine("Job_ExpertSetName", vx_xmlText(mExpertSetName));
    xml += fieldLine("Job_IsC1InsteadOfDCP", boolText(mIsC1InsteadOfDCP));
    xml += mExpertSettings.makeExportXMLString();
    xml += mInfo.makeExportXMLString();
    xml += mTargets.makeExportXMLString(true);
    xml += QStringLiteral("</Job>\n");
    return xml;
}

void vx_Job::readFromXML(const QString& path)
{
    mJobFilePath = path;
    mReadAsJob = false;
    {
        QString why;
        QFile file;
        if (!vx_platform::openRegularFile(path, file, &why)) {
            mReadStatus = eCannotOpen;
            mFileStamp.clear();
            mReadErrorText = why;
            qCDebug(vxJobs).noquote() << QStringLiteral("vx_Job::readFromXML cannot open %1: %2").arg(path, mReadErrorText);
            return;
        }
    }
    mReadStatus = eReadComplete;
    mReadErrorText.clear();
    auto stop = [&](eReadStatus status, const QString& why) {
        mReadStatus = status;
        mReadErrorText = why;
    };

    // A file that does not parse reads as an empty document, whose root is not "Job".
    QDomDocument document;
    QString parseError;
    vx_XmlFault fault = vx_XmlFault::None;
    if (!vx_loadXmlDocument(path, document, &parseError, &fault, &mFileStamp))
        stop(fault == vx_XmlFault::TooDeep ? eTooDeep : eNotParsed, parseError);
    const QDomElement root = document.documentElement();
    auto read = [&](const char* tag) { return checkAndReadTagToText(root, QLatin1String(tag), nullptr); };

    [&] {
        // The loader's line has said why; there is no tree to look at.
        if (mReadStatus == eTooDeep)
            return;
        if (root.tagName() != QLatin1String("Job")) {
            debugLine(QStringLiteral("first Node is not \"Job\", exiting"));
            if (mReadStatus == eReadComplete)
                stop(eReadIncomplete, QStringLiteral("the root element is not \"Job\""));
            return;
        }
        mJobID = read("Job_ID");
        if (mJobID.isEmpty())
            return stop(eReadIncomplete, QStringLiteral("no Job_ID"));
        mHumanReadableJobName = read("Job_HumanReadable");
        if (mHumanReadableJobName.isEmpty())
            return stop(eReadIncomplete, QStringLiteral("no Job_HumanReadable"));
        mReadAsJob = true;
        mExpertSetName = read("Job_ExpertSetName");
        mIsC1InsteadOfDCP = read("Job_IsC1InsteadOfDCP") == QLatin1String("true");
        mInitiallyDisabled = read("Job_InitiallyDisabled") == QLatin1String("true");

        // At most one of each: several mean the file is not one job's.
        auto readSingle = [&](const QString& tag, const std::function<void(const QDomElement&)>& readElement) {
            const QDomNodeList found = root.elementsByTagName(tag);
            if (found.size() > 1) {
                debugLine(QStringLiteral("found multiple %1 tags ERROR").arg(tag));
                stop(eReadIncomplete, QStringLiteral("several %1 elements").arg(tag));
                return false;
            }
            if (found.size() == 1)
                readElement(found.at(0).toElement());
            return true;
        };
        if (!readSingle(QStringLiteral("ExpertSettings"), [&](const QDomElement& e) { mExpertSettings.readFromXML(e); }))
            return;
        if (!readSingle(QStringLiteral("JobInfo"), [&](const QDomElement& e) { mInfo.readFromXML(e); }))
            return;

        const QString targetTag = QStringLiteral("targetdescription");
        const QDomNodeList targets = root.elementsByTagName(targetTag);
        if (targets.isEmpty()) {
            debugLine(QStringLiteral("something is wrong with the targetdescription tag ERROR"));
            return stop(eReadIncomplete, QStringLiteral("no targetdescription element"));
        }
        // Each target reads its fields from the elements below it. A target inside another
        // would be read once more for every target around it, and its fields would count as
        // repeated in those: no job file is written so. Without that the targets' elements are
        // disjoint, and reading all of them costs one pass over the file per field.
        for (int i = 0; i < targets.size(); ++i) {
            if (!targets.at(i).toElement().elementsByTagName(targetTag).isEmpty()) {
                debugLine(QStringLiteral("a targetdescription inside a targetdescription ERROR"));
                return stop(eMalformed, QStringLiteral("a targetdescription element inside another"));
            }
        }
        QList<vx_targetInfo*> taken;
        for (int i = 0; i < targets.size(); ++i) {
            auto* target = new vx_targetInfo();
            target->readFromXML(targets.at(i).toElement());
            if (target->mName.isEmpty())
                delete target;
            else
                taken.append(target);
        }
        mTargets.setTargetInfos(taken);
    }();

    mHumanReadableJobName = jobNameFromFile(path);
    checkCloneTargets();
}

bool vx_Job::isFileChangedSinceRead(const QString& path) const
{
    return !mFileStamp.isEmpty() && vx_fileStamp(path) != mFileStamp;
}
