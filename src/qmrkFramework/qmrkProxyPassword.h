// The proxy password of the update check. It lives only in the user's secret store (through
// QtKeychain, never its plain-text fallback), under an entry named by the framework store's
// organisation, the proxy host and the user. Earlier installations kept it, obfuscated, as
// "ppassword" in the framework store: such a value is still read and moved into the secret store.
// When no secret store runs, a password typed in this run is kept in memory until the program ends.
#pragma once

#include <QString>

class QSettings;

struct qmrkProxyPasswordResult {
    QString password;
    bool storeRuns = false; // a secret store answered (with or without an entry)
};

// The password for host and user; a legacy "ppassword" of the store is migrated when the secret
// store runs (and then removed), else used for this run only.
qmrkProxyPasswordResult qmrkReadProxyPassword(QSettings& store, const QString& host, const QString& user);

// Stores the password for host and user and, once the secret store has confirmed it, removes a
// legacy "ppassword". Answers false when the secret store does not take it (none runs, or the
// write fails); the password is then kept in memory for this run only, and a legacy
// "ppassword" stays where it is.
bool qmrkWriteProxyPassword(QSettings& store, const QString& host, const QString& user, const QString& password);

// Decodes an earlier installation's "ppassword": Base64, each byte XOR the key's byte (j mod 8),
// up to the first zero byte, as UTF-8. An empty text when the key is not 8 ASCII characters.
QString qmrkDecodeLegacyPassword(const QByteArray& stored, const QByteArray& key);
