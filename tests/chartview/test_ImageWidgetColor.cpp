// The colour-matched display of the chart view, against LittleCMS's tificc and transforms: the
// raw values reach the monitor match, images of the wrong channel count stay unmatched, a grey
// profile sees channel 0 only, and a white image unlike the chart changes nothing.
#include "ChartViewTestSupport.h"
#include "vx_test_tiff.h"
#include "vx_wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <lcms2.h>
#include <tiffio.h>

#include <vector>

namespace {

QString sandboxPath(const char* name)
{
    return QString::fromStdString(vxTestSandbox()) + "/" + name;
}

bool writeTiff16(const QString& path, const RawImageIF& raw)
{
    return vx_writeRgbTiff(path, raw.width(), raw.height(), 16,
                           [&raw](uint32_t x, uint32_t y, uint32_t c) { return uint32_t(raw.scanLine(y)[3 * x + c]); });
}

// The 16-bit RGB samples of a TIFF, row by row.
std::vector<uint16_t> readTiff16(const QString& path, uint32_t* width, uint32_t* height)
{
    std::vector<uint16_t> out;
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tif)
        return out;
    uint16_t bits = 0, spp = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    if (bits == 16 && spp == 3) {
        out.resize(size_t(*width) * *height * 3);
        for (uint32_t y = 0; y < *height; ++y)
            TIFFReadScanline(tif, out.data() + size_t(y) * *width * 3, y, 0);
    }
    TIFFClose(tif);
    return out;
}

bool saveProfile(qmrk_ColorProfileIF* profile, const QString& path)
{
    const bool ok = profile && profile->save(path);
    delete profile;
    return ok;
}

// A colourful 16-bit test image: ramps and their mixtures.
RawPtr colourfulRaw(int width, int height)
{
    return makeRaw(width, height, 3, 16, [=](int x, int y, int c) {
        const int v[3] = {x * 65535 / (width - 1), y * 65535 / (height - 1), ((x + y) * 40503) % 65536};
        return v[c];
    });
}

std::unique_ptr<qmrk_ColorProfileIF> greyProfile()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(grey, bytes.data(), &size);
    cmsCloseProfile(grey);
    return std::unique_ptr<qmrk_ColorProfileIF>(qmrk_ColorProfileIF::createProfile(bytes));
}

} // namespace

TEST(ImageWidgetColor, MonitorImageMatchesTificcFromAdobeRgbToSrgb)
{
    const QString adobe = sandboxPath("adobe.icc"), srgb = sandboxPath("srgb.icc");
    ASSERT_TRUE(saveProfile(qmrk_ColorProfileIF::createAdobeRGBProfile(), adobe));
    ASSERT_TRUE(saveProfile(qmrk_ColorProfileIF::createSRGBProfile(), srgb));
    const int w = 64, h = 48;
    const RawPtr raw = colourfulRaw(w, h);
    const QString in = sandboxPath("chart16.tif"), out = sandboxPath("chart16-srgb.tif");
    ASSERT_TRUE(writeTiff16(in, *raw));
    QProcess tificc;
    // -c2: the high-resolution precalculated transform, as the colour layer builds its image
    // matches. The exact transform (-c0) and tificc's default table (-c1) differ from it, and from
    // each other, by up to 13 levels where saturated Adobe RGB greens are clipped into sRGB.
    tificc.start("tificc", {"-n", "-t1", "-w16", "-c2", "-i" + adobe, "-o" + srgb, in, out});
    ASSERT_TRUE(tificc.waitForFinished(kVxWaitMs));
    ASSERT_EQ(tificc.exitCode(), 0) << tificc.readAllStandardError().constData();
    uint32_t rw = 0, rh = 0;
    const std::vector<uint16_t> expected = readTiff16(out, &rw, &rh);
    ASSERT_EQ(rw, uint32_t(w));
    ASSERT_EQ(rh, uint32_t(h));
    ASSERT_EQ(expected.size(), size_t(w * h * 3));

    TestView view;
    const QPixmap pixmap = previewOf(*raw);
    view.setPixmap(&pixmap, raw.get());
    const std::unique_ptr<qmrk_ColorProfileIF> profile(qmrk_ColorProfileIF::createProfile(adobe));
    ASSERT_TRUE(profile);
    view.setImageProfile(*profile);
    ASSERT_TRUE(view.m_colorMatchToMonitor);
    view.paintedAt(w, h);
    ASSERT_DOUBLE_EQ(view.scaleFactor(), 1.0);
    ASSERT_EQ(view.m_monitorImage.size(), QSize(w, h));
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = view.m_monitorImage.pixel(x, y);
            const int got[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int c = 0; c < 3; ++c) {
                const int want = (expected[size_t(y * w + x) * 3 + c] + 128) / 257;
                worst = std::max(worst, std::abs(got[c] - want));
            }
        }
    EXPECT_LE(worst, 2);
    // The monitor image differs from the unmatched preview: the match did run.
    EXPECT_NE(view.m_monitorImage, view.m_scaledImage.convertToFormat(QImage::Format_ARGB32));
}

TEST(ImageWidgetColor, FourChannelsUnderAnRgbProfileStayUnmatched)
{
    const RawPtr raw = makeRaw(32, 24, 4, 16, [](int x, int y, int c) { return (x * 2000 + y * 900 + c * 7000) % 65536; });
    TestView view;
    const QPixmap pixmap = previewOf(*raw);
    view.setPixmap(&pixmap, raw.get());
    const std::unique_ptr<qmrk_ColorProfileIF> adobe(qmrk_ColorProfileIF::createAdobeRGBProfile());
    view.setImageProfile(*adobe);
    view.paintedAt(32, 24);
    ASSERT_FALSE(view.m_monitorImage.isNull());
    EXPECT_EQ(view.m_monitorImage, view.m_scaledImage.convertToFormat(QImage::Format_ARGB32));
}

TEST(ImageWidgetColor, GreyProfileMatchesChannelZeroOnly)
{
    const std::unique_ptr<qmrk_ColorProfileIF> grey = greyProfile();
    ASSERT_TRUE(grey);
    ASSERT_EQ(grey->dataColorSpace(), qmrk_ColorProfileIF::eColorSpace_Gray);
    auto channel0 = [](int x, int y) { return (x * 1500 + y * 2500) % 65536; };
    const RawPtr a = makeRaw(32, 24, 3, 16, [&](int x, int y, int c) { return c == 0 ? channel0(x, y) : 123 * c; });
    const RawPtr b = makeRaw(32, 24, 3, 16, [&](int x, int y, int c) { return c == 0 ? channel0(x, y) : 65535 - 9 * x; });
    QImage shown[2];
    const RawPtr* raws[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        TestView view;
        const QPixmap pixmap = previewOf(**raws[i]);
        view.setPixmap(&pixmap, raws[i]->get());
        view.setImageProfile(*grey);
        view.paintedAt(32, 24);
        shown[i] = view.m_monitorImage;
    }
    EXPECT_EQ(shown[0], shown[1]);

    // Channel 0 through LittleCMS from the grey profile to sRGB.
    const QByteArray bytes = grey->buffer();
    cmsHPROFILE in = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_GRAY_16, out, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(t);
    int worst = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint16_t g = uint16_t(channel0(x, y));
            uint8_t rgb[3];
            cmsDoTransform(t, &g, rgb, 1);
            const QRgb p = shown[0].pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - rgb[0]), std::abs(qGreen(p) - rgb[1]), std::abs(qBlue(p) - rgb[2])});
        }
    cmsDeleteTransform(t);
    cmsCloseProfile(in);
    cmsCloseProfile(out);
    EXPECT_LE(worst, 2);
}

TEST(ImageWidgetColor, WhiteImageOfAnotherLayoutGetsNoShading)
{
    // A one-channel 8-bit white beside a three-channel 16-bit chart: viewed with its own layout
    // (no read beyond its buffer) and refused by the shading step.
    const RawPtr chart = makeRaw(40, 30, 3, 16, [](int x, int y, int c) { return (x * 1000 + y * 1700 + c * 300) % 60000; });
    const RawPtr white = makeRaw(40, 30, 1, 8, [](int x, int, int) { return 120 + x; });
    const std::unique_ptr<qmrk_ColorProfileIF> adobe(qmrk_ColorProfileIF::createAdobeRGBProfile());
    QImage shown[2];
    for (int i = 0; i < 2; ++i) {
        TestView view;
        const QPixmap pixmap = previewOf(*chart);
        view.setPixmap(&pixmap, chart.get(), nullptr, i ? white.get() : nullptr);
        view.m_shadingLevel = 200.0;
        view.setImageProfile(*adobe);
        view.paintedAt(40, 30);
        shown[i] = view.m_monitorImage;
    }
    ASSERT_FALSE(shown[0].isNull());
    EXPECT_EQ(shown[0], shown[1]);
}

TEST(ImageWidgetColor, MatchingWhiteImageShadesTheDisplay)
{
    // The same layout: the white image's level divides the samples.
    const RawPtr chart = makeRaw(40, 30, 3, 16, [](int, int, int) { return 20000; });
    const RawPtr white = makeRaw(40, 30, 3, 16, [](int x, int, int) { return x < 20 ? 65535 : 32768; });
    const std::unique_ptr<qmrk_ColorProfileIF> srgb(qmrk_ColorProfileIF::createSRGBProfile());
    TestView view;
    const QPixmap pixmap = previewOf(*chart);
    view.setPixmap(&pixmap, chart.get(), nullptr, white.get());
    view.m_shadingLevel = 255.0;
    view.setImageProfile(*srgb);
    view.paintedAt(40, 30);
    ASSERT_FALSE(view.m_monitorImage.isNull());
    // Left: 20000 / 1.0; right: 20000 / 0.5 = 40000, brighter.
    EXPECT_NEAR(qRed(view.m_monitorImage.pixel(5, 5)), 20000 / 257, 2);
    EXPECT_NEAR(qRed(view.m_monitorImage.pixel(35, 5)), 40000 / 257, 2);
}

TEST(ImageWidgetColor, ClearingTheProfileReturnsToThePlainDisplay)
{
    const RawPtr raw = colourfulRaw(32, 24);
    const std::unique_ptr<qmrk_ColorProfileIF> adobe(qmrk_ColorProfileIF::createAdobeRGBProfile());
    TestView view;
    const QPixmap pixmap = previewOf(*raw);
    view.setPixmap(&pixmap, raw.get());
    view.setImageProfile(*adobe);
    const QImage matched = view.paintedAt(32, 24);
    view.clearImageProfile();
    EXPECT_FALSE(view.m_colorMatchToMonitor);
    EXPECT_TRUE(view.m_monitorImage.isNull());
    const QImage plain = view.paintedAt(32, 24);
    EXPECT_NE(matched, plain);
    EXPECT_EQ(plain.pixel(3, 3), pixmap.toImage().pixel(3, 3));
}

namespace {

// The red of the monitor image of a flat 16-bit grey (sRGB image on the sRGB monitor) for a job.
int shownRed(CountingJob* job, const double* neutralize, double exposure)
{
    const RawPtr raw = makeRaw(16, 16, 3, 16, [](int, int, int) { return 16000; });
    const std::unique_ptr<qmrk_ColorProfileIF> srgb(qmrk_ColorProfileIF::createSRGBProfile());
    TestView view;
    view.setJob(job);
    for (unsigned c = 0; neutralize && c < 3; ++c)
        view.setNeutralizeFactor(c, neutralize[c]);
    view.setScaleRGBFactor(exposure);
    const QPixmap pixmap = previewOf(*raw);
    view.setPixmap(&pixmap, raw.get());
    view.setImageProfile(*srgb);
    view.paintedAt(16, 16);
    return qRed(view.m_monitorImage.pixel(8, 8));
}

} // namespace

TEST(ImageWidgetColor, NeutralizeFactorsNeedThreeTargetFactorsAndCaptureOneShots)
{
    const double factors[3] = {2.0, 1.0, 1.0};
    const int plain = shownRed(nullptr, nullptr, 1.0);
    EXPECT_EQ(shownRed(nullptr, factors, 1.0), plain); // no job: no factors

    CountingJob job;
    job.c1Shots = true;
    job.target()->setNumInputChannels(2);
    job.target()->setNeutralizeFactor(0, 1.0);
    job.target()->setNeutralizeFactor(1, 1.0);
    EXPECT_EQ(shownRed(&job, factors, 1.0), plain); // two target factors are not three

    job.target()->setNumInputChannels(3);
    job.target()->setNeutralizeFactor(2, 1.0);
    const int neutralized = shownRed(&job, factors, 1.0);
    EXPECT_GT(neutralized, plain + 30);

    job.c1Shots = false; // neither Capture One shots nor raw shots for a Capture One profile
    EXPECT_EQ(shownRed(&job, factors, 1.0), plain);
}

TEST(ImageWidgetColor, ExposureFactorOnlyForRawShotsMadeIntoCaptureOneProfiles)
{
    CountingJob job;
    job.rawShots = true;
    job.c1Profile = false; // a DNG camera profile: exposure 1.0, no film curve
    const int plain = shownRed(nullptr, nullptr, 1.0);
    EXPECT_EQ(shownRed(&job, nullptr, 2.0), plain);
    job.c1Profile = true; // the film curve and the exposure factor apply
    const int curved = shownRed(&job, nullptr, 1.0);
    EXPECT_GT(shownRed(&job, nullptr, 2.0), curved);
}
