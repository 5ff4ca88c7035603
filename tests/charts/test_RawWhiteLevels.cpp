// Clipping in raw shots of cameras of many black and white levels and makers: a DNG
// (DngTestWriter.h) with a patch whose every raw value is at the white level and patches just below
// it, decoded by LibRaw through the program's image loader and sampled by the patch grid. The
// decoder's processing need not put the white level at the top of the 16-bit scale (it truncates a
// float scaling, and a channel with a black level of its own above the others' lands lower), so the
// level the decoded image carries is checked against the pixels LibRaw made, and the patch at white
// must count as clipped in every channel whatever the levels, the patches below it in none. A raw
// converter clips at the file's white level, not where LibRaw knows the sensor's response to end
// being linear (its guess for every Nikon file, or a DNG's LinearResponseLimit), which lies a few
// per cent below it.
#include <gtest/gtest.h>

#include "DngTestWriter.h"
#include "PatchGrid.h"
#include "Target.h"
#include "TargetTestSupport.h"
#include "vx_test_env.h"
#include "vx_test_tiff.h"

#include "imageload/Image.h"
#include "imageload/RawImage.h"
#include "patchdata/WhitePatch.h"

#include <QPoint>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The shot: three bands of 48 x 64 pixels side by side, each of one raw value.
constexpr uint32_t kBandWidth = 48, kShotWidth = 3 * kBandWidth, kShotHeight = 64;

struct CameraLevels
{
    const char* camera;
    uint32_t black, white;
    uint32_t siteBlack[4];  // R, G, G, B; all 0: the one black level
    bool monochrome = false;
    const char* make = "Quellmarke";
    double linearResponseLimit = 0.0;  // 0: none in the file
    // A linear raw of three samples per pixel with a white level per sample (any above 0; the one
    // white level unused).
    uint32_t sampleWhite[3] = {0, 0, 0};
};

// The share of the patch's pixels at the white level in each channel, sampled inside the
// rectangle (x0, y0) .. (x1, y1), well away from the edge between the halves.
std::vector<double> clippedSharesIn(const RawImageIF& image, int x0, int y0, int x1, int y1)
{
    Target target;
    EXPECT_EQ(loadTarget(target, labReferenceText(1), definitionText(1), 1, 1), 0);
    PatchGrid grid;
    grid.setImageSize(QSize(int(image.width()), int(image.height())));
    grid.setTargetSize(1, 1);
    grid.setCorners(QPoint(x0, y0), QPoint(x1, y0), QPoint(x0, y1), QPoint(x1, y1));
    grid.calcColorPoints(0u, 0u, 1.0);
    EXPECT_TRUE(grid.calcColor(0u, 0u, &target, &image, false));
    std::vector<double> shares;
    for (uint32_t c = 0; c < image.channels(); ++c)
        shares.push_back(target.patch(0u)->sampledClipped(int(c)));
    return shares;
}

} // namespace

// Cameras' black and white levels, one black level or one per site of the mosaic (the mosaic's two
// greens apart too), a patch at white beside one a raw step below it and one at 0.98 of the span:
// the level the decoded image carries per channel is the value LibRaw's processing gave the patch at
// white; sampled, that patch is clipped in every channel in (nearly) all its pixels, the other
// patches in none; a monochrome sensor likewise in its one channel, a linear RGB raw at each
// sample's own white level. Makers' files whose white level LibRaw knows a linearity limit below
// (Nikon's without a limit of their own, a DNG's LinearResponseLimit) are clipped at the white
// level as every other maker's.
TEST(RawWhiteLevels, APatchAtTheWhiteLevelIsClippedWhateverTheCamerasLevels)
{
    const CameraLevels cameras[] = {
        {"12-bit, black 0", 0, 4095, {}},
        {"14-bit, black 600", 600, 16383, {}},
        {"14-bit, black 512", 512, 16383, {}},
        {"white 12000", 0, 12000, {}},
        {"white 14000", 0, 14000, {}},
        {"white 15783", 0, 15783, {}},
        {"black 1024, white 15000", 1024, 15000, {}},
        {"16-bit, black 0", 0, 65535, {}},
        {"black 2048, white 16383", 2048, 16383, {}},
        {"12-bit, black 128", 128, 4095, {}},
        // Red and blue with black levels of their own above the greens'.
        {"14-bit, blacks 612 600 600 630", 0, 16383, {612, 600, 600, 630}},
        {"12-bit, blacks 256 240 240 250", 0, 4095, {256, 240, 240, 250}},
        {"16-bit, blacks 4 0 0 9", 0, 65535, {4, 0, 0, 9}},
        // The mosaic's two greens of black levels of their own: the green channel is at white from
        // the lower of the two sites' levels, the one of the higher black.
        {"14-bit, blacks 600 590 610 600", 0, 16383, {600, 590, 610, 600}},
        {"16-bit, blacks 0 7 3 0", 0, 65535, {0, 7, 3, 0}},
        // A monochrome sensor: one channel.
        {"monochrome 12-bit, black 0", 0, 4095, {}, true},
        {"monochrome 14-bit, black 600", 600, 16383, {}, true},
        // A linear RGB raw whose samples have white levels of their own.
        {"linear RGB, whites 14000 16000 15000", 0, 16000, {}, false, "Quellmarke", 0.0, {14000, 16000, 15000}},
        // Makers whose files LibRaw knows a linearity limit of: for Nikon's a guess (the white level
        // / 1.07) unless the file gives its own; a DNG's LinearResponseLimit of any maker.
        {"NIKON, no limit of its own", 512, 16383, {}, false, "NIKON CORPORATION"},
        {"NIKON, LinearResponseLimit 0.9", 512, 16383, {}, false, "NIKON CORPORATION", 0.9},
        {"Canon", 512, 16383, {}, false, "Canon"},
        {"Olympus", 512, 16383, {}, false, "OLYMPUS CORPORATION"},
        {"Sony", 512, 16383, {}, false, "SONY"},
        {"LinearResponseLimit 0.8", 1024, 15000, {}, false, "Quellmarke", 0.8},
        {"NIKON 12-bit, black 0", 0, 4095, {}, false, "NIKON CORPORATION"},
    };
    for (const CameraLevels& camera : cameras) {
        SCOPED_TRACE(camera.camera);
        DngSpec spec;
        spec.width = kShotWidth;
        spec.height = kShotHeight;
        spec.black = camera.black;
        spec.white = camera.white;
        spec.monochrome = camera.monochrome;
        spec.make = camera.make;
        spec.linearResponseLimit = camera.linearResponseLimit;
        spec.linearRgb = camera.sampleWhite[0] > 0;
        uint32_t highestBlack = camera.black;
        for (int k = 0; k < 4; ++k) {
            spec.siteBlack[k] = camera.siteBlack[k];
            highestBlack = std::max(highestBlack, camera.siteBlack[k]);
        }
        const uint32_t greenSplit = uint32_t(std::abs(int(camera.siteBlack[1]) - int(camera.siteBlack[2])));
        // Three bands, per sample of a linear RGB raw at its own white level: at white; a raw step
        // below where every site reaches its channel's white level (the greens' site of the lower
        // black reaches it that much below the white); at 0.98 of the span above the black.
        uint16_t band[3][3];
        for (int c = 0; c < 3; ++c) {
            const uint32_t white = spec.linearRgb ? camera.sampleWhite[c] : camera.white;
            spec.sampleWhite[c] = spec.linearRgb ? white : 0;
            band[0][c] = uint16_t(white);
            band[1][c] = uint16_t(white - 1 - greenSplit);
            band[2][c] = uint16_t(std::lround(highestBlack + 0.98 * (white - highestBlack)));
        }
        spec.sample = [&](uint32_t x, uint32_t) { return band[std::min(x / kBandWidth, 2u)][0]; };
        spec.rgbSample = [&](uint32_t x, uint32_t, int c) { return band[std::min(x / kBandWidth, 2u)][c]; };
        const QString path = writeDng(std::string("levels ") + camera.camera + ".dng", spec);
        ASSERT_FALSE(path.isEmpty());
        Image image;
        ASSERT_EQ(image.loadImage(path, false), Image::eLoaded);
        const RawImage& raw = image.rawChartImage();
        ASSERT_EQ(raw.type(), 2);
        const uint32_t channels = camera.monochrome ? 1u : 3u;
        ASSERT_EQ(raw.channels(), channels);

        // What LibRaw made of the white inside the patch is the level the image carries: in the
        // green of a mosaic whose greens have black levels of their own, the lower of the two
        // sites' values. Demosaicing spreads the greens' difference into red and blue at the sites
        // of other colours: there only a channel's own sites hold its level.
        const QPoint square[4] = {QPoint(20, 20), QPoint(21, 20), QPoint(20, 21), QPoint(21, 21)};  // R G G B
        for (uint32_t c = 0; c < channels; ++c) {
            const double level = raw.whiteLevel(c);
            EXPECT_LE(level, kRawWhiteLevel16);
            double least = kRawWhiteLevel16;
            for (int k = 0; k < 4; ++k) {
                const QPoint& p = square[k];
                const double v = raw.at(uint32_t(p.x()), uint32_t(p.y()), c);
                least = std::min(least, v);
                const bool ownSite = (c == 0 && k == 0) || (c == 2 && k == 3);
                if (greenSplit == 0 || ownSite) {
                    EXPECT_EQ(v, level) << "channel " << c << " at " << p.x() << "," << p.y();
                }
            }
            if (c == 1) {
                EXPECT_EQ(least, level) << "the greens";
            }
        }
        std::printf("%s: white levels %.0f %.0f %.0f\n", camera.camera, raw.whiteLevel(0),
                    raw.whiteLevel(std::min(1u, channels - 1)), raw.whiteLevel(std::min(2u, channels - 1)));

        // Each band sampled well inside it, away from the edges between the bands.
        for (int b = 0; b < 3; ++b) {
            const int x0 = int(b * kBandWidth);
            const std::vector<double> shares = clippedSharesIn(raw, x0 + 6, 6, x0 + int(kBandWidth) - 6, 58);
            ASSERT_EQ(shares.size(), size_t(channels));
            for (size_t c = 0; c < channels; ++c) {
                if (b == 0) {
                    EXPECT_GE(shares[c], greenSplit > 0 && c != 1 ? 0.25 : 0.99) << "at white, channel " << c;
                    EXPECT_TRUE(isRawClippedShare(shares[c])) << "channel " << c;
                } else {
                    EXPECT_EQ(shares[c], 0.0) << (b == 1 ? "a step below white" : "at 0.98") << ", channel " << c;
                }
            }
        }
    }
}

// An 8-bit TIFF, loaded as the program loads a shot: its top step (255) is the top of its scale,
// where a patch is clipped in every channel; a patch one step below it (254) is clipped in none.
TEST(RawWhiteLevels, AnEightBitShotIsClippedAtItsTopStepOnly)
{
    const QString path = QString::fromStdString(vxTestSandbox()) + "/eight bit top.tif";
    ASSERT_TRUE(vx_writeRgbTiff(path, kShotWidth, kShotHeight, 8, [](uint32_t x, uint32_t, uint32_t) {
        return x < kBandWidth ? 255u : 254u;
    }));
    Image image;
    ASSERT_EQ(image.loadImage(path, false), Image::eLoaded);
    const RawImage& raw = image.rawChartImage();
    ASSERT_EQ(raw.type(), 1);
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b == 0 ? "at 255" : "at 254");
        const int x0 = int(b * kBandWidth);
        const std::vector<double> shares = clippedSharesIn(raw, x0 + 6, 6, x0 + int(kBandWidth) - 6, 58);
        ASSERT_EQ(shares.size(), 3u);
        for (size_t c = 0; c < 3; ++c) {
            if (b == 0) {
                EXPECT_GE(shares[c], 0.99) << "channel " << c;
            } else {
                EXPECT_EQ(shares[c], 0.0) << "channel " << c;
            }
        }
    }
}
