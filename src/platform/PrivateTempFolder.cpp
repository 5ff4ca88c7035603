#include "PrivateTempFolder.h"
#include "vx_PlatformLog.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QtDebug>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_platform {

namespace {

constexpr char cWorkFolderName[] = "tmpvexa";

bool isPrivateStat(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// A folder with an unpredictable name for this process, beside the wanted one.
QString makeFreshFolder(const QString& wanted)
{
    QByteArray tmpl = QFile::encodeName(wanted) + "-XXXXXX";
    if (mkdtemp(tmpl.data())) return QFile::decodeName(tmpl);
    qCWarning(vxPlatform, "cannot create a private temporary folder beside <%s>", QFile::encodeName(wanted).constData());
    return QString();
}

QString wantedFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (base.isEmpty()) base = QStringLiteral("/tmp");
    return base + "/vexa5-" + QString::number(getuid());
}

QString makePrivateFolder()
{
    const QString wanted = wantedFolder();
    const QByteArray w = QFile::encodeName(wanted);
    if (mkdir(w.constData(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(wanted)) return wanted;
        qCWarning(vxPlatform, "refusing temporary folder <%s>: not a private folder of this user", w.constData());
    }
    return makeFreshFolder(wanted);
}

// The folder in use; guarded by its mutex.
struct FolderState
{
    QMutex mutex;
    QString folder;
};

FolderState& state()
{
    static FolderState s;
    return s;
}

// The folder in use is dropped for a fresh one, unless another thread has done so already.
void refuseFolder(const QString& refused)
{
    FolderState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.folder != refused) return;
    qCWarning(vxPlatform, "refusing temporary folder <%s>: it or its working folder is no longer private to this user",
             QFile::encodeName(refused).constData());
    s.folder = makeFreshFolder(wantedFolder());
}

// Opens the directory name (relative to at) without following a link; -1 unless it is private.
int openPrivateDirectory(int at, const char* name)
{
    const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !isPrivateStat(st)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// The private folder or the working folder inside it, opened and checked; -1 when either fails.
int openFolderIn(const QString& folder, PrivateFolder where)
{
    const int parent = openPrivateDirectory(AT_FDCWD, QFile::encodeName(folder).constData());
    if (parent < 0 || where == PrivateFolder::Temporary) return parent;
    int work = -1;
    if (mkdirat(parent, cWorkFolderName, 0700) == 0 || errno == EEXIST)
        work = openPrivateDirectory(parent, cWorkFolderName);
    const int saved = errno;
    close(parent);
    errno = saved;
    return work;
}

// The folder opened, its path in *path. A folder that fails the check (changed since
// privateTempFolder looked, or a working folder that is a link or open to others) is given up for
// a fresh one, once.
int openFolder(PrivateFolder where, QString* path)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString folder = privateTempFolder();
        if (folder.isEmpty()) break;
        const int fd = openFolderIn(folder, where);
        if (fd >= 0) {
            *path = where == PrivateFolder::Working ? folder + "/" + cWorkFolderName : folder;
            return fd;
        }
        refuseFolder(folder);
    }
    return -1;
}

} // namespace

bool isPrivateFolder(const QString& path)
{
    struct stat st;
    const QByteArray p = QFile::encodeName(path);
    return lstat(p.constData(), &st) == 0 && isPrivateStat(st);
}

QString privateTempFolder()
{
    FolderState& s = state();
    QMutexLocker lock(&s.mutex);
    // Checked again on each call: the folder may have been removed (tmp cleaners) since.
    if (s.folder.isEmpty() || !isPrivateFolder(s.folder)) s.folder = makePrivateFolder();
    return s.folder;
}

QString privateWorkFolder()
{
    QString path;
    const int fd = openFolder(PrivateFolder::Working, &path);
    if (fd < 0) return QString();
    close(fd);
    return path;
}

int openPrivateFile(PrivateFolder where, const QString& fileName, PrivateFile mode, QString* path)
{
    const QByteArray name = QFile::encodeName(fileName);
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
        errno = EINVAL;
        return -1;
    }
    QString folder;
    const int dir = openFolder(where, &folder);
    if (dir < 0) return -1;
    // A name removed here was made in this user's private folder; a link goes, its target stays.
    if (mode == PrivateFile::Replace) unlinkat(dir, name.constData(), 0);
    const int fd = openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int saved = errno;
    close(dir);
    errno = saved;
    if (fd >= 0 && path) *path = folder + "/" + fileName;
    return fd;
}

std::FILE* openPrivateStream(PrivateFolder where, const QString& fileName, PrivateFile mode, QString* path)
{
    const int fd = openPrivateFile(where, fileName, mode, path);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "w");
    if (!f) close(fd);
    return f;
}

} // namespace vx_platform
