// Camera raw files through Image::loadImage: DNGs written by the test, decoded by LibRaw with
// dcraw's settings, checked against LibRaw's own dcraw_emu with the same options and against the
// scaling (raw - black) * 65535 / (white - black).
#include "DcrawAdapter.h"
#include "DngTestWriter.h"
#include "Image.h"
#include "ImageTestFiles.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace {

// dcraw_emu's 16-bit linear raw-colour TIFF of the file, loaded unreduced through our TIFF reader.
bool referenceDecode(const QString& dng, Image* out)
{
    if (!runTool("dcraw_emu", {"-4", "-o", "0", "-r", "1", "1", "1", "1", "-c", "0", "-T", dng}))
        return false;
    TIFF* tif = TIFFOpen(QFile::encodeName(dng + ".tiff").constData(), "r");
    return tif && out->loadTiffImage(tif, 0, nullptr);
}

// Every pixel of the loaded buffer equals the reference at (n x, n y).
void expectEqualToReference(const RawImage& got, const RawImage& ref, uint32_t n)
{
    ASSERT_EQ(got.channels(), ref.channels());
    ASSERT_EQ(got.width(), ref.width() / n);
    ASSERT_EQ(got.height(), ref.height() / n);
    for (uint32_t y = 0; y < got.height(); ++y)
        for (uint32_t x = 0; x < got.width(); ++x)
            for (uint16_t c = 0; c < got.channels(); ++c)
                ASSERT_EQ(got.at(x, y, c), ref.at(n * x, n * y, c)) << x << "," << y << "," << c;
}

} // namespace

TEST(RawDecode, BayerDngLikeDcrawEmu)
{
    if (!haveTool("dcraw_emu"))
        GTEST_SKIP() << "dcraw_emu not installed";
    DngSpec s;
    const QString path = writeDng("bayer.dng", s);
    Image image;
    ASSERT_EQ(image.loadImage(path, false), Image::eLoaded);
    EXPECT_TRUE(image.isRawImage());
    EXPECT_EQ(image.rawImageType(), Image::eModelRGB);
    const RawImage& raw = image.rawChartImage();
    EXPECT_EQ(raw.type(), 2);
    EXPECT_EQ(image.imageSize(), QSize(64, 48));
    EXPECT_EQ(image.imageOrgSize(), QSize(64, 48));
    Image ref;
    ASSERT_TRUE(referenceDecode(path, &ref));
    expectEqualToReference(raw, ref.rawChartImage(), 1);

    // At each site its own colour is the scaled raw value (RGGB: R at even/even, B at odd/odd).
    const double scale = 65535.0 / (s.white - s.black);
    for (uint32_t y = 2; y < 46; ++y)
        for (uint32_t x = 2; x < 62; ++x) {
            const int c = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
            const double want = (dngPattern(s, x, y) - double(s.black)) * scale;
            ASSERT_NEAR(raw.at(x, y, uint32_t(c)), want, 1.0) << x << "," << y;
        }

    EXPECT_EQ(image.cameraMake(), "Quellmarke");
    EXPECT_EQ(image.cameraModel(), "Q1 Test");
    EXPECT_EQ(image.uniqueModel(), "Quellmarke Q1 Test");
    const ExifInfo& e = image.exifInfo();
    EXPECT_EQ(e.exposureTime.numerator, 1);
    EXPECT_EQ(e.exposureTime.denominator, 125);
    EXPECT_EQ(e.fNumber.numerator, 56);
    EXPECT_EQ(e.fNumber.denominator, 10);
    EXPECT_EQ(e.isoSpeed, 200);
    EXPECT_EQ(e.focalLength.numerator, 35);
    EXPECT_EQ(e.focalLength.denominator, 1);
}

TEST(RawDecode, VariantsLikeDcrawEmu)
{
    if (!haveTool("dcraw_emu"))
        GTEST_SKIP() << "dcraw_emu not installed";
    struct Case { const char* name; uint32_t w, h; uint16_t orientation; bool mono; uint32_t outW, outH, n; };
    const Case cases[] = {
        {"turned.dng", 64, 48, 6, false, 48, 64, 1},
        {"mono.dng", 40, 30, 1, true, 40, 30, 1},
        {"side3999.dng", 3999, 24, 1, false, 3999, 24, 1},
        {"side4000.dng", 4000, 24, 1, false, 2000, 12, 2},
        {"side5999.dng", 5999, 24, 1, false, 2999, 12, 2},
        {"side6000.dng", 6000, 26, 1, false, 2000, 8, 3},
        {"turned6000.dng", 6000, 26, 8, false, 8, 2000, 3},
        {"Bild \xC3\xA4\xC3\xB6\xC3\xBC.dng", 32, 24, 1, false, 32, 24, 1},
    };
    for (const Case& c : cases) {
        DngSpec s;
        s.width = c.w;
        s.height = c.h;
        s.orientation = c.orientation;
        s.monochrome = c.mono;
        const QString path = writeDng(c.name, s);
        Image image;
        ASSERT_EQ(image.loadImage(path, false), Image::eLoaded) << c.name;
        EXPECT_EQ(image.imageSize(), QSize(int(c.outW), int(c.outH))) << c.name;
        EXPECT_EQ(image.rawImageType(), c.mono ? Image::eModelGrey : Image::eModelRGB) << c.name;
        Image ref;
        ASSERT_TRUE(referenceDecode(path, &ref)) << c.name;
        EXPECT_EQ(image.imageOrgSize(), ref.imageSize()) << c.name;
        expectEqualToReference(image.rawChartImage(), ref.rawChartImage(), c.n);
    }
}

TEST(RawDecode, CameraNames)
{
    struct Case { std::string make, model, unique, wantMake, wantModel, wantUnique; };
    const Case cases[] = {
        {"Quellmarke", "Q1 Test", "", "Quellmarke", "Q1 Test", ""},
        {"", "", "Quellmarke Q2 Mark II", "Quellmarke", "Q2 Mark II", "Quellmarke Q2 Mark II"},
    };
    for (const Case& c : cases) {
        DngSpec s;
        s.make = c.make;
        s.model = c.model;
        s.uniqueCameraModel = c.unique;
        Image image;
        ASSERT_EQ(image.loadImage(writeDng("names.dng", s), false), Image::eLoaded);
        EXPECT_EQ(image.cameraMake().toStdString(), c.wantMake);
        EXPECT_EQ(image.cameraModel().toStdString(), c.wantModel);
        EXPECT_EQ(image.uniqueModel().toStdString(), c.wantUnique);
    }
    // A decode after another camera's keeps none of its names.
    DngSpec bare;
    bare.make = "Other";
    bare.model = "Cam";
    bare.uniqueCameraModel = "";
    Image image;
    ASSERT_EQ(image.loadImage(writeDng("names.dng", bare), false), Image::eLoaded);
    EXPECT_TRUE(image.uniqueModel().isEmpty());
}

namespace {

struct RawHooks
{
    std::vector<double> reports;
    Image* image = nullptr;
    double cancelFrom = 2.0;      // the cancel query answers yes from this report on
    double flagFrom = 2.0;        // from this report on, the running decode is stopped by its flag
    static void progress(void* p, double v)
    {
        auto* h = static_cast<RawHooks*>(p);
        h->reports.push_back(v);
        if (v >= h->flagFrom)
            dcraw_requestCancel(h->image);
    }
    static bool cancel(void* p)
    {
        auto* h = static_cast<RawHooks*>(p);
        return !h->reports.empty() && h->reports.back() >= h->cancelFrom;
    }
};

} // namespace

TEST(RawDecode, ProgressAndCancel)
{
    DngSpec s;
    s.width = 1200;
    s.height = 800;
    const QString path = writeDng("progress.dng", s);

    RawHooks all;
    Image image;
    all.image = &image;
    image.setLoadHooks(RawHooks::cancel, RawHooks::progress, &all);
    image.setProgressEnds(0.94, 0.99);
    ASSERT_EQ(image.loadImage(path, false), Image::eLoaded);
    ASSERT_FALSE(all.reports.empty());
    for (size_t i = 1; i < all.reports.size(); ++i)
        ASSERT_LE(all.reports[i - 1], all.reports[i]);
    auto seen = [&](double v) {
        return std::any_of(all.reports.begin(), all.reports.end(), [v](double r) { return std::fabs(r - v) < 1e-12; });
    };
    EXPECT_TRUE(seen(0.05));
    EXPECT_TRUE(seen(0.10));
    EXPECT_TRUE(seen(0.92));
    EXPECT_DOUBLE_EQ(all.reports.back(), 0.94);

    // Cancelled through the query after demosaicing began, and through the decoder's own flag.
    for (int viaFlag = 0; viaFlag < 2; ++viaFlag) {
        RawHooks cut;
        cut.image = &image;
        (viaFlag ? cut.flagFrom : cut.cancelFrom) = 0.10;
        image.setLoadHooks(RawHooks::cancel, RawHooks::progress, &cut);
        EXPECT_EQ(image.loadImage(path, false), Image::eLoadFailed);
        EXPECT_EQ(image.rawChartImage().type(), 0);
        EXPECT_FALSE(image.exifInfo().exposureTime.isValid());
        EXPECT_LT(cut.reports.back(), 0.90);
    }

    // Cancelled in the output stage: an empty buffer as well.
    RawHooks late;
    late.image = &image;
    late.cancelFrom = 0.93;
    image.setLoadHooks(RawHooks::cancel, RawHooks::progress, &late);
    EXPECT_EQ(image.loadImage(path, false), Image::eLoadFailed);
    EXPECT_EQ(image.rawChartImage().type(), 0);
}

TEST(RawDecode, TwoThreadsAtOnce)
{
    DngSpec a, b;
    a.width = 600;
    a.height = 400;
    b.width = 500;
    b.height = 700;
    b.orientation = 6;
    const QString pa = writeDng("a.dng", a), pb = writeDng("b.dng", b);
    Image singleA, singleB;
    ASSERT_EQ(singleA.loadImage(pa, false), Image::eLoaded);
    ASSERT_EQ(singleB.loadImage(pb, false), Image::eLoaded);

    Image ta, tb;
    std::atomic<int> ra{-1}, rb{-1};
    std::thread t1([&] { ra = ta.loadImage(pa, false); });
    std::thread t2([&] { rb = tb.loadImage(pb, false); });
    t1.join();
    t2.join();
    ASSERT_EQ(ra, Image::eLoaded);
    ASSERT_EQ(rb, Image::eLoaded);
    expectEqualToReference(ta.rawChartImage(), singleA.rawChartImage(), 1);
    expectEqualToReference(tb.rawChartImage(), singleB.rawChartImage(), 1);
}

TEST(RawDecode, RefusedArgumentsAndFiles)
{
    RawImage out;
    QByteArray file = sandboxPath("none.dng").toUtf8();
    char* bad[] = {const_cast<char*>("dcraw"), const_cast<char*>("-w"), file.data(), nullptr};
    EXPECT_EQ(dcraw_main(3, bad, &out, nullptr, 2000), 1);
    char* noFile[] = {const_cast<char*>("dcraw"), const_cast<char*>("-v"), nullptr};
    EXPECT_EQ(dcraw_main(2, noFile, &out, nullptr, 2000), 1);
    char* missing[] = {const_cast<char*>("dcraw"), const_cast<char*>("-4"), file.data(), nullptr};
    EXPECT_EQ(dcraw_main(3, missing, &out, nullptr, 2000), 1);
    EXPECT_EQ(out.type(), 0);

    Image image;
    EXPECT_EQ(image.loadImage(vxWriteFile(sandboxPath("photo.CR2"), QByteArray(100, 'x')), false), Image::eLoadFailed);
    EXPECT_EQ(image.loadImage(vxWriteFile(sandboxPath("noextension"), QByteArray(100, 'x')), false), Image::eLoadFailed);
    EXPECT_FALSE(image.isRawImage());
}

// Linear raws of three samples per pixel: each sample decodes to (raw - black) * 65535 / (white -
// black) on its own white level, as a DNG converter reads it, whether the file gives one white
// level or one per sample, equal or not (LibRaw by itself took the black level off its maximum a
// second time where a file gives one per sample, 3 % too bright at black 512 of 16383, and dropped
// the samples' own whites with the unit white balance); each channel is at white at the top of
// the scale. The image carries the file's AsShotNeutral with its largest component 1, and none
// where the file gives none.
TEST(RawDecode, LinearRawSamplesAreReadOnTheirOwnWhiteLevels)
{
    const struct
    {
        const char* name;
        uint32_t white[3];  // all 0: the one white level 16383
        double neutral[3];  // all 0: none in the file
    } cases[] = {
        {"one white level", {0, 0, 0}, {0.0, 0.0, 0.0}},
        {"16383 per sample", {16383, 16383, 16383}, {0.45, 0.9, 0.63}},
        {"16383 14000 16383", {16383, 14000, 16383}, {0.5, 1.0, 0.7}},
        {"14000 16000 15000", {14000, 16000, 15000}, {0.8, 1.0, 0.4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DngSpec s;
        s.linearRgb = true;
        for (int k = 0; k < 3; ++k) {
            s.sampleWhite[k] = c.white[k];
            s.asShotNeutral[k] = c.neutral[k];
        }
        auto whiteOf = [&](int k) { return double(s.sampleWhite[k] ? s.sampleWhite[k] : s.white); };
        // Values from the black to the white level of each sample.
        auto sample = [&](uint32_t x, uint32_t y, int k) {
            return uint16_t(std::lround(s.black + (x * 37 + y * 91 + uint32_t(k) * 13) % 1001 / 1000.0 * (whiteOf(k) - s.black)));
        };
        s.rgbSample = sample;
        const QString path = writeDng(std::string("linear ") + c.name + ".dng", s);
        Image image;
        ASSERT_EQ(image.loadImage(path, false), Image::eLoaded);
        const RawImage& raw = image.rawChartImage();
        ASSERT_EQ(raw.channels(), 3);
        for (uint32_t y = 0; y < s.height; ++y)
            for (uint32_t x = 0; x < s.width; ++x)
                for (int k = 0; k < 3; ++k) {
                    const double want = (sample(x, y, k) - double(s.black)) * 65535.0 / (whiteOf(k) - s.black);
                    ASSERT_NEAR(raw.at(x, y, uint32_t(k)), want, 1.0) << x << "," << y << ", channel " << k;
                }
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_GE(raw.whiteLevel(k), 65534.0) << "channel " << k;
        double neutral[3];
        ASSERT_EQ(raw.asShotNeutral(neutral), c.neutral[0] > 0.0);
        const double top = std::max({c.neutral[0], c.neutral[1], c.neutral[2]});
        for (int k = 0; k < 3 && c.neutral[0] > 0.0; ++k)
            EXPECT_NEAR(neutral[k], c.neutral[k] / top, 1e-6) << "channel " << k;
    }
}
