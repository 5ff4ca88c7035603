#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSettings>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "vx_Settings.h"
#include "vx_temporary_seams.h"

namespace {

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

// A run killed while it wrote the settings leaves the writer's temporary beside the file; the next
// start removes it, and nothing else: not the temporary of a write under way (its lock held), not
// files of other names or kinds.
TEST_F(SettingsTest, TheStartRemovesTheTemporaryOfAKilledWriteOfTheSettings)
{
    QSettings().setValue("written", 1);
    QSettings().sync();
    const QString path = QSettings().fileName();
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString name = QFileInfo(path).fileName();
    const auto temporaries = [&] {
        return folder.entryList({name + ".*"}, QDir::Files | QDir::Hidden | QDir::System).filter(
            QRegularExpression("^" + QRegularExpression::escape(name) + "\\.[A-Za-z]{6}$"));
    };
    ASSERT_TRUE(temporaries().isEmpty());

    // killed as Qt's settings store writes the file: within its lock, into a QSaveFile, before the commit
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    const pid_t child = fork();
    if (child == 0) {
        // as on a disk that makes no file without a name (FAT, exFAT through FUSE), where the
        // writer's temporary has one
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
    const QStringList left = temporaries();
    ASSERT_EQ(left.size(), 1) << folder.entryList(QDir::Files | QDir::Hidden).join(" ").toStdString();

    // not temporaries of the settings' writes
    const QStringList others = {name + ".AbCdE1", name + ".bak", name + ".AbCdEfG", "other.conf.AbCdEf"};
    for (const QString& other : others) ASSERT_TRUE(QFile(folder.filePath(other)).open(QIODevice::WriteOnly));
    ASSERT_TRUE(folder.mkpath(name + ".Folder"));
    ASSERT_TRUE(QFile::link(path, folder.filePath(name + ".LinkAb")));

    // while another run writes the settings, the temporary may be its own: it stays
    {
        QLockFile writing(path + ".lock");
        ASSERT_TRUE(writing.tryLock(0));
        vx_Settings::instance();
        const QStringList stayed = temporaries();
        EXPECT_EQ(QSet<QString>(stayed.begin(), stayed.end()), QSet<QString>({left.first(), name + ".LinkAb"}));
        vx_Settings::destroyInstance();
    }
    vx_Settings::instance();
    EXPECT_EQ(temporaries(), QStringList{name + ".LinkAb"});
    for (const QString& other : others) EXPECT_TRUE(QFileInfo::exists(folder.filePath(other))) << other.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath(name + ".Folder")).isDir());
    EXPECT_EQ(QSettings().value("written").toInt(), 1);
    for (const QString& other : others + QStringList{name + ".LinkAb"}) QFile::remove(folder.filePath(other));
    folder.rmdir(name + ".Folder");
}

} // namespace
