// Helpers of the job-model tests: an independent XML reader (xmllint), debug-line capture and
// the templates folder of the test run.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "vx_Application.h"
#include "vx_test_log.h"
#include "vx_jobTargets.h"
#include "vx_targetInfo.h"
#include "vx_test_env.h"
#include "xmlhelper.h"
#include "vx_wait.h"

// Runs xmllint with args over text written to a file; the exit code, and stdout in out.
inline int runXmllint(const QString& text, const QStringList& args, QByteArray* out = nullptr)
{
    const QString path = QString::fromStdString(vxTestSandbox()) + "/xmllint-input.xml";
    if (vxWriteFile(path, text.toUtf8()).isEmpty())
        return -1;
    QProcess p;
    p.start(QStringLiteral("xmllint"), args + QStringList{path});
    p.waitForFinished(kVxWaitMs);
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

inline bool haveXmllint() { return !QStandardPaths::findExecutable("xmllint").isEmpty(); }

// The text xmllint finds at an XPath (it prints one line feed after it).
inline QString xmllintText(const QString& text, const QString& xpath)
{
    QByteArray out;
    if (runXmllint(text, {"--xpath", "string(" + xpath + ")"}, &out) != 0)
        return QStringLiteral("<xmllint failed>");
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

// Debug lines written while a test part runs.
class DebugCapture
{
public:
    QStringList lines() const { return mLog.lines(); }

private:
    vx_LogCapture mLog;
};

// The templates folder of this test run, made.
inline QString templatesFolder()
{
    const QString dir = vx_Application::templatesDirPath();
    QDir().mkpath(dir);
    return dir;
}

// The document element of an XML text (which must parse).
inline QDomElement parsedRoot(const QString& text, QDomDocument& document)
{
    QString message;
    if (!vx_parseXmlDocument(text.toUtf8(), document, &message))
        ADD_FAILURE() << "does not parse: " << message.toStdString();
    return document.documentElement();
}

// A target description of that name (and model), owned by the caller until handed to a list.
inline vx_targetInfo* makeTarget(const QString& name, int multiplicity = 1)
{
    auto* t = new vx_targetInfo();
    t->mName = t->mModel = name;
    t->mTargetMultiplicity = multiplicity;
    return t;
}

// Reference data with that many fields (20 or more: spectral).
inline QString referenceData(int fields)
{
    return QStringLiteral("CGATS.17\nNUMBER_OF_FIELDS %1\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\n").arg(fields);
}

// "A", "A+" for a clone, in list order.
inline QString layout(const vx_jobTargets& targets)
{
    QStringList names;
    for (const vx_targetInfo* t : targets.mTargetInfos)
        names << t->mName + (t->mIsClone ? "+" : "");
    return names.join(' ');
}
