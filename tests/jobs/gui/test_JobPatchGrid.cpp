// The patch grid of a chart image, kept in a restore file of the working folder; none is written
// or read while there is no working folder.
#include <gtest/gtest.h>

#include "../JobsTestSupport.h"
#include "Config.h"
#include "vx_Job.h"

#include <QFile>

namespace {

class GridJob : public vx_Job
{
public:
    GridJob() : vx_Job("", "") {}
    // The chart path alone, without starting its load.
    void setChartPath(const QString& path) { mChartImageFilePaths[mCurrentTarget] = path; }
};

void placeGrid(PatchGrid& grid)
{
    grid.setImageSize(QSize(600, 400));
    grid.setTargetSize(4, 6);
    grid.setInitialPositions();
    grid.setCorners(QPoint(20, 30), QPoint(580, 25), QPoint(15, 370), QPoint(590, 380));
    grid.setOtherPositions(-1);
    grid.setCenterPoint();
}

QList<QPoint> points(PatchGrid& grid)
{
    QList<QPoint> p;
    for (int i = 0; i < 9; ++i)
        p << grid.pos(i);
    return p;
}

} // namespace

// One test: the working folder is process-wide and starts unset.
TEST(PatchGridRestore, OnlyWithAWorkingFolderAndBackAsSaved)
{
    GridJob job;
    placeGrid(*job.patchGrid());
    EXPECT_FALSE(job.loadPatchGrid(0)) << "no chart image";
    job.setChartPath("/shots/chart one.tif");

    // No working folder: the restore name would be the bare file name, in the working
    // directory of the process.
    ASSERT_TRUE(Config::workingFolder().isEmpty());
    job.savePatchGrid(0);
    EXPECT_FALSE(job.loadPatchGrid(0));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("chart one.rst")));
    EXPECT_FALSE(QFile::exists("/chart one.rst"));

    // A working folder that cannot be made is no working folder.
    const QString file = QString::fromStdString(vxWriteSandboxFile("plain-file", "x"));
    Config::instance()->setPaths(file, templatesFolder(), "");
    job.savePatchGrid(0);
    EXPECT_FALSE(job.loadPatchGrid(0));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("chart one.rst")));

    Config::instance()->setPaths(QString::fromStdString(vxTestSandbox()), templatesFolder(), "");
    const QList<QPoint> placed = points(*job.patchGrid());
    job.savePatchGrid(90);
    EXPECT_TRUE(QFile::exists(Config::workingFolder() + "chart one.rst"));
    job.resetPatchGrid();
    EXPECT_NE(points(*job.patchGrid()), placed);
    EXPECT_EQ(job.patchGrid()->pos(0), QPoint(0, 0)) << "reset to the image corners";
    EXPECT_FALSE(job.loadPatchGrid(0)) << "saved for another rotation";
    ASSERT_TRUE(job.loadPatchGrid(90));
    EXPECT_EQ(points(*job.patchGrid()), placed);
}
