/*
 * Hands a path, as a file URL, or any URL to a child process whose end arrives as signals, so the
 * calling thread needs an event loop for late failures and cleanup.
 */
#include "OpenWithDesktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace vx_platform {

void openWithDesktop(const QString& path, std::function<void()> failed)
{
    if (path.isEmpty())
        return;
    // A relative path would give a URL that names no starting folder.
    openUrlWithDesktop(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), std::move(failed));
}

void openUrlWithDesktop(const QUrl& url, std::function<void()> failed)
{
    if (!url.isValid() || url.isEmpty())
        return;
    // Calling an empty std::function throws, hence the test.
    const auto fail = [failed] {
        if (failed)
            failed();
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            fail();
        return;
    }
    // Without a parent and deleted only once it ended: on a desktop where the opener waits for
    // the viewer it started, quitting the program leaves the viewer open.
    auto* process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A failed start emits no finished signal, so it is reported and cleaned up here; a crash
    // emits both, and is left to the handler below so that failed runs once.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        fail();
        process->deleteLater();
    });
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                     [process, fail](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             fail();
                         process->deleteLater();
                     });
    // The encoded URL is pure ASCII ("é" becomes "%C3%A9"), so Latin-1 loses nothing.
    process->start(opener, {QString::fromLatin1(url.toEncoded())});
}

} // namespace vx_platform
