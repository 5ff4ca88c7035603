// Preview rendering and the n-channel colour mapper; the CMYK mapping is checked against a table
// computed with NumPy from the formulas (data/make_cmyk_preview_reference.py).
#include "DngTestWriter.h"
#include "vx_test_log.h"
#include "Image.h"
#include "ImageTestFiles.h"
#include "nColor2RGB.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// A failed load is recorded with EXPECT, because gtest's ASSERT cannot return from a function that
// yields a value. The caller then gets the image in whatever state the load left it, and its later
// checks run on that.
Image loaded(const QString& path)
{
    Image image;
    EXPECT_EQ(image.loadImage(path, false), Image::eLoaded) << path.toStdString();
    return image;
}

} // namespace

TEST(Previews, CmykMapperAgreesWithNumPy)
{
    // The four amounts run from 0 to 1, and each primary is the RGB colour of that channel printed
    // alone at full amount. The primaries must be set before the first convert, since the table
    // was computed for these colours.
    nColor2RGB mapper(4);
    mapper.setPrimary(0, 0, 255, 255);
    mapper.setPrimary(1, 255, 0, 255);
    mapper.setPrimary(2, 255, 255, 0);
    mapper.setPrimary(3, 40, 40, 40);
    std::ifstream table(VX_TEST_DATA_DIR "/cmyk_preview_reference.txt");
    ASSERT_TRUE(table.good());
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        std::istringstream in(line);
        double v[4];
        int want[3];
        in >> v[0] >> v[1] >> v[2] >> v[3] >> want[0] >> want[1] >> want[2];
        int got[3];
        mapper.convert(v, got[0], got[1], got[2]);
        // A difference of 1 is allowed in each component here, while the corner cases further down
        // must match exactly.
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(got[c], want[c], 1) << line;
        ++rows;
    }
    // The row count guards the loop above: a table that is empty or cut short would otherwise pass
    // with few comparisons or none.
    EXPECT_EQ(rows, 625);

    struct Case { double v[4]; int rgb[3]; };
    // With no ink the result is 255, 252, 255, so green stays a little below full. All four
    // channels at full amount give 23, 11, 3 and not pure black.
    for (const Case& c : {Case{{0, 0, 0, 0}, {255, 252, 255}}, Case{{1, 0, 0, 0}, {0, 255, 255}},
                          Case{{0, 0, 0, 1}, {40, 40, 40}}, Case{{1, 1, 1, 1}, {23, 11, 3}}}) {
        int r, g, b;
        mapper.convert(c.v, r, g, b);
        EXPECT_EQ(r, c.rgb[0]);
        EXPECT_EQ(g, c.rgb[1]);
        EXPECT_EQ(b, c.rgb[2]);
    }
}

TEST(Previews, MapperDefaultsAndPrimaries)
{
    // A fifth channel filters nothing, whatever its amount.
    nColor2RGB five(5);
    // The two inputs differ in the last amount alone, 0.0 against 1.0. No primary has been set on
    // this mapper, so the comparison runs on its defaults.
    const double without[5] = {0.3, 0.2, 0.1, 0.4, 0.0}, with[5] = {0.3, 0.2, 0.1, 0.4, 1.0};
    double a[3], b[3];
    five.convert(without, a[0], a[1], a[2]);
    five.convert(with, b[0], b[1], b[2]);
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(a[c], b[c]);
    // Channel numbers start at 0, so 5 is the first one past the end of a five-channel mapper. It
    // is tried with integer and with floating-point components, and the conversion afterwards must
    // still give the earlier result.
    five.setPrimary(5, 0, 0, 0);  // beyond the count: nothing happens
    five.setPrimary(5, 1.0, 2.0, 3.0);
    five.convert(with, b[0], b[1], b[2]);
    EXPECT_DOUBLE_EQ(a[0], b[0]);

    // rgb2xyz and xyz2rgb undo each other inside the gamut.
    double X, Y, Z, r, g, bl;
    rgb2xyz(0.2, 0.5, 0.7, X, Y, Z);
    xyz2rgb(X, Y, Z, r, g, bl);
    // The round trip is close but not exact, hence a tolerance of 2e-4.
    EXPECT_NEAR(r, 0.2, 2e-4);
    EXPECT_NEAR(g, 0.5, 2e-4);
    EXPECT_NEAR(bl, 0.7, 2e-4);
}

TEST(Previews, RawGreyStretch)
{
    // A monochrome DNG with black 0 and white 65535 keeps its samples: 1000 to 41000.
    DngSpec s;
    s.monochrome = true;
    s.black = 0;
    s.white = 65535;
    s.width = 30;
    s.height = 24;
    // Three vertical bands of ten columns hold the minimum, the exact middle and the maximum. The
    // middle one stretches to (21000 - 1000) / (41000 - 1000) = 0.5, which makes the expected
    // values easy to work out.
    s.sample = [](uint32_t x, uint32_t) -> uint16_t { return x < 10 ? 1000 : x < 20 ? 21000 : 41000; };
    Image image = loaded(vxWriteFile(sandboxPath("stretch.dng"), makeDng(s)));
    ASSERT_EQ(image.rawImageType(), Image::eModelGrey);
    ASSERT_EQ(image.rawChartImage().at(15, 5, 0), 21000);
    double v[1] = {21000.0 / 65535};
    // The mapping depends on the rendering having run first. Until then the call returns false,
    // although the image is loaded and the channel count is right.
    EXPECT_FALSE(image.convertToPrettyColor(v, 1));  // no mapping before the rendering
    ASSERT_TRUE(image.createPixmapFromRawImage());
    const QImage& pretty = image.chartPreviewPretty();
    ASSERT_FALSE(pretty.isNull());
    EXPECT_EQ(qRed(pretty.pixel(0, 3)), 0);
    // 0.5 to the power 1/2.2 is 0.7297, and 255 times that is 186.08, which rounds to 186. The
    // bands at either side land on the ends of the scale, 0 and 255.
    EXPECT_EQ(qGreen(pretty.pixel(15, 3)), 186);
    EXPECT_EQ(qBlue(pretty.pixel(25, 3)), 255);
    // The plain preview is not stretched: 21000 >> 8 is 82, where the stretched one shows 186.
    EXPECT_EQ(qRed(image.chartPreview().pixel(15, 3)), 21000 >> 8);
    ASSERT_TRUE(image.convertToPrettyColor(v, 1));
    // The value is replaced in place and keeps its full precision. The 8-bit result 186 / 255 =
    // 0.7294 would fall outside this tolerance.
    EXPECT_NEAR(v[0], 0.7297, 1e-4);
    double three[3] = {0, 0, 0}, four[4] = {0, 0, 0, 0};
    EXPECT_FALSE(image.convertToPrettyColor(three, 3));  // one channel only
    EXPECT_FALSE(image.convertToPrettyColor(four, 4));
    EXPECT_FALSE(image.convertToPrettyColor(nullptr, 1));
}

TEST(Previews, RawRgbAndFlatChannel)
{
    DngSpec s;
    s.width = 40;
    s.height = 30;
    Image image = loaded(vxWriteFile(sandboxPath("rgb.dng"), makeDng(s)));
    ASSERT_TRUE(image.createPixmapFromRawImage());
    const RawImage& raw = image.rawChartImage();
    int lo[3], hi[3];
    // Lowest and highest sample are taken per channel, so green below is stretched by its own
    // range and not by one shared with red and blue.
    raw.extremeValues(lo, hi, 3);
    const QImage& pretty = image.chartPreviewPretty();
    ASSERT_FALSE(pretty.isNull());
    // The odd steps 7 and 5 reach even and odd rows and columns alike, without checking every
    // pixel.
    for (uint32_t y = 0; y < 30; y += 7)
        for (uint32_t x = 0; x < 40; x += 5) {
            const double t = double(raw.at(x, y, 1) - lo[1]) / (hi[1] - lo[1]);
            EXPECT_EQ(qGreen(pretty.pixel(int(x), int(y))), int(std::floor(255 * std::pow(t, 1 / 2.2) + 0.5)));
            EXPECT_EQ(qRed(image.chartPreview().pixel(int(x), int(y))), raw.at(x, y, 0) >> 8);
        }

    // A flat raw image: every stretched pixel 0, no division by zero.
    DngSpec flat = s;
    // Minimum and maximum are equal here, so the stretch has a range of zero to divide by.
    flat.sample = [](uint32_t, uint32_t) -> uint16_t { return 4000; };
    Image f = loaded(vxWriteFile(sandboxPath("flat.dng"), makeDng(flat)));
    ASSERT_TRUE(f.createPixmapFromRawImage());
    EXPECT_EQ(f.chartPreviewPretty().pixel(10, 10), qRgb(0, 0, 0));
    // Where a channel has no range, the mapping still succeeds and gives 0, even for an input in
    // the middle of the scale.
    double v[3] = {0.5, 0.5, 0.5};
    ASSERT_TRUE(f.convertToPrettyColor(v, 3));
    EXPECT_EQ(v[0], 0.0);
}

TEST(Previews, PlainPreviewsOfOtherImages)
{
    // 8-bit RGB from a PNG: equal to the image; no stretched preview or mapping.
    QImage png(12, 9, QImage::Format_RGB32);
    // The largest values are 11 * 20 = 220 and 8 * 25 = 200, so no component exceeds 8 bits.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            png.setPixel(x, y, qRgb(x * 20, y * 25, 100));
    ASSERT_TRUE(png.save(sandboxPath("plain.png"), "PNG"));
    Image p = loaded(sandboxPath("plain.png"));
    ASSERT_TRUE(p.createPixmapFromRawImage());
    EXPECT_EQ(p.chartPreview(), png);
    EXPECT_TRUE(p.chartPreviewPretty().isNull());
    double v[1] = {0.5};
    EXPECT_FALSE(p.convertToPrettyColor(v, 1));

    // 16-bit RGB TIFF: the upper bytes.
    TiffSpec s16;
    s16.bps = 16;
    // 0x12ff tells cutting from rounding: its upper byte is 0x12, while rounding to the nearest
    // would give 0x13.
    Image t = loaded(writeTiff("p16.tif", s16, [](uint32_t, uint32_t, uint32_t c) { return c == 0 ? 0x8000u : 0x12ffu; }));
    ASSERT_TRUE(t.createPixmapFromRawImage());
    EXPECT_EQ(t.chartPreview().pixel(3, 3), qRgb(128, 0x12, 0x12));
    EXPECT_TRUE(t.chartPreviewPretty().isNull());

    // CMYK TIFF through the mapper.
    TiffSpec cmyk;
    cmyk.spp = 4;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    // Column 0 carries no ink, and the other columns have the first channel alone at full amount.
    // The expected colours are those of the mapper's corner cases in the first test.
    Image c = loaded(writeTiff("pcmyk.tif", cmyk, [](uint32_t x, uint32_t, uint32_t ch) { return x == 0 || ch != 0 ? 0u : 255u; }));
    ASSERT_TRUE(c.createPixmapFromRawImage());
    EXPECT_EQ(c.chartPreview().pixel(0, 0), qRgb(255, 252, 255));
    EXPECT_EQ(c.chartPreview().pixel(1, 0), qRgb(0, 255, 255));

    // Float grey: 0..1, clamped.
    TiffSpec fl;
    fl.spp = 1;
    fl.bps = 32;
    fl.sampleFormat = SAMPLEFORMAT_IEEEFP;
    fl.photometric = PHOTOMETRIC_MINISBLACK;
    Image f = loaded(writeTiff("pfloat.tif", fl, [](uint32_t x, uint32_t, uint32_t) { return x == 0 ? 32768u : 65535u; }));
    ASSERT_TRUE(f.createPixmapFromRawImage());
    EXPECT_EQ(f.chartPreview().pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(f.chartPreview().pixel(1, 0), qRgb(255, 255, 255));

    // Lab: no preview; the message comes once per rendering and the pixels are black.
    TiffSpec lab;
    lab.photometric = PHOTOMETRIC_CIELAB;
    Image l = loaded(writeTiff("plab.tif", lab));
    // The list is declared outside the block so that the captured lines outlive the capture, which
    // ends before the checks.
    QStringList lines;
    {
        vx_LogCapture log;
        ASSERT_TRUE(l.createPixmapFromRawImage());
        lines = log.lines();
    }
    // count compares whole lines, so the text must match exactly. A message for each pixel or row
    // would make the count larger than 1.
    EXPECT_EQ(lines.count("wrong _rawImageType!"), 1);
    EXPECT_EQ(l.chartPreview().pixel(4, 4), qRgb(0, 0, 0));
}

TEST(Previews, ProgressAndCancel)
{
    TiffSpec s;
    s.height = 10;
    Image image = loaded(writeTiff("prows.tif", s));
    // The hooks are lambdas without captures, so their state travels through the void pointer, and
    // this object must stay alive while the image renders. The default cancelAt of 100 lies above
    // the ten rows, so the first rendering runs to its end.
    struct Hooks { std::vector<double> seen; size_t cancelAt = 100; };
    Hooks h;
    image.setLoadHooks([](void* p) { auto* k = static_cast<Hooks*>(p); return k->seen.size() >= k->cancelAt; },
                       [](void* p, double v) { static_cast<Hooks*>(p)->seen.push_back(v); }, &h);
    image.setProgressEnds(0.94, 0.99);
    ASSERT_TRUE(image.createPixmapFromRawImage());
    ASSERT_EQ(h.seen.size(), 10u);
    // The span from 0.94 to 0.99 is shared among ten rows, 0.005 each: the first finished row
    // reports 0.945 and the tenth 0.99.
    EXPECT_DOUBLE_EQ(h.seen.front(), 0.945);
    EXPECT_DOUBLE_EQ(h.seen.back(), 0.99);

    // A newly loaded image has no preview from an earlier rendering, so the null check at the end
    // shows that a cancelled one leaves none behind.
    Image fresh = loaded(writeTiff("prows.tif", s));
    Hooks cut;
    cut.cancelAt = 4;
    fresh.setLoadHooks([](void* p) { auto* k = static_cast<Hooks*>(p); return k->seen.size() >= k->cancelAt; },
                       [](void* p, double v) { static_cast<Hooks*>(p)->seen.push_back(v); }, &cut);
    EXPECT_FALSE(fresh.createPixmapFromRawImage());
    // The query answers yes once four reports are in, and no fifth follows, so the rendering asks
    // again before it reports another row.
    EXPECT_EQ(cut.seen.size(), 4u);
    EXPECT_TRUE(fresh.chartPreview().isNull());
}

// Every pixel of the plain preview of 8- and 16-bit grey and RGB data, and of both previews of a
// raw image, against the rule read off the buffer's samples: the upper byte of each sample (grey
// repeats the first channel), and the stretch (v - min) / (max - min) encoded with 1/2.2.
TEST(Previews, EveryPixelOfEveryLayoutFollowsTheRule)
{
    struct Case { const char* what; uint16_t spp, bps, photometric, extra; };
    const Case cases[] = {
        {"grey 8", 1, 8, PHOTOMETRIC_MINISBLACK, 0},
        {"grey 16", 1, 16, PHOTOMETRIC_MINISBLACK, 0},
        {"grey and alpha 16", 2, 16, PHOTOMETRIC_MINISBLACK, 1},
        {"RGB 8", 3, 8, PHOTOMETRIC_RGB, 0},
        {"RGB 16", 3, 16, PHOTOMETRIC_RGB, 0},
        {"RGBA 8", 4, 8, PHOTOMETRIC_RGB, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiffSpec s;
        s.width = 23;
        s.height = 11;
        s.spp = c.spp;
        s.bps = c.bps;
        s.photometric = c.photometric;
        s.extraSamples = c.extra;
        Image image = loaded(writeTiff("layout.tif", s));
        ASSERT_TRUE(image.createPixmapFromRawImage());
        const RawImage& raw = image.rawChartImage();
        const QImage& plain = image.chartPreview();
        ASSERT_EQ(plain.size(), QSize(23, 11));
        const bool grey = c.photometric == PHOTOMETRIC_MINISBLACK;
        // The highest channel index caps the green and blue lookups below, so they cannot read
        // past the channels the buffer holds.
        const uint32_t last = raw.channels() - 1u;
        // The sample width selects the accessor: 8-bit samples are used as they are, 16-bit ones
        // lose their lower byte.
        auto top = [&](uint32_t x, uint32_t y, uint32_t ch) {
            return c.bps == 8 ? int(raw.at8(x, y, ch)) : int(raw.at(x, y, ch) >> 8);
        };
        for (uint32_t y = 0; y < 11; ++y)
            for (uint32_t x = 0; x < 23; ++x) {
                // Extra samples play no part in the expected colour: grey with alpha repeats
                // channel 0, and RGBA uses its first three channels.
                const QRgb want = grey ? qRgb(top(x, y, 0), top(x, y, 0), top(x, y, 0))
                                       : qRgb(top(x, y, 0), top(x, y, std::min(1u, last)), top(x, y, std::min(2u, last)));
                // ASSERT ends the test at the first wrong pixel, which keeps one error from
                // printing up to 253 messages.
                ASSERT_EQ(plain.pixel(int(x), int(y)), want) << x << "," << y;
            }
    }

    for (bool monochrome : {false, true}) {
        SCOPED_TRACE(monochrome ? "raw grey" : "raw RGB");
        DngSpec d;
        d.width = 40;
        d.height = 30;
        d.monochrome = monochrome;
        Image image = loaded(vxWriteFile(sandboxPath("every.dng"), makeDng(d)));
        ASSERT_TRUE(image.createPixmapFromRawImage());
        const RawImage& raw = image.rawChartImage();
        const int n = std::min<int>(3, raw.channels());
        int lo[3], hi[3];
        // lo and hi start uninitialised, so the test must stop here if they are not filled.
        ASSERT_TRUE(raw.extremeValues(lo, hi, n));
        const QImage& plain = image.chartPreview();
        const QImage& pretty = image.chartPreviewPretty();
        ASSERT_EQ(pretty.size(), plain.size());
        for (uint32_t y = 0; y < raw.height(); ++y)
            for (uint32_t x = 0; x < raw.width(); ++x) {
                int p[3], s[3];
                for (int c = 0; c < 3; ++c) {
                    // With one channel n - 1 is 0, so all three components read channel 0. With
                    // three channels each component reads its own.
                    const uint32_t ch = uint32_t(std::min(c, n - 1));
                    const unsigned v = raw.at(x, y, ch);
                    // The cast to int keeps the subtraction signed. In unsigned arithmetic a
                    // sample below the minimum would wrap to a huge number instead of going
                    // negative and being raised to 0. A channel without range gives 0 as well.
                    const double t = hi[ch] > lo[ch] ? std::max(0.0, double(int(v) - lo[ch]) / (hi[ch] - lo[ch])) : 0.0;
                    p[c] = int(v >> 8);
                    // Adding 0.5 before floor rounds to the nearest integer: t = 0.25 gives 255 *
                    // 0.5325 = 135.8, so 136.
                    s[c] = int(std::floor(255.0 * std::pow(t, 1 / 2.2) + 0.5));
                }
                ASSERT_EQ(plain.pixel(int(x), int(y)), qRgb(p[0], p[1], p[2])) << x << "," << y;
                ASSERT_EQ(pretty.pixel(int(x), int(y)), qRgb(s[0], s[1], s[2])) << x << "," << y;
            }
    }
}
