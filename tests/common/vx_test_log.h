// The messages of the program's logging categories (vx.jobs, vx.imageload, ...), read by a test.
// Their debug lines are off unless asked for; a test that reads them switches them on for the
// capture's life, and takes the texts as they were logged (without the category's name, which
// the terminal shows in front of them).
#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <string>

class vx_LogCapture
{
public:
    // rules: the logging rules in force while the capture lives (QLoggingCategory::setFilterRules).
    explicit vx_LogCapture(const QString& rules = QStringLiteral("vx.*.debug=true"))
    {
        {
            QMutexLocker lock(&mutex());
            messages().clear();
        }
        QLoggingCategory::setFilterRules(rules);
        mPrevious = qInstallMessageHandler(&vx_LogCapture::collect);
    }
    ~vx_LogCapture()
    {
        qInstallMessageHandler(mPrevious);
        QLoggingCategory::setFilterRules(QString());
    }
    vx_LogCapture(const vx_LogCapture&) = delete;
    vx_LogCapture& operator=(const vx_LogCapture&) = delete;

    // The texts logged so far, in order.
    QStringList lines() const
    {
        QMutexLocker lock(&mutex());
        return messages();
    }
    // Every text followed by a line end, as the terminal shows them.
    QString text() const
    {
        QString all;
        for (const QString& line : lines()) all += line + QLatin1Char('\n');
        return all;
    }
    // Whether a text logged so far contains part.
    bool has(const QString& part) const
    {
        for (const QString& line : lines())
            if (line.contains(part)) return true;
        return false;
    }
    void clear()
    {
        QMutexLocker lock(&mutex());
        messages().clear();
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& messages()
    {
        static QStringList m;
        return m;
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&mutex());
        messages() << message;
    }
    QtMessageHandler mPrevious = nullptr;
};

// The same as a pair of calls in the manner of GoogleTest's stderr capture: vxCaptureLog()
// starts a capture with every library's debug lines on, vxCapturedLog() ends it and gives what
// was logged, each text followed by a line end.
inline std::unique_ptr<vx_LogCapture>& vxRunningLogCapture()
{
    static std::unique_ptr<vx_LogCapture> capture;
    return capture;
}
inline void vxCaptureLog()
{
    vxRunningLogCapture().reset();
    vxRunningLogCapture() = std::make_unique<vx_LogCapture>();
}
inline std::string vxCapturedLog()
{
    std::unique_ptr<vx_LogCapture>& capture = vxRunningLogCapture();
    const std::string text = capture ? capture->text().toStdString() : std::string();
    capture.reset();
    return text;
}
