#include "RevealFile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include "OpenWithDesktop.h"

namespace vx_platform {

namespace {

void openContainingFolder(const QString& path, std::function<void()> failed)
{
    openWithDesktop(QFileInfo(path).absolutePath(), std::move(failed));
}

} // namespace

void revealFile(const QString& path, std::function<void()> failed)
{
    if (path.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(path, std::move(failed));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // A URI in its encoded form: a quote, a backslash or a blank in the name stays part of the path.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();
    // Not awaited: starting a file manager on demand may take a while, and the GUI goes on.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path, failed](QDBusPendingCallWatcher* w) {
        if (w->isError())
            openContainingFolder(path, failed);
        w->deleteLater();
    });
}

} // namespace vx_platform
