// Names in the jobs or sets folder that no job or set can be read from nor saved over, as a user
// may leave them there, each with what the user is told of it.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "vexaQt.h"
#include "vx_test_env.h"

struct NameOfNoFile
{
    QString name;  // without ".xml"
    QString told;  // the words after the file's path in the list of files not listed
    bool refused;  // a save under the name is refused, saying so (not asked about)
};

// The file outside the data folder that a link of makeNamesOfNoFile leads to.
inline QString fileOutsideTheDataFolder()
{
    return QString::fromStdString(vxTestSandbox()) + "/outside the data folder/Elsewhere.xml";
}

// Makes in folder a link to nothing, a link to a file outside the data folder, a folder, a FIFO, a
// file of mode 0 and a sparse file of 2 GiB (never written: its length is set), each under a name
// that ends in ".xml" (namesOfNoFile).
inline void makeNamesOfNoFile(const QString& folder)
{
    ASSERT_TRUE(QFile::link(folder + "/Not there.xml", folder + "/Dangling.xml"));
    const QString outside = fileOutsideTheDataFolder();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).path()));
    if (!QFileInfo::exists(outside)) {
        ASSERT_FALSE(vxWriteFile(outside, "<Nothing/>\n").isEmpty());
    }
    ASSERT_TRUE(QFile::link(outside, folder + "/Outside.xml"));
    ASSERT_TRUE(QDir().mkpath(folder + "/Folder.xml"));
    ASSERT_FALSE(vxMakeFifo(folder + "/Pipe.xml").isEmpty());
    ASSERT_FALSE(vxWriteFile(folder + "/Unreadable.xml", "<Nothing/>\n").isEmpty());
    ASSERT_TRUE(QFile::setPermissions(folder + "/Unreadable.xml", QFileDevice::Permissions()));
    const int fd = ::open(QFile::encodeName(folder + "/Huge.xml").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const int sized = ftruncate(fd, off_t(2) << 30);
    ::close(fd);
    ASSERT_EQ(sized, 0);
}

// The names makeNamesOfNoFile makes, in file-name order, with what is told of each in the
// window's language (and its numbers). item is "job" or "set". Root reads a file of mode 0: there
// it is told by what it holds, which is no job nor set, and a save asks about it as about any file.
inline QList<NameOfNoFile> namesOfNoFile(const char* item)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("vexaQt", text); };
    const bool job = QLatin1String(item) == QLatin1String("job");
    const bool root = geteuid() == 0;
    return {
        {"Dangling", tr("it is a link to a file that is not there"), true},
        {"Folder", tr("it is a folder"), true},
        {"Huge", (job ? tr("it is too large to be a job (%1)") : tr("it is too large to be a set (%1)"))
                     .arg(QLocale().formattedDataSize(qint64(2) << 30, 1)), true},
        {"Outside", tr("it is a link to a file outside the data folder: %1")
                        .arg(QFileInfo(fileOutsideTheDataFolder()).canonicalFilePath()), true},
        {"Pipe", tr("it is not a regular file (a pipe)"), true},
        {"Unreadable", root ? (job ? tr("it holds no job") : tr("it holds no set"))
                            : tr("it cannot be read: permission denied"), !root},
    };
}

// What bears each name of folder, hidden ones too, without reading any file: its name, kind, size
// and mode. A save that touched none of them leaves this as it was.
inline QStringList namesIn(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        names << QStringLiteral("%1 %2 %3 %4")
                     .arg(entry.fileName(), entry.isDir() ? "folder" : entry.isFile() ? "file" : "other")
                     .arg(entry.isDir() ? 0 : entry.size())
                     .arg(int(entry.permissions()), 0, 16);
    return names;
}

// A way of saving under a name, by its name in the failures: true where it saved.
using SaveWay = std::pair<const char*, std::function<bool(const QString& name)>>;

// Each way of saving a job or set (item) under each name of what no save replaces, with and
// without the user's consent (consent), is refused under its title, saying what is there and
// where, and changes nothing in folder; such a name is not asked about as one that is there
// (exists). Where root reads a file of mode 0 a save asks about it as about any file of the name.
inline void expectSavesRefused(vexaQt& c, const QString& folder, const char* item,
                               const std::function<bool(const QString&)>& exists,
                               const std::function<void(const QString&)>& consent, const std::vector<SaveWay>& ways)
{
    const QString kind = QLatin1String(item);
    const QString title = QStringLiteral("Cannot Save ") + kind.at(0).toUpper() + kind.mid(1);
    const QStringList before = namesIn(folder);
    for (const NameOfNoFile& name : namesOfNoFile(item)) {
        SCOPED_TRACE(name.name.toStdString());
        EXPECT_EQ(exists(name.name), !name.refused);
        if (!name.refused) continue;
        for (const auto& [way, write] : ways) {
            SCOPED_TRACE(way);
            for (bool consented : {false, true}) {
                c.m_currentJob.insert("alertCriticalTitle", QString());
                c.alertClosed("Critical");
                if (consented) consent(name.name);
                EXPECT_FALSE(write(name.name));
                EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), title);
                EXPECT_EQ(c.m_currentJob.value("alertCriticalMessage").toString().toStdString(),
                          ("The name \"" + name.name + "\" is held by " + folder + "/" + name.name + ".xml (" + name.told
                           + "). A " + kind + " cannot be saved under the name while it is there: move it out of the "
                           + kind + "s folder or rename it to use the name, or save under another name.")
                              .toStdString());
                EXPECT_EQ(namesIn(folder), before);
                EXPECT_EQ(vxReadFile(fileOutsideTheDataFolder()), "<Nothing/>\n");
            }
        }
    }
}
