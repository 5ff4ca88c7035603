#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

#include <csignal>
#include <functional>
#include <random>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "vx_Settings.h"
#include "vx_test_log.h"
#include "vx_temporary_seams.h"

namespace {

QByteArray vxReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("Quellmarke");
        QCoreApplication::setApplicationName("vexa5-settings-test");
        vx_Settings::destroyInstance();
        QSettings().clear();
    }
    void TearDown() override { vx_Settings::destroyInstance(); }
};

TEST_F(SettingsTest, FreshStoreGivesDefaults)
{
    EXPECT_FALSE(vx_Settings::hasInstance());
    vx_Settings* s = vx_Settings::instance();
    EXPECT_TRUE(vx_Settings::hasInstance());
    EXPECT_TRUE(s->showIntro());
    EXPECT_TRUE(s->sortingJobsAuto());
    EXPECT_DOUBLE_EQ(s->colorDeltaEThresholdLower(), 5.0);
    EXPECT_DOUBLE_EQ(s->colorDeltaEThresholdUpper(), 10.0);
    EXPECT_DOUBLE_EQ(s->neutralDeltaEThreshold(), 2.828);
    EXPECT_DOUBLE_EQ(s->neutralLightThreshold(), 2.0);
    EXPECT_DOUBLE_EQ(s->neutralChromaThreshold(), 2.0);
    EXPECT_DOUBLE_EQ(s->overallDeltaEThreshold(), 3.0);
    EXPECT_EQ(s->pickerRadius(), 2);
    EXPECT_EQ(s->pickerValues(), 0);
    EXPECT_TRUE(s->language().isEmpty());
    EXPECT_TRUE(s->lastJobID().isEmpty());
    EXPECT_TRUE(s->autoJobsList().isEmpty());
    EXPECT_FALSE(s->containsAutoJobsList());
    EXPECT_FALSE(s->containsDisabledJobsList());
    EXPECT_FALSE(s->containsFixedJobsList());
    EXPECT_FALSE(s->containsSortingJobsAuto());
    EXPECT_FALSE(s->containsShowIntro());
}

TEST_F(SettingsTest, StoredValuesConvertOrFallBackToDefault)
{
    {
        QSettings raw;
        raw.setValue("colorDeltaEThresholdLower", "not a number");
        raw.setValue("pickerRadius", "7");
        raw.setValue("pickerValues", "x");
        raw.setValue("showIntro", "false");
        raw.setValue("sortingJobsAuto", "yes"); // Qt: any text but "", "0", "false" is true
    }
    vx_Settings* s = vx_Settings::instance();
    EXPECT_DOUBLE_EQ(s->colorDeltaEThresholdLower(), 5.0);
    EXPECT_EQ(s->pickerRadius(), 7);
    EXPECT_EQ(s->pickerValues(), 0);
    EXPECT_FALSE(s->showIntro());
    EXPECT_TRUE(s->sortingJobsAuto());
    EXPECT_TRUE(s->containsShowIntro());
}

TEST_F(SettingsTest, ValuesPersistAcrossInstancesAtTopLevel)
{
    vx_Settings* s = vx_Settings::instance();
    s->setNeutralDeltaEThreshold(1.5);
    s->setDisabledJobsList("a|b");
    s->setShowIntro(false);
    EXPECT_DOUBLE_EQ(s->neutralDeltaEThreshold(), 1.5); // read back before it reaches the disk
    vx_Settings::destroyInstance();
    EXPECT_FALSE(vx_Settings::hasInstance());
    s = vx_Settings::instance();
    EXPECT_DOUBLE_EQ(s->neutralDeltaEThreshold(), 1.5);
    EXPECT_EQ(s->disabledJobsList(), "a|b");
    EXPECT_FALSE(s->showIntro());
    vx_Settings::destroyInstance();
    QSettings raw; // the typed keys are plain top-level keys
    EXPECT_EQ(raw.value("disabledJobsList").toString(), "a|b");
    EXPECT_TRUE(raw.childGroups().isEmpty());
}

TEST_F(SettingsTest, ConcurrentAccessIsSerialised)
{
    vx_Settings* s = vx_Settings::instance();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([s, t] {
            for (int i = 0; i < 200; ++i) {
                s->setPickerRadius(t);
                (void)s->colorDeltaEThresholdUpper();
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_GE(s->pickerRadius(), 0);
    EXPECT_LE(s->pickerRadius(), 3);
}

// Nothing beside the settings file goes at a start, however it is named: a user's copies, named
// as Qt names the temporary of its write (the file's name, a dot and six letters), and what a run
// killed while it wrote the settings on a disk that makes no file without a name left (a stale
// copy, which costs nothing), a FIFO of such a name (never opened either: the start does not
// wait), and a file of another user. Twenty starts, each writing the settings.
TEST_F(SettingsTest, TheStartsKeepEveryFileBesideTheSettings)
{
    QSettings().setValue("pickerRadius", 0);
    QSettings().sync();
    const QString path = QSettings().fileName();
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString name = QFileInfo(path).fileName();
    const auto beside = [&] {
        QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(name);
        names.removeAll(name + ".lock"); // the stale lock of the killed write, which Qt takes over
        return names;
    };
    ASSERT_TRUE(beside().isEmpty()) << beside().join(' ').toStdString();

    // killed as Qt's settings store writes the file: within its lock, into a QSaveFile, before the
    // commit, as on a disk that makes no file without a name (FAT, exFAT through FUSE)
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (!vxRefuseUnnamedFiles()) _exit(2);
        QLockFile lock(path + ".lock");
        QSaveFile file(path);
        if (!lock.lock() || !file.open(QIODevice::WriteOnly) || file.write("[General]\n") < 0 || !file.flush()) _exit(1);
        (void)!write(told[1], "w", 1);
        for (;;) pause();
    }
    ASSERT_GT(child, 0);
    char c = 0;
    ASSERT_EQ(read(told[0], &c, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(told[0]);
    close(told[1]);
    const QStringList killed = beside();
    ASSERT_EQ(killed.size(), 1) << killed.join(' ').toStdString();
    const QRegularExpression qtTemporary("^" + QRegularExpression::escape(name) + "\\.[A-Za-z]{6}$");
    ASSERT_TRUE(qtTemporary.match(killed.first()).hasMatch()) << killed.first().toStdString();

    std::map<QString, QByteArray> copies;
    for (const char* suffix : {".backup", ".Before", ".golden", ".Backup", ".before", ".bak", ".AbCdE1"}) {
        const QString copy = name + suffix;
        copies[copy] = QByteArray("[General]\npickerRadius=") + suffix + "\n";
        QFile file(folder.filePath(copy));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(copies[copy]) == copies[copy].size());
    }
    copies[killed.first()] = vxReadAll(folder.filePath(killed.first()));
    const QString fifo = name + ".Fifoab";
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath(fifo)).constData(), 0600), 0);
    ASSERT_TRUE(folder.mkpath(name + ".Folder"));
    ASSERT_TRUE(QFile::link(path, folder.filePath(name + ".LinkAb")));
    // another user's, where the test may give a file away
    const QString another = name + ".Othera";
    bool anotherOwner = false;
    if (geteuid() == 0) {
        copies[another] = "another user's";
        QFile file(folder.filePath(another));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(copies[another]) > 0);
        file.close();
        anotherOwner = chown(QFile::encodeName(folder.filePath(another)).constData(), 65534, 65534) == 0;
    }
    const QStringList before = beside();

    for (int start = 1; start <= 20; ++start) {
        vx_Settings* s = vx_Settings::instance();
        EXPECT_EQ(s->pickerRadius(), start - 1);
        s->setPickerRadius(start);
        vx_Settings::destroyInstance(); // the settings written
        ASSERT_EQ(beside().join(' ').toStdString(), before.join(' ').toStdString()) << "start " << start;
    }
    EXPECT_EQ(QSettings().value("pickerRadius").toInt(), 20);
    for (const auto& [copy, bytes] : copies) EXPECT_EQ(vxReadAll(folder.filePath(copy)), bytes) << copy.toStdString();
    struct stat st;
    ASSERT_EQ(lstat(QFile::encodeName(folder.filePath(fifo)).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(folder.filePath(name + ".Folder")).isDir());
    EXPECT_TRUE(QFileInfo(folder.filePath(name + ".LinkAb")).isSymLink());
    if (anotherOwner) {
        ASSERT_EQ(lstat(QFile::encodeName(folder.filePath(another)).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
    }
    for (const QString& left : before) {
        QFile::remove(folder.filePath(left));
        folder.rmdir(left);
    }
}

// What the store finds at its file's name and cannot use (bytes that are no store, a folder, a
// pipe, a file it may not read) is moved aside whole, said in the log, and the store starts with
// the defaults at the name; what is set then is kept by the next start, which finds nothing amiss.
// What it can use stays where it is: a store, an empty file, one with a character of another
// alphabet typed in by hand.
TEST_F(SettingsTest, WhatTheStoreCannotUseIsKeptAsideAndTheDefaultsTakeItsName)
{
    const QString path = QSettings().fileName();
    const QDir folder = QFileInfo(path).absoluteDir();
    ASSERT_TRUE(folder.exists() || QDir().mkpath(folder.path()));
    QByteArray random(4096, '\0');
    std::mt19937 draw(7);
    for (char& c : random) c = char(draw());
    const auto writeFile = [&](const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    using Why = vx_Settings::NotRead::Why;
    struct Case
    {
        const char* what;
        std::function<bool()> make;
        Why why;
        QByteArray bytes; // a file's, kept whole where it is or aside
        int radius;       // what the store reads
    };
    const QByteArray store = "[General]\npickerRadius=1\n";
    const QByteArray typed = "[General]\npickerRadius=0\nlanguage=d\xc3\xa9\n";
    const Case cases[] = {
        {"random bytes", [&] { return writeFile(random); }, Why::NoSettings, random, 2},
        {"zeros", [&] { return writeFile(QByteArray(4096, '\0')); }, Why::NoSettings, QByteArray(4096, '\0'), 2},
        {"a folder", [&] { return QDir().mkpath(path) && QFile(path + "/inside").open(QIODevice::WriteOnly); },
         Why::Folder, {}, 2},
        {"a pipe", [&] { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }, Why::NotAFile, {}, 2},
        {"a file it may not read",
         [&] { return geteuid() != 0 && writeFile(store) && QFile::setPermissions(path, QFileDevice::Permissions()); },
         Why::Unreadable, store, 2},
        {"a store", [&] { return writeFile(store); }, Why::None, store, 1},
        {"an empty file", [&] { return writeFile({}); }, Why::None, {}, 2},
        {"a store typed in by hand", [&] { return writeFile(typed); }, Why::None, typed, 0},
    };
    const auto aside = [&] {
        return folder.entryList({QFileInfo(path).fileName() + ".not-read-*"},
                                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const auto clean = [&] {
        const QStringList names = aside() << QFileInfo(path).fileName();
        for (const QString& name : names) {
            if (!QFileInfo(folder.filePath(name)).isDir())
                QFile::setPermissions(folder.filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QDir(folder.filePath(name)).removeRecursively();
            QFile::remove(folder.filePath(name));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vx_Settings::destroyInstance();
        clean();
        if (!c.make()) {
            // root reads a file of mode 0: the run as an ordinary user covers it
            continue;
        }
        vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
        const vx_Settings::NotRead found = vx_Settings::instance()->notRead();
        EXPECT_EQ(found.why, c.why);
        EXPECT_EQ(vx_Settings::instance()->pickerRadius(), c.radius);
        if (c.why == Why::None) {
            EXPECT_TRUE(aside().isEmpty());
            EXPECT_EQ(vxReadAll(path), c.bytes);
            EXPECT_TRUE(log.lines().isEmpty()) << log.text().toStdString();
            continue;
        }
        EXPECT_EQ(found.file, path);
        ASSERT_EQ(aside().join(' ').toStdString(), QFileInfo(found.keptAs).fileName().toStdString());
        EXPECT_EQ(found.moveError, 0);
        // kept as it was
        struct stat st;
        ASSERT_EQ(lstat(QFile::encodeName(found.keptAs).constData(), &st), 0);
        if (c.why == Why::Folder) {
            EXPECT_TRUE(QFileInfo::exists(found.keptAs + "/inside"));
        }
        if (c.why == Why::NotAFile) {
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
        if (c.why == Why::NoSettings || c.why == Why::Unreadable) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            QFile::setPermissions(found.keptAs, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_EQ(vxReadAll(found.keptAs), c.bytes);
        }
        EXPECT_TRUE(log.has("the settings file <" + path + "> cannot be used: ")) << log.text().toStdString();
        EXPECT_TRUE(log.has("it is kept as <" + found.keptAs + ">, and the defaults are in force"))
            << log.text().toStdString();
        // what is set now is kept, and the next start finds a store
        vx_Settings::instance()->setPickerRadius(1);
        vx_Settings::destroyInstance();
        EXPECT_EQ(vx_Settings::instance()->notRead().why, Why::None);
        EXPECT_EQ(vx_Settings::instance()->pickerRadius(), 1);
        EXPECT_EQ(aside().size(), 1);
    }
    vx_Settings::destroyInstance();
    clean();
}

} // namespace
