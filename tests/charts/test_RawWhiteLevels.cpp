// Clipping in raw shots of cameras of many black and white levels: a DNG (DngTestWriter.h) with a
// patch whose every raw value is at the white level and a patch just below it, decoded by LibRaw
// through the program's image loader and sampled by the patch grid. The decoder's processing need
// not put the white level at the top of the 16-bit scale (it truncates a float scaling, and a
// channel with a black level of its own above the others' lands lower), so the level the decoded
// image carries is checked against the pixels LibRaw made, and the patch at white must count as
// clipped in every channel whatever the levels, the patch below it in none.
#include <gtest/gtest.h>

#include "DngTestWriter.h"
#include "PatchGrid.h"
#include "Target.h"
#include "TargetTestSupport.h"

#include "imageload/Image.h"
#include "imageload/RawImage.h"
#include "patchdata/WhitePatch.h"

#include <QPoint>
#include <QSize>

#include <cmath>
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

// Cameras' black and white levels, one black level or one per site of the mosaic, a patch at white
// beside one two raw steps below it and one at 0.98 of the span: the level the decoded
// image carries per channel is the value LibRaw's processing gave the patch at white; sampled,
// that patch is clipped in every channel in (nearly) all its pixels, the other patches in none;
// a monochrome sensor likewise in its one channel.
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
        // A monochrome sensor: one channel.
        {"monochrome 12-bit, black 0", 0, 4095, {}, true},
        {"monochrome 14-bit, black 600", 600, 16383, {}, true},
    };
    for (const CameraLevels& camera : cameras) {
        SCOPED_TRACE(camera.camera);
        DngSpec spec;
        spec.width = kShotWidth;
        spec.height = kShotHeight;
        spec.black = camera.black;
        spec.white = camera.white;
        spec.monochrome = camera.monochrome;
        uint32_t highestBlack = camera.black;
        for (int k = 0; k < 4; ++k) {
            spec.siteBlack[k] = camera.siteBlack[k];
            highestBlack = std::max(highestBlack, camera.siteBlack[k]);
        }
        // Three bands: at white, two raw steps below it, at 0.98 of the span above the black.
        const uint16_t band[3] = {uint16_t(camera.white), uint16_t(camera.white - 2),
                                  uint16_t(std::lround(highestBlack + 0.98 * (camera.white - highestBlack)))};
        spec.sample = [&](uint32_t x, uint32_t) { return band[std::min(x / kBandWidth, 2u)]; };
        const QString path = writeDng(std::string("levels ") + camera.camera + ".dng", spec);
        ASSERT_FALSE(path.isEmpty());
        Image image;
        ASSERT_EQ(image.loadImage(path, false), Image::eLoaded);
        const RawImage& raw = image.rawChartImage();
        ASSERT_EQ(raw.type(), 2);
        const uint32_t channels = camera.monochrome ? 1u : 3u;
        ASSERT_EQ(raw.channels(), channels);

        // What LibRaw made of the white inside the patch is the level the image carries.
        for (uint32_t c = 0; c < channels; ++c) {
            const double level = raw.whiteLevel(c);
            EXPECT_LE(level, kRawWhiteLevel16);
            for (const QPoint& p : {QPoint(20, 20), QPoint(21, 20), QPoint(20, 21), QPoint(21, 21)})
                EXPECT_EQ(double(raw.at(uint32_t(p.x()), uint32_t(p.y()), c)), level)
                    << "channel " << c << " at " << p.x() << "," << p.y();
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
                    EXPECT_GE(shares[c], 0.99) << "at white, channel " << c;
                    EXPECT_TRUE(isRawClippedShare(shares[c])) << "channel " << c;
                } else {
                    EXPECT_EQ(shares[c], 0.0) << (b == 1 ? "two steps below white" : "at 0.98") << ", channel " << c;
                }
            }
        }
    }
}
