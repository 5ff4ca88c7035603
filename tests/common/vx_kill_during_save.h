// A save killed at a random moment: a child process saves the file over and over, alternating
// between versions, and is killed with SIGKILL after a random short delay; then the clean-up of
// the next start runs on the file's folder. The file must be one of the versions, whole, and
// nothing else may be left in the folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QVector>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/FileBeside.h"

// Runs rounds kills; save(version) saves versions[version] as target once (first in this process
// for the old file, then in the children, in a loop they never leave). Returns the faults found, empty when every round left a whole file.
inline QStringList vxKillDuringSaves(const QString& target, const QVector<QByteArray>& versions,
                                     const std::function<void(int version)>& save, int rounds = 30)
{
    QStringList faults;
    const QString folder = QFileInfo(target).absolutePath();
    save(0); // the old file
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            for (int i = 0;; ++i)
                save(i % versions.size());
        }
        if (child < 0)
            return {QStringLiteral("fork failed")};
        // From before the first save has begun to several saves on.
        usleep(useconds_t(QRandomGenerator::global()->bounded(4000)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        vx_platform::removeStaleFilesBeside(folder);
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (!left.isEmpty() && left != QStringList{QFileInfo(target).fileName()})
            faults << QStringLiteral("round %1 left %2").arg(round).arg(left.join(QLatin1Char(' ')));
        QFile f(target);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        if (!versions.contains(bytes))
            faults << QStringLiteral("round %1 left %2 bytes that are no version").arg(round).arg(bytes.size());
    }
    return faults;
}
