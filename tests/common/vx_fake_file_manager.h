// A fake file manager on the session bus: it owns org.freedesktop.FileManager1 on a
// connection of its own (so that a request of the program goes through the bus daemon) and keeps
// the items of every ShowItems call it receives. Lives on the thread that makes it; the calls are
// handled from its event loop.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QStringList>

class FakeFileManager : public QDBusVirtualObject
{
public:
    FakeFileManager()
        : mBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager")))
    {
        mRegistered = mBus.isConnected() && mBus.registerService(QStringLiteral("org.freedesktop.FileManager1"))
                      && mBus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this);
    }
    ~FakeFileManager() override
    {
        mBus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        mBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    }
    bool registered() const { return mRegistered; }

    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1")
            || message.member() != QLatin1String("ShowItems") || message.arguments().size() != 2)
            return false;
        items << message.arguments().at(0).toStringList();
        startupIds << message.arguments().at(1).toString();
        connection.send(message.createReply());
        return true;
    }

    QList<QStringList> items;
    QStringList startupIds;

private:
    QDBusConnection mBus;
    bool mRegistered = false;
};
