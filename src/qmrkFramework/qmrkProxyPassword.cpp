#include "qmrkProxyPassword.h"
#include "vx_FrameworkLog.h"

#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QSettings>
#include <qt5keychain/keychain.h>

#include "qmrkUpdateServices.h"

namespace {

const QString kLegacyKey = QStringLiteral("ppassword");

// Passwords typed while no secret store ran: kept for this run only.
QHash<QString, QString>& runPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

QString entryService(const QSettings& store) { return store.organizationName() + QStringLiteral(" proxy"); }
QString entryKey(const QString& host, const QString& user) { return user + QLatin1Char('@') + host; }
QString runKey(const QSettings& store, const QString& host, const QString& user)
{
    return entryService(store) + QLatin1Char('\n') + entryKey(host, user);
}

// Runs a keychain job to its end; the GUI keeps running meanwhile.
void runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QString qmrkDecodeLegacyPassword(const QByteArray& stored, const QByteArray& key)
{
    if (key.size() != 8) return QString();
    for (char c : key)
        if (static_cast<unsigned char>(c) > 0x7e || static_cast<unsigned char>(c) < 0x20) return QString();
    QByteArray bytes = QByteArray::fromBase64(stored);
    for (int j = 0; j < bytes.size(); ++j) bytes[j] = char(bytes[j] ^ key[j % 8]);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

qmrkProxyPasswordResult qmrkReadProxyPassword(QSettings& store, const QString& host, const QString& user)
{
    qmrkProxyPasswordResult result;
    QKeychain::ReadPasswordJob job(entryService(store));
    job.setKey(entryKey(host, user));
    runJob(job);
    if (job.error() == QKeychain::NoError) {
        result.storeRuns = true;
        result.password = job.textData();
        return result;
    }
    result.storeRuns = job.error() == QKeychain::EntryNotFound;
    if (!result.storeRuns) qCDebug(vxFramework) << "qmrkProxyPassword: no secret store:" << job.errorString();

    const auto typed = runPasswords().constFind(runKey(store, host, user));
    if (typed != runPasswords().constEnd()) {
        result.password = *typed;
        return result;
    }
    if (!store.contains(kLegacyKey)) return result;
    result.password = qmrkDecodeLegacyPassword(store.value(kLegacyKey).toByteArray(),
                                               store.value(qmrkUpdateKeys::passwordKey).toByteArray());
    if (result.password.isEmpty()) {
        qCDebug(vxFramework) << "qmrkProxyPassword: the stored ppassword cannot be read without an 8-character"
                 << qmrkUpdateKeys::passwordKey;
        return result;
    }
    if (result.storeRuns) {
        // Moved into the secret store; the obfuscated copy goes only once it is safely there.
        qmrkWriteProxyPassword(store, host, user, result.password);
    } else {
        runPasswords().insert(runKey(store, host, user), result.password);
    }
    return result;
}

bool qmrkWriteProxyPassword(QSettings& store, const QString& host, const QString& user, const QString& password)
{
    QKeychain::WritePasswordJob job(entryService(store));
    job.setKey(entryKey(host, user));
    job.setTextData(password);
    runJob(job);
    const bool stored = job.error() == QKeychain::NoError;
    if (stored) {
        runPasswords().remove(runKey(store, host, user));
        // The old copy goes only once the secret store holds the password: removed after a
        // failed write, the password would be gone at the next start.
        store.remove(kLegacyKey);
        store.sync();
    } else {
        qCDebug(vxFramework) << "qmrkProxyPassword: no secret store:" << job.errorString();
        runPasswords().insert(runKey(store, host, user), password);
    }
    return stored;
}
