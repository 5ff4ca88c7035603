// A save killed at a random moment: a child process saves the file over and over, alternating
// between versions, and is killed with SIGKILL after a random short delay; then the clean-up of
// the next start runs. The file must be one of the versions, whole, and nothing else may be left
// in the folder or in the register of unfinished saves.
//
// A round proves something only when its kill fell inside a save: that is seen from outside, by
// what the kill left for the clean-up (a temporary beside the file or an entry of the register).
// The rounds that did are counted and reported; a run in which none did is a fault.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QVector>

#include <csignal>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/FileBeside.h"
#include "platform/PrivateTempFolder.h"

// What the clean-up of a start has to do now: the temporaries in folder and in the private
// working folder (where a writer by name writes first) and the register's entries and copies.
// Empty when a save left nothing.
inline QStringList vxLeftForTheCleanUp(const QString& folder, const QString& target,
                                       const QString& privateFolder = vx_platform::privateWorkFolder())
{
    QStringList left;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name != QFileInfo(target).fileName())
            left << name;
    for (const QString& name : QDir(privateFolder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (vx_platform::isFileBesideName(name))
            left << QStringLiteral("private: ") + name;
    for (const QString& name : QDir(vx_platform::unfinishedSavesFolder())
                                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        left << QStringLiteral("register: ") + name;
    return left;
}

// Counts the rounds whose kill fell inside a save and reports them: a line on the output, and a
// fault when none did (such a run proves nothing).
inline void vxCountKillsInsideSaves(const char* what, int inside, int rounds, QStringList* faults)
{
    std::printf("%s: %d of %d rounds were killed inside a save\n", what, inside, rounds);
    std::fflush(stdout);
    if (inside == 0)
        *faults << QStringLiteral("no round of %1 was killed inside a save").arg(QLatin1String(what));
}

// Files made in one folder, seen through inotify.
struct VxFolderWatch
{
    explicit VxFolderWatch(const QString& folder)
        : fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (fd >= 0 && inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_CREATE) < 0) {
            close(fd);
            fd = -1;
        }
    }
    ~VxFolderWatch()
    {
        if (fd >= 0)
            close(fd);
    }
    VxFolderWatch(const VxFolderWatch&) = delete;
    VxFolderWatch& operator=(const VxFolderWatch&) = delete;
    int fd;
};

// Waits (two seconds at most) until a file is made in the watched folder; what was seen before
// is dropped first, so it is a file made from now on.
inline void vxWaitForAFileMadeIn(const VxFolderWatch& watch)
{
    if (watch.fd < 0)
        return;
    alignas(inotify_event) char events[4096];
    while (read(watch.fd, events, sizeof events) > 0) {
    }
    pollfd p{watch.fd, POLLIN, 0};
    if (poll(&p, 1, 2000) > 0)
        (void)!read(watch.fd, events, sizeof events);
}

// A save of target in a child process, held inside its producer once it has written "half": the
// child tells the parent and waits to be killed (vxKillChild). beforeSave runs first in the child;
// when it answers false the child ends. The child's id, -1 when it did not reach its save.
inline pid_t vxSaveHeldInAChild(const QString& target, const std::function<bool()>& beforeSave = {})
{
    int told[2];
    if (pipe(told) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(told[0]);
        if (beforeSave && !beforeSave())
            _exit(4);
        vx_platform::saveFileBeside(target, [&](int fd) {
            vx_platform::writeAllTo(fd, "half", 4);
            (void)!write(told[1], "w", 1);
            for (;;)
                pause();
            return 0;
        });
        _exit(0);
    }
    close(told[1]);
    char c = 0;
    const bool reached = child > 0 && read(told[0], &c, 1) == 1;
    close(told[0]);
    return reached ? child : -1;
}

// Kills the child with SIGKILL and waits for its end.
inline void vxKillChild(pid_t child)
{
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

// Runs rounds kills, and more, up to ten times as many, until three of them fell inside a save (a
// writer that computes long before it saves is seldom killed in the save itself); save(version)
// saves versions[version] as target once (first in this process for the old file, then in the
// children, in a loop they never leave). Returns the faults found, empty when every round left a
// whole file and nothing else, and at least one was killed inside a save.
inline QStringList vxKillDuringSaves(const QString& target, const QVector<QByteArray>& versions,
                                     const std::function<void(int version)>& save, int rounds = 30)
{
    QStringList faults;
    const QString folder = QFileInfo(target).absolutePath();
    save(0); // the old file
    VxFolderWatch watch(folder);
    int inside = 0, round = 0;
    for (; round < rounds || (inside < 3 && round < 10 * rounds); ++round) {
        // The child tells when its saves begin: a loaded machine may start it late, and a kill
        // before it ran would prove nothing.
        int started[2];
        if (pipe(started) != 0)
            return {QStringLiteral("pipe failed")};
        const pid_t child = fork();
        if (child == 0) {
            close(started[0]);
            (void)!write(started[1], "s", 1);
            close(started[1]);
            for (int i = 0;; ++i)
                save(i % versions.size());
        }
        close(started[1]);
        if (child < 0)
            return {QStringLiteral("fork failed")};
        char c;
        (void)!read(started[0], &c, 1);
        close(started[0]);
        if (round % 2 == 0) {
            // From before the first save has ended to several saves on.
            usleep(useconds_t(QRandomGenerator::global()->bounded(4000)));
        } else {
            // Soon after a file appears in the folder: a writer that computes long before it
            // writes (and more so under a sanitizer) is then still caught in its save.
            vxWaitForAFileMadeIn(watch);
            usleep(useconds_t(QRandomGenerator::global()->bounded(500)));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        if (!vxLeftForTheCleanUp(folder, target).isEmpty())
            ++inside;
        vx_platform::cleanUpUnfinishedSaves();
        const QStringList left = vxLeftForTheCleanUp(folder, target);
        if (!left.isEmpty())
            faults << QStringLiteral("round %1 left %2").arg(round).arg(left.join(QLatin1Char(' ')));
        QFile f(target);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        if (!versions.contains(bytes))
            faults << QStringLiteral("round %1 left %2 bytes that are no version").arg(round).arg(bytes.size());
    }
    vxCountKillsInsideSaves(qPrintable(QFileInfo(target).fileName()), inside, round, &faults);
    return faults;
}
