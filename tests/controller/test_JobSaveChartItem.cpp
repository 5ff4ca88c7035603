// Saving the current job under a new name while its shot is loaded: the job read from the new
// file is current with the shot's image, and the page's chart item shows it, so that profiling
// started right after the save profiles the renamed job.

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <tiffio.h>

#include <vector>

#include "CppImageWidget.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_Job.h"
#include "vx_test_env.h"

namespace {

const char* const kPage = "import QtQuick 2.5\nimport QtQuick.Window 2.2\nimport CppImage 1.0\n"
                          "Window { width: 400; height: 300; visible: true\n"
                          "    CppImageWidget { anchors.fill: parent } }\n";

// A 16-bit RGB TIFF of a grey ramp; the empty text when it cannot be written.
QString write16BitTiff(const QString& path, uint32_t width, uint32_t height)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) return QString();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<uint16_t> row(size_t(width) * 3);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + size_t(c)] = uint16_t((x * 65535u) / width);
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    TIFFClose(tif);
    return ok ? path : QString();
}

TEST(JobSaveChartItem, ARenamedJobIsCurrentWithItsImageAndShown)
{
    const QString page = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/save-chart.qml", kPage);
    ASSERT_FALSE(page.isEmpty());
    const QString shot = write16BitTiff(QString::fromStdString(vxTestSandbox()) + "/save-chart.tif", 48, 32);
    ASSERT_FALSE(shot.isEmpty());
    Arguments args;
    bool loopRan = false;
    const int rc = runQuick(args.argc, args.argv, QUrl::fromLocalFile(page), [&] {
        loopRan = true;
        // The run ends once this is done, also after a failed assertion; a quit asked for before
        // would end the waits for the load too.
        struct QuitAfter
        {
            ~QuitAfter() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
        } quitAfter;
        CppImageWidget* item = vexaSingleton.chartItem();
        ASSERT_NE(item, nullptr);
        vexaSingleton.setCurrentJob("Sample", "tileView", true);
        vexaSingleton.refreshCurrentJob4UI();
        vx_Job* sample = vexaSingleton.jobInUse();
        QSignalSpy loaded(sample, &vx_JobIF::chartImageLoaded);
        sample->setChartImageFilePath(shot);
        ASSERT_TRUE(loaded.wait(20000));
        ASSERT_EQ(sample->imageSize(), QSize(48, 32));

        vexaSingleton.m_currentJob.insert("name", "Sample Renamed");
        ASSERT_TRUE(vexaSingleton.saveCurrentJob(false));
        auto* renamed = qobject_cast<vx_Job*>(vexaSingleton.currentJobObject());
        ASSERT_NE(renamed, nullptr);
        EXPECT_EQ(renamed->humanReadableJobName(), "Sample Renamed");
        EXPECT_EQ(renamed->chartImageFilePath(-1), shot);
        EXPECT_EQ(renamed->imageSize(), QSize(48, 32));
        EXPECT_EQ(item->boundJob(), renamed);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(loopRan);
}

} // namespace
