// What a save must keep of the file it replaces, for any writer of the program: the permission
// bits the user set (0600 stays 0600), the group where the test may give one (as root), and a
// symbolic link, or a chain of two, stays as it was while the file it finally names gets the new
// bytes. A new file gets the mode of any new file, 0666 less the umask.
//
// save() writes the file at path as the writer under test does and says whether it succeeded;
// elsewhere is an empty folder of the test where the files the links name are kept.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "vx_test_env.h"

namespace vx_save_keeps_file_detail {

inline bool lstatOf(const QString& path, struct stat* st) { return lstat(QFile::encodeName(path).constData(), st) == 0; }

inline bool plant(const QString& path, mode_t mode)
{
    QFile::remove(path);
    return !vxWriteFile(path, "the user's older file\n").isEmpty() && chmod(QFile::encodeName(path).constData(), mode) == 0;
}

inline bool link(const QString& target, const QString& at)
{
    QFile::remove(at);
    return symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

} // namespace vx_save_keeps_file_detail

// Returns the faults found, empty when the writer keeps every one.
inline QStringList vxSaveKeepsModeAndLinks(const QString& path, const QString& elsewhere, const std::function<bool()>& save)
{
    namespace d = vx_save_keeps_file_detail;
    QStringList faults;
    const QString real = elsewhere + QStringLiteral("/real-") + QFileInfo(path).fileName();
    const QString middle = elsewhere + QStringLiteral("/middle-link");
    const QString older = QStringLiteral("the user's older file\n");
    const auto isNew = [&](const QString& file) {
        const QByteArray bytes = vxReadFile(file);
        return !bytes.isEmpty() && bytes != older.toUtf8();
    };
    const auto mode = [](const struct stat& st) { return st.st_mode & 07777; };

    // A new file.
    const mode_t previousMask = umask(022);
    QFile::remove(path);
    struct stat st;
    if (!save())
        faults << QStringLiteral("a new file: the save failed");
    else if (!d::lstatOf(path, &st) || !S_ISREG(st.st_mode) || mode(st) != 0644)
        faults << QStringLiteral("a new file: not a file of mode 0644 under the umask 022");

    // A private file, of another group where the test may give one.
    const gid_t otherGroup = geteuid() == 0 ? gid_t(4321) : getegid();
    if (!d::plant(path, 0600) || lchown(QFile::encodeName(path).constData(), uid_t(-1), otherGroup) != 0)
        faults << QStringLiteral("a private file: cannot be planted");
    else if (!save())
        faults << QStringLiteral("a private file: the save failed");
    else if (!d::lstatOf(path, &st) || !S_ISREG(st.st_mode) || !isNew(path))
        faults << QStringLiteral("a private file: not replaced by a new file");
    else if (mode(st) != 0600 || st.st_gid != otherGroup)
        faults << QStringLiteral("a private file: mode %1 group %2 after the save, was 0600 group %3")
                      .arg(mode(st), 4, 8, QLatin1Char('0')).arg(st.st_gid).arg(otherGroup);

    // A link, relative to its folder, and a chain of two (an absolute one first).
    struct Chain
    {
        const char* what;
        bool twoLinks;
    };
    for (const Chain chain : {Chain{"a link", false}, Chain{"a chain of two links", true}}) {
        const QString what = QLatin1String(chain.what);
        const QString first = QDir(QFileInfo(path).absolutePath()).relativeFilePath(chain.twoLinks ? middle : real);
        if (!d::plant(real, 0640) || (chain.twoLinks && !d::link(real, middle)) || !d::link(first, path)) {
            faults << what + QStringLiteral(": cannot be planted");
            continue;
        }
        if (!save()) {
            faults << what + QStringLiteral(": the save failed");
        } else {
            if (!QFileInfo(path).isSymLink() || QFile::symLinkTarget(path) != QFileInfo(chain.twoLinks ? middle : real).absoluteFilePath())
                faults << what + QStringLiteral(": the link was replaced");
            if (chain.twoLinks && (!QFileInfo(middle).isSymLink() || QFile::symLinkTarget(middle) != real))
                faults << what + QStringLiteral(": the middle link was replaced");
            if (!d::lstatOf(real, &st) || !S_ISREG(st.st_mode) || !isNew(real))
                faults << what + QStringLiteral(": the file it names keeps the older bytes");
            else if (mode(st) != 0640)
                faults << what + QStringLiteral(": the file it names has mode %1, was 0640").arg(mode(st), 4, 8, QLatin1Char('0'));
        }
        QFile::remove(path);
        QFile::remove(middle);
        QFile::remove(real);
    }
    // Nothing else left beside either.
    for (const QString& folder : {QFileInfo(path).absolutePath(), elsewhere})
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (name.startsWith(QLatin1String(".vx-")))
                faults << QStringLiteral("a temporary left in ") + folder + QStringLiteral(": ") + name;
    umask(previousMask);
    return faults;
}
