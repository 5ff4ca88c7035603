// Checks of the DNG camera profiles we write by exiftool, which shares no code with ours:
// "-m -validate -warning -error" must say "Validate: OK", and "-j -n" gives the tags' values.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include "vx_wait.h"

inline bool haveExiftool()
{
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

// The tool's standard output and error; empty when it did not finish.
inline QString toolOutput(const QString& tool, const QStringList& args)
{
    QProcess proc;
    proc.start(QStandardPaths::findExecutable(tool), args);
    if (!proc.waitForFinished(kVxWaitMs)) return QString();
    return QString::fromUtf8(proc.readAllStandardOutput() + proc.readAllStandardError());
}

// exiftool's validation of the file finds neither error nor warning.
inline void expectExiftoolValidates(const std::string& path)
{
    const QString validate = toolOutput(QStringLiteral("exiftool"), {QStringLiteral("-m"), QStringLiteral("-validate"),
                                                                 QStringLiteral("-warning"), QStringLiteral("-error"),
                                                                 QString::fromStdString(path)});
    EXPECT_TRUE(validate.contains(QRegularExpression(QStringLiteral("Validate\\s*:\\s*OK")))) << validate.toStdString();
}

// The tags exiftool reads from the file, as numbers (-n). The tone curve (512 floats) and the
// large tags named in more are asked for by name with -m -b, which decode each as one text of
// numbers.
inline QJsonObject exiftoolTags(const std::string& path, const QStringList& more = {})
{
    QStringList args{QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-m"), QStringLiteral("-b"),
                     QStringLiteral("-all"), QStringLiteral("-ProfileToneCurve")};
    for (const QString& tag : more) args << "-" + tag;
    const QString json = toolOutput(QStringLiteral("exiftool"), args << QString::fromStdString(path));
    return QJsonDocument::fromJson(json.toUtf8()).array().at(0).toObject();
}
