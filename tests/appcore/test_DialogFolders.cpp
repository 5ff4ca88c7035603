// The folders the file dialogs start in: the folder last chosen for the kind of file, else
// Pictures for shots and Documents for reports and reference files, else home; never the private
// temporary folder (the program's working directory), and never a folder that is gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include "PrivateTempFolder.h"
#include "vx_DialogFolders.h"
#include "vx_Settings.h"
#include "vx_test_env.h"

namespace {

class DialogFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("Quellmarke");
        QCoreApplication::setApplicationName("vexa5-dialog-folders-test");
        vx_Settings::destroyInstance();
        QSettings().clear();
        for (const char* sub : {"/Pictures", "/Documents"}) QDir(home + sub).removeRecursively();
    }
    void TearDown() override { vx_Settings::destroyInstance(); }

    QString folder(const char* sub) const
    {
        const QString path = home + sub;
        QDir().mkpath(path);
        return path;
    }

    const QString home = QDir::homePath();
};

using namespace vx_DialogFolders;

TEST_F(DialogFolders, PicturesForShotsDocumentsForReportsElseHome)
{
    // a fresh home has neither: the home folder
    for (Kind kind : {eShots, eReports, eReferences}) EXPECT_EQ(startFolder(kind), home) << kind;
    const QString pictures = folder("/Pictures"), documents = folder("/Documents");
    EXPECT_EQ(startFolder(eShots), pictures);
    EXPECT_EQ(startFolder(eReports), documents);
    EXPECT_EQ(startFolder(eReferences), documents);
}

TEST_F(DialogFolders, TheFolderLastChosenForTheKindComesFirst)
{
    const QString pictures = folder("/Pictures"), documents = folder("/Documents");
    const QString shots = folder("/Studio/Shots 2024"), reports = folder("/Clients/Reports");
    remember(eShots, shots + "/chart.tif");
    remember(eReports, reports + "/Museum.pdf");  // a file yet to be written
    EXPECT_EQ(startFolder(eShots), shots);
    EXPECT_EQ(startFolder(eReports), reports);
    EXPECT_EQ(startFolder(eReferences), documents);
    // kept in the settings store, for the next start
    vx_Settings::destroyInstance();
    EXPECT_EQ(startFolder(eShots), shots);
    // a folder chosen as such
    remember(eReferences, folder("/References"));
    EXPECT_EQ(startFolder(eReferences), home + "/References");

    // a folder that is gone gives way to the standard one
    ASSERT_TRUE(QDir(shots).removeRecursively());
    EXPECT_EQ(startFolder(eShots), pictures);
}

TEST_F(DialogFolders, NeverThePrivateTemporaryFolder)
{
    const QString documents = folder("/Documents");
    const QString privateFolder = vx_platform::privateTempFolder();
    ASSERT_FALSE(privateFolder.isEmpty());
    QDir().mkpath(privateFolder + "/tmpvexa");
    for (const QString& chosen : {privateFolder + "/report.pdf", privateFolder + "/tmpvexa/report.pdf", privateFolder}) {
        remember(eReports, chosen);
        EXPECT_EQ(startFolder(eReports), documents) << chosen.toStdString();
    }
    // a stored folder that leads there, also through a link, is not taken either
    ASSERT_TRUE(QFile::link(privateFolder, home + "/temp-link"));
    vx_Settings::instance()->setValue("lastReportFolder", home + "/temp-link");
    EXPECT_EQ(startFolder(eReports), documents);
    vx_Settings::instance()->setValue("lastReportFolder", privateFolder);
    EXPECT_EQ(startFolder(eReports), documents);
    QFile::remove(home + "/temp-link");
}

TEST(DialogFolderKinds, NamesOfThePages)
{
    Kind kind = eReports;
    EXPECT_TRUE(kindFromName("shots", &kind));
    EXPECT_EQ(kind, eShots);
    EXPECT_TRUE(kindFromName("references", &kind));
    EXPECT_EQ(kind, eReferences);
    EXPECT_TRUE(kindFromName("reports", &kind));
    EXPECT_EQ(kind, eReports);
    EXPECT_FALSE(kindFromName("Shots", &kind));
    EXPECT_FALSE(kindFromName("", &kind));
}

} // namespace
