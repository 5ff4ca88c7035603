// Diagnostic files of the patch data code land in the private working folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "CollectData.h"
#include "ConfigIF.h"
#include "PatchDiagnostics.h"
#include "vx_test_env.h"

TEST(PatchDiagnostics, FilesGoToThePrivateWorkingFolder)
{
    // Before the paths are set: the private temporary folder (inside this run's TMPDIR).
    const std::string early = PatchDiagnosticPath("matrix_in.txt");
    ASSERT_FALSE(early.empty());
    EXPECT_EQ(early.rfind(vxTestSandbox(), 0), 0u) << early;
    EXPECT_EQ(early.rfind("/tmp/matrix_in.txt"), std::string::npos);

    const QString temp = QString::fromStdString(vxTestSandbox() + "/private");
    ConfigIF::instance()->setPaths(temp, temp + "/templates", "c");
    const std::string path = PatchDiagnosticPath("matrix_in.txt");
    EXPECT_EQ(path, QDir(temp + "/tmpvexa").absolutePath().toStdString() + "/matrix_in.txt");
    const QFileInfo folder(QString::fromStdString(PatchDiagnosticFolder()));
    EXPECT_TRUE(folder.isDir());
    EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);

    CollectData set;
    ASSERT_EQ(set.mAllocate(1), kPDNoErr);
    set.colorSpace = kPDSigRGB;
    EXPECT_EQ(set.mSave(path.c_str()), kPDNoErr);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_EQ(PatchDiagnosticPath(""), "");
}
