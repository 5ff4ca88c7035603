// Chart text rendered into a chart TIFF, read back with libtiff and checked with tiffdump.
#include "vx_test_log.h"
#include "ChartText.h"
#include "Image.h"
#include "ImageTestFiles.h"
#include "Target2TIFF.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A status of 0 with width and height still 0 means the TIFF was written but could not be opened
// again, so tests also compare the size.
struct Rendered
{
    int status = 0;
    std::vector<uint16_t> pixels;  // RGB samples, row after row
    uint32_t width = 0, height = 0;
    // No bounds check: (x, y) must lie inside the image. In a sheet 640 wide, (220, 120), channel
    // 0, is sample (120 * 640 + 220) * 3 = 231060.
    uint16_t at(uint32_t x, uint32_t y, int c) const { return pixels[(size_t(y) * width + x) * 3 + size_t(c)]; }
};

Rendered render(const std::string& text, int columns, int rows, const std::string& name = "chart")
{
    const std::string textPath = vxWriteSandboxFile(name + ".txt", text);
    const std::string tiffPath = vxTestSandbox() + "/" + name + ".tif";
    // A TIFF left by an earlier render of the same name would otherwise be taken for this call's
    // output, here and in fileExists.
    QFile::remove(QString::fromStdString(tiffPath));
    Rendered r;
    // With 100 as the last argument a sheet measures 100 pixels per patch plus 20 of border on
    // each side: 6 by 4 patches give 640 by 440.
    r.status = Target2TIFF(textPath.c_str(), tiffPath.c_str(), columns, rows, 100);
    if (r.status != 0)
        return r;
    TIFF* tif = TIFFOpen(tiffPath.c_str(), "r");
    if (!tif)
        return r;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &r.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &r.height);
    // The scanlines are read straight into this vector, so its size holds only for files of three
    // 16-bit samples per pixel.
    r.pixels.resize(size_t(r.width) * r.height * 3);
    for (uint32_t y = 0; y < r.height; ++y)
        TIFFReadScanline(tif, &r.pixels[size_t(y) * r.width * 3], y, 0);
    TIFFClose(tif);
    return r;
}

// Takes the name with its extension, unlike render, which appends .txt and .tif itself.
bool fileExists(const std::string& name)
{
    return QFile::exists(QString::fromStdString(vxTestSandbox() + "/" + name));
}

} // namespace

TEST(Target2TIFF, GridOf24)
{
    const Rendered r = render(chartText(numberedPatches(24)), 6, 4);
    ASSERT_EQ(r.status, 0);
    // The size is asserted, not just expected: the loops below index by these fixed numbers and
    // would run past the pixels of a smaller sheet.
    ASSERT_EQ(r.width, 640u);
    ASSERT_EQ(r.height, 440u);
    // Row 1, column 2 is patch 8: (8, 16, 247) on the scale 255.
    const uint16_t want[3] = {uint16_t(8 * 257), uint16_t(16 * 257), uint16_t(247 * 257)};
    for (uint32_t y = 0; y < 440; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            // Patches count from 0, so patch 8 is 1 * 6 + 2. It starts at x = 20 + 2 * 100 = 220
            // and y = 20 + 1 * 100 = 120.
            const bool inPatch = x >= 220 && x <= 319 && y >= 120 && y <= 219;
            const bool border = x < 20 || x >= 620 || y < 20 || y >= 420;
            for (int c = 0; c < 3; ++c) {
                if (inPatch) {
                    ASSERT_EQ(r.at(x, y, c), want[c]) << x << "," << y;
                } else if (border) {
                    ASSERT_EQ(r.at(x, y, c), 0) << x << "," << y;
                }
            }
        }
    // Patches touch without a gap: x = 219 is the last column of patch 7, whose red is 7.
    EXPECT_EQ(r.at(219, 120, 0), 7 * 257);  // patch 7 just left of it
}

TEST(Target2TIFF, TagsAsTiffdumpShowsThem)
{
    if (!haveTool("tiffdump"))
        GTEST_SKIP() << "tiffdump not installed";
    const std::string header = "CameraMake='Quellmarke'\nCameraModel='Q1'\n";
    // Both passes write tags.tif; render removes the first one before the second is made.
    for (bool unique : {false, true}) {
        const std::string text = chartText(numberedPatches(24), header + (unique ? "UniqueCameraModel='Quellmarke Q1'\n" : ""));
        ASSERT_EQ(render(text, 6, 4, "tags").status, 0);
        QByteArray dump;
        ASSERT_TRUE(runTool("tiffdump", {sandboxPath("tags.tif")}, &dump));
        EXPECT_TRUE(dump.contains("BitsPerSample (258) SHORT (3) 3<16 16 16>")) << dump.constData();
        EXPECT_TRUE(dump.contains("SamplesPerPixel (277) SHORT (3) 1<3>"));
        EXPECT_TRUE(dump.contains("Compression (259) SHORT (3) 1<5>"));
        // Either integer type is accepted for this tag; only the value 1, one row per strip,
        // matters.
        EXPECT_TRUE(dump.contains("RowsPerStrip (278) SHORT (3) 1<1>") || dump.contains("RowsPerStrip (278) LONG (4) 1<1>"));
        // The count 11 is the ten letters plus the closing NUL, which is also why an empty Make
        // below has count 1.
        EXPECT_TRUE(dump.contains("Make (271) ASCII (2) 11<Quellmarke\\0>"));
        // 50708 is the number of the UniqueCameraModel tag, which must appear only when the chart
        // has that key.
        EXPECT_EQ(dump.contains("50708"), unique);
    }
    // Without the keys Make and Model are written empty.
    ASSERT_EQ(render(chartText(numberedPatches(4)), 2, 2, "bare").status, 0);
    QByteArray dump;
    ASSERT_TRUE(runTool("tiffdump", {sandboxPath("bare.tif")}, &dump));
    EXPECT_TRUE(dump.contains("Make (271) ASCII (2) 1<\\0>")) << dump.constData();
}

TEST(Target2TIFF, GridFromCountsAndComment)
{
    // 24 patches with 6 columns and 5 rows: rows becomes 4.
    Rendered r = render(chartText(numberedPatches(24)), 6, 5);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.height, 440u);

    // A comment beginning with 5: 5 columns, 5 rows, the last row 20..23 and one white cell.
    r = render(chartText(numberedPatches(24), "", "  5 columns"), 6, 4);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.width, 540u);
    ASSERT_EQ(r.height, 540u);
    // Patch 23 is the fourth in the fifth row, and 50 more pixels reach its middle. Its blue is
    // 255 - 23 = 232.
    EXPECT_EQ(r.at(20 + 3 * 100 + 50, 20 + 4 * 100 + 50, 2), (255 - 23) * 257);
    EXPECT_EQ(r.at(20 + 4 * 100 + 50, 20 + 4 * 100 + 50, 0), 65535);

    // A comment's count beyond the patches: one row of all of them.
    r = render(chartText(numberedPatches(24), "", "500"), 6, 4);
    ASSERT_EQ(r.status, 0);
    // All 24 patches in one row: 24 * 100 + 40 = 2440 wide and 100 + 40 = 140 high.
    EXPECT_EQ(r.width, 2440u);
    EXPECT_EQ(r.height, 140u);
}

TEST(Target2TIFF, ColumnOrder)
{
    std::vector<ChartPatch> p;
    for (char c = 'A'; c <= 'F'; ++c)
        p.push_back({std::string(1, c), double(10 * (c - 'A' + 1)), 0, 0});
    // BY_COLUMNS runs the list down each column: A and B fill the first, C and D the second, E and
    // F the third.
    const Rendered r = render(chartText(p, "LGOROWLENGTH 3\nTOP_LEFT BY_COLUMNS\n"), 3, 2);
    ASSERT_EQ(r.status, 0);
    const int want[2][3] = {{10, 30, 50}, {20, 40, 60}};  // A C E / B D F
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(r.at(70 + 100 * col, 70 + 100 * row, 0), want[row][col] * 257) << row << "," << col;
}

TEST(Target2TIFF, Maximum)
{
    struct Case { std::string header; double value; uint16_t want; };
    // A value becomes value / maximum * 65535, cut to a whole number: 50 of 100 gives 32767, not
    // 32768. With both keys MaxValue decides, since 4095 stays 4095 where DataRange alone would
    // make it 65535.
    const Case cases[] = {
        {"", 255, 65535}, {"", 128, 32896},
        {"MaxValue=100\n", 255, 65535},
        {"DataRange=100\n", 50, 32767},
        {"DataRange=4095\nMaxValue=65535\n", 65535, 65535},
        {"DataRange=4095\nMaxValue=65535\n", 4095, 4095},
        {"", 300, 65535},  // above the maximum: clamped
    };
    for (const Case& c : cases) {
        const Rendered r = render(chartText({{"A1", c.value, 0, 0}}, c.header), 1, 1);
        ASSERT_EQ(r.status, 0) << c.header;
        // The only patch spans 20 to 119 both ways, so (70, 70) is its middle.
        EXPECT_EQ(r.at(70, 70, 0), c.want) << c.header << c.value;
    }
}

TEST(Target2TIFF, RefusedWithoutFile)
{
    // Lab values, a column count below 1 and a maximum of 0 write nothing.
    std::vector<ChartPatch> p = numberedPatches(4);
    EXPECT_NE(render(chartText(p, "", "", "LAB_L LAB_A LAB_B"), 2, 2, "lab").status, 0);
    EXPECT_FALSE(fileExists("lab.tif"));
    EXPECT_NE(render(chartText(p), 0, 2, "nocolumns").status, 0);
    EXPECT_FALSE(fileExists("nocolumns.tif"));
    EXPECT_NE(render(chartText(p, "DataRange=0\n"), 2, 2, "nomax").status, 0);
    EXPECT_FALSE(fileExists("nomax.tif"));
    EXPECT_NE(render("not a chart", 2, 2, "junk").status, 0);
    EXPECT_FALSE(fileExists("junk.tif"));

    // The chart itself is good here, so only creating the output can fail, and that has its own
    // status, -99.
    const std::string text = vxWriteSandboxFile("folder.txt", chartText(p));
    const std::string missing = vxTestSandbox() + "/no such folder/chart.tif";
    vxCaptureLog();
    EXPECT_EQ(Target2TIFF(text.c_str(), missing.c_str(), 2, 2, 100), -99);
    EXPECT_NE(vxCapturedLog().find("Error, cannot create " + missing), std::string::npos);
}

TEST(Target2TIFF, OnePixelFormAndWrappers)
{
    const std::string text = vxWriteSandboxFile("small.txt", chartText(numberedPatches(50)));
    const std::string tiff = vxTestSandbox() + "/small.tif";
    // Without the size arguments each patch is one pixel and there is no border. The 50 patches
    // fill one row of 39 and 11 pixels of a second.
    ASSERT_EQ(Target2TIFF(text.c_str(), tiff.c_str()), 0);
    TIFF* tif = TIFF_Init_Read(tiff.c_str());
    ASSERT_NE(tif, nullptr);
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    EXPECT_EQ(w, 39u);
    EXPECT_EQ(h, 2u);
    unsigned signature = 0;
    EXPECT_EQ(TIFF_Check(tif, &signature), 0);
    EXPECT_EQ(signature, 0x52474220u);
    TIFF_DeInit(tif);
    EXPECT_EQ(Target2TIFF(text.c_str(), (vxTestSandbox() + "/nowhere/x.tif").c_str()), -99);
}
