// A full disk for the tests of saving: a small tmpfs mounted over a folder where this run may
// mount (root on a machine that allows it), and always the fallback of a file-size limit of the
// process (RLIMIT_FSIZE with SIGXFSZ ignored), under which a write past the limit fails as a write
// to a full disk does. A test runs its case once with each way the machine offers.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

enum class VxFullDiskKind { Mount, SizeLimit };

inline const char* vxFullDiskName(VxFullDiskKind kind) { return kind == VxFullDiskKind::Mount ? "tmpfs" : "rlimit"; }

// One full disk over folder, made (empty) at construction; the test then writes its old files
// and calls fill(); the destructor lifts the limit and unmounts.
class VxFullDisk
{
public:
    VxFullDisk(VxFullDiskKind kind, const QString& folder, qint64 size = 256 * 1024) : m_kind(kind), m_folder(folder)
    {
        QDir().mkpath(folder);
        if (kind == VxFullDiskKind::Mount) {
            const QByteArray options = "size=" + QByteArray::number(size);
            m_mounted = mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                              options.constData())
                        == 0;
        }
    }
    ~VxFullDisk()
    {
        if (m_limited) {
            setrlimit(RLIMIT_FSIZE, &m_previousLimit);
            std::signal(SIGXFSZ, m_previousHandler);
        }
        if (m_mounted)
            umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    VxFullDisk(const VxFullDisk&) = delete;
    VxFullDisk& operator=(const VxFullDisk&) = delete;

    // Whether the disk can be made: a mount needs the right to mount.
    bool ready() const { return m_kind == VxFullDiskKind::SizeLimit || m_mounted; }

    // Leaves about room bytes: the tmpfs filled up to them, or no file may grow past them.
    bool fill(qint64 room)
    {
        if (m_kind == VxFullDiskKind::SizeLimit) {
            getrlimit(RLIMIT_FSIZE, &m_previousLimit);
            rlimit limit = m_previousLimit;
            limit.rlim_cur = rlim_t(room);
            m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            m_limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
            return m_limited;
        }
        const int fd = open(QFile::encodeName(m_folder + "/.filler").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        qint64 written = 0;
        for (ssize_t n; (n = write(fd, block, sizeof block)) > 0;)
            written += n;
        const bool full = errno == ENOSPC && ftruncate(fd, qMax<qint64>(0, written - room)) == 0;
        close(fd);
        return full;
    }

    // The files in the disk's folder (hidden ones too), without the filler of a mount.
    QStringList files() const
    {
        QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

    // The error a save meets on this disk.
    int error() const { return m_kind == VxFullDiskKind::Mount ? ENOSPC : EFBIG; }

    // The kinds this machine offers: a mount only when one can be made here.
    static QVector<VxFullDiskKind> kinds(const QString& probeFolder)
    {
        QVector<VxFullDiskKind> out;
        {
            VxFullDisk probe(VxFullDiskKind::Mount, probeFolder, 64 * 1024);
            if (probe.ready())
                out << VxFullDiskKind::Mount;
        }
        QDir(probeFolder).removeRecursively();
        out << VxFullDiskKind::SizeLimit;
        return out;
    }

private:
    VxFullDiskKind m_kind;
    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_previousLimit{};
    void (*m_previousHandler)(int) = SIG_DFL;
};

// Runs test once on each full disk this machine offers, each over a fresh folder of base.
inline void vxOnEachFullDisk(const QString& base, const std::function<void(VxFullDisk& disk, const QString& folder)>& test)
{
    for (const VxFullDiskKind kind : VxFullDisk::kinds(base + "/probe")) {
        SCOPED_TRACE(vxFullDiskName(kind));
        const QString folder = base + "/" + vxFullDiskName(kind);
        VxFullDisk disk(kind, folder);
        ASSERT_TRUE(disk.ready());
        test(disk, folder);
    }
}
