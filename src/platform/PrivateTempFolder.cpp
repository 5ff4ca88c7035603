#include "PrivateTempFolder.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QtDebug>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_platform {

bool isPrivateFolder(const QString& path)
{
    struct stat st;
    const QByteArray p = QFile::encodeName(path);
    if (lstat(p.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

namespace {

QString makePrivateFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (base.isEmpty()) base = QStringLiteral("/tmp");
    const QString wanted = base + "/vexa5-" + QString::number(getuid());
    const QByteArray w = QFile::encodeName(wanted);
    if (mkdir(w.constData(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(wanted)) return wanted;
        qWarning("refusing temporary folder <%s>: not a private folder of this user", w.constData());
    }
    // Fall back to a fresh folder with an unpredictable name for this process.
    QByteArray tmpl = QFile::encodeName(wanted) + "-XXXXXX";
    if (mkdtemp(tmpl.data())) return QFile::decodeName(tmpl);
    qWarning("cannot create a private temporary folder in <%s>", QFile::encodeName(base).constData());
    return QString();
}

} // namespace

QString privateTempFolder()
{
    static QMutex mutex;
    static QString folder;
    QMutexLocker lock(&mutex);
    // Checked again on each call: the folder may have been removed (tmp cleaners) since.
    if (folder.isEmpty() || !isPrivateFolder(folder)) folder = makePrivateFolder();
    return folder;
}

} // namespace vx_platform
