// Fixtures of the framework tests: a program prefix with its resources folder, style files,
// compiled translations and pictures, all made in the test's sandbox.
#pragma once

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "vx_test_env.h"

using StyleKeys = std::vector<std::pair<QString, QString>>;

// A fresh prefix folder of the sandbox with its resources folder; returns the resources path.
inline QString fwMakePrefix(const QString& name, QString* prefix = nullptr)
{
    const QString p = QString::fromStdString(vxTestSandbox()) + "/" + name;
    QDir(p).removeRecursively();
    QDir().mkpath(p + "/share/vexa5");
    if (prefix) *prefix = p;
    return p + "/share/vexa5";
}

// Writes a style file: one root element, one child element per key (in order).
inline QString fwWriteStyle(const QString& path, const StyleKeys& keys)
{
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<applicationstyle>\n";
    for (const auto& kv : keys)
        xml += "  <" + kv.first + ">" + kv.second.toHtmlEscaped() + "</" + kv.first + ">\n";
    xml += "</applicationstyle>\n";
    return vxWriteFile(path, xml.toUtf8());
}

// Compiles a translation of one text (context, source -> translation) into qmPath with lrelease.
inline bool fwWriteQm(const QString& qmPath, const char* context, const char* source, const QString& translation)
{
    QDir().mkpath(QFileInfo(qmPath).absolutePath());
    const QString ts = qmPath + ".ts";
    const QString xml = QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                "<TS version=\"2.1\"><context><name>%1</name><message><source>%2</source>"
                                "<translation>%3</translation></message></context></TS>\n")
                            .arg(QLatin1String(context), QLatin1String(source), translation.toHtmlEscaped());
    if (vxWriteFile(ts, xml.toUtf8()).isEmpty()) return false;
    const int rc = QProcess::execute(VX_LRELEASE, {"-silent", ts, "-qm", qmPath});
    QFile::remove(ts);
    return rc == 0 && QFile::exists(qmPath);
}

// A picture of one colour with a frame, saved as PNG.
inline bool fwWritePicture(const QString& path, int w, int h, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(1, 1, w - 3, h - 3);
    p.end();
    return img.save(path);
}

// Runs inspect on the modal window that the next call opens, then closes that window.
inline void fwWhileModal(std::function<void(QWidget*)> inspect)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        poll->stop();
        poll->deleteLater();
        inspect(w);
        w->close();
    });
    poll->start(10);
}
