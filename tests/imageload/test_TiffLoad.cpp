// The TIFF reader: reduction, channel rules, Lab, JPEG and palette files made by libtiff's own
// tools, transfer functions, tags, cancellation, and damaged files.
#include "Image.h"
#include "vx_test_env.h"
#include "vx_test_log.h"
#include "ImageTestFiles.h"
#include "RegularFile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <lcms2.h>

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Collects the debug messages of its lifetime.
struct MessageCapture
{
    // Messages count only from construction on, so the capture has to be declared before the load
    // it watches.
    vx_LogCapture log;
    bool saw(const QString& text) const { return log.lines().contains(text); }
};

struct Loaded
{
    // -1 stands only until load() has stored what loadImage returned.
    int result = -1;
    Image image;
};

// Each call loads into a new Image, so nothing carries over from an earlier load. Auto exposure is
// off unless asked for, which keeps the samples comparable with the file.
Loaded load(const QString& path, bool autoExposure = false)
{
    Loaded l;
    l.result = l.image.loadImage(path, autoExposure);
    return l;
}

// Every pixel of the buffer against the file pattern at (n x, n y).
void expectPattern(const RawImage& raw, uint32_t n, int bps, uint16_t channels)
{
    // An ASSERT here leaves only this helper, not the test that called it. The channel count comes
    // first because the loops below read every channel up to it.
    ASSERT_EQ(raw.channels(), channels);
    // The steps thin out large images to at most 97 rows and 89 columns: a height of 1333 gives a
    // step of 14 and a width of 2000 one of 23. Images below 97 rows and 89 columns are compared
    // in full.
    for (uint32_t y = 0; y < raw.height(); y += 1 + raw.height() / 97)
        for (uint32_t x = 0; x < raw.width(); x += 1 + raw.width() / 89)
            for (uint16_t c = 0; c < channels; ++c) {
                // A reduced pixel is the top left one of its n by n block, not an average: with n
                // = 3, pixel (5, 2) must equal file pixel (15, 6).
                const uint32_t want = patternSample(n * x, n * y, c, bps);
                const uint32_t got = bps == 8 ? raw.at8(x, y, c) : raw.at(x, y, c);
                ASSERT_EQ(got, want) << x << "," << y << "," << c;
            }
}

} // namespace

TEST(TiffLoad, ReductionByWholeFactor)
{
    // n is the whole part of width / 2000, at least 1: 6000 gives 3, 3999 gives 1. The height has
    // no say, as 2000 by 2001 stays whole. Rows that fill no further block are dropped, so 4000 /
    // 3 becomes 1333.
    struct Case { uint32_t w, h, outW, outH, n; };
    for (const Case& c : {Case{6000, 4000, 2000, 1333, 3}, Case{3999, 2666, 3999, 2666, 1},
                          Case{4000, 3000, 2000, 1500, 2}, Case{2000, 2001, 2000, 2001, 1}}) {
        TiffSpec s;
        s.width = c.w;
        s.height = c.h;
        s.spp = 1;
        s.photometric = PHOTOMETRIC_MINISBLACK;
        // 64 is no multiple of 3, so with that factor the kept rows fall on different places from
        // strip to strip.
        s.rowsPerStrip = 64;
        const QString path = writeTiff("big.tif", s);
        Loaded l = load(path);
        ASSERT_EQ(l.result, Image::eLoaded);
        const RawImage& raw = l.image.rawChartImage();
        EXPECT_EQ(raw.width(), c.outW);
        EXPECT_EQ(raw.height(), c.outH);
        // The size in the file stays known after the reduction.
        EXPECT_EQ(raw.orgWidth(), c.w);
        EXPECT_EQ(raw.orgHeight(), c.h);
        EXPECT_EQ(l.image.rawImageType(), Image::eModelGrey);
        expectPattern(raw, c.n, 8, 1);
    }
}

TEST(TiffLoad, ChannelRules)
{
    // The field channels is what the buffer must hold, which may be fewer than spp: rgba16 has
    // four samples in the file and three in memory. With invert set, the channels from the fifth
    // on are expected as full scale minus the filed value.
    struct Case { const char* name; uint16_t spp, bps, photometric, extra, channels; int model; bool invert; };
    const Case cases[] = {
        {"rgb8", 3, 8, PHOTOMETRIC_RGB, 0, 3, Image::eModelRGB, false},
        {"rgba16", 4, 16, PHOTOMETRIC_RGB, 1, 3, Image::eModelRGB, false},
        {"cmyk8", 4, 8, PHOTOMETRIC_SEPARATED, 0, 4, Image::eModelCMYK, false},
        {"six8", 6, 8, PHOTOMETRIC_SEPARATED, 0, 6, Image::eModelCMYK, true},
        {"six16", 6, 16, PHOTOMETRIC_SEPARATED, 0, 6, Image::eModelCMYK, true},
        {"grey16", 1, 16, PHOTOMETRIC_MINISBLACK, 0, 1, Image::eModelGrey, false},
        {"white8", 1, 8, PHOTOMETRIC_MINISWHITE, 0, 1, Image::eModelOther, false},
    };
    for (const Case& c : cases) {
        TiffSpec s;
        s.width = 37;
        s.height = 21;
        s.spp = c.spp;
        s.bps = c.bps;
        s.photometric = c.photometric;
        s.extraSamples = c.extra;
        // 21 rows in strips of 5 leave a last strip of a single row, so a short final strip is
        // read in every case.
        s.rowsPerStrip = 5;
        // The ink set tells four-sample CMYK from files with other inks. The lambda may hold c by
        // reference, as the file is written within this pass of the loop.
        if (c.photometric == PHOTOMETRIC_SEPARATED)
            s.extraTags = [&c](TIFF* t) { TIFFSetField(t, TIFFTAG_INKSET, c.spp == 4 ? INKSET_CMYK : INKSET_MULTIINK); };
        Loaded l = load(writeTiff(std::string(c.name) + ".tif", s));
        ASSERT_EQ(l.result, Image::eLoaded) << c.name;
        EXPECT_EQ(l.image.rawImageType(), c.model) << c.name;
        const RawImage& raw = l.image.rawChartImage();
        ASSERT_EQ(raw.channels(), c.channels) << c.name;
        const uint32_t full = c.bps == 8 ? 0xff : 0xffff;
        for (uint32_t y = 0; y < 21; ++y)
            for (uint32_t x = 0; x < 37; ++x)
                for (uint16_t ch = 0; ch < c.channels; ++ch) {
                    // Inks 5 and 6 turn round while the first four stay: an 8-bit 10 in channel 4
                    // is expected as 255 - 10 = 245. The min-is-white case is not turned round and
                    // only reports another model.
                    uint32_t want = patternSample(x, y, ch, c.bps);
                    if (c.invert && ch >= 4)
                        want = full - want;
                    const uint32_t got = c.bps == 8 ? raw.at8(x, y, ch) : raw.at(x, y, ch);
                    ASSERT_EQ(got, want) << c.name << " " << x << "," << y << "," << ch;
                }
    }
}

TEST(TiffLoad, FloatSamples)
{
    TiffSpec s;
    s.bps = 32;
    s.sampleFormat = SAMPLEFORMAT_IEEEFP;
    // Auto exposure is asked for on purpose, so that an unwanted scaling of float samples would
    // show in the value compared below.
    Loaded l = load(writeTiff("float.tif", s), true);
    ASSERT_EQ(l.result, Image::eLoaded);
    const RawImage& raw = l.image.rawChartImage();
    EXPECT_EQ(raw.type(), 3);
    // Auto exposure leaves float samples as they are.
    EXPECT_FLOAT_EQ(raw.atFP(3, 2, 1), float(patternSample(3, 2, 1, 32)) / 65535.0f);
}

TEST(TiffLoad, RefusedLayouts)
{
    MessageCapture messages;
    // Only the planar setting differs from a default file, which other tests load, so the refusal
    // can come from nothing else.
    TiffSpec planar;
    planar.planar = PLANARCONFIG_SEPARATE;
    EXPECT_EQ(load(writeTiff("planar.tif", planar)).result, Image::eLoadFailed);
    EXPECT_TRUE(messages.saw("Planes: not contiguous, bad."));

    for (uint16_t bps : {1, 2, 4, 12}) {
        TiffSpec s;
        s.bps = bps;
        s.spp = 1;
        s.photometric = PHOTOMETRIC_MINISBLACK;
        EXPECT_EQ(load(writeTiff("bits.tif", s)).result, Image::eLoadFailed) << bps;
    }
    // The same depth as the float file that loads above, but with the default sample format: 32
    // bits alone are not enough to be accepted.
    TiffSpec int32;
    int32.bps = 32;
    EXPECT_EQ(load(writeTiff("int32.tif", int32)).result, Image::eLoadFailed);
}

TEST(TiffLoad, AutoExposure16Bit)
{
    TiffSpec s;
    s.bps = 16;
    // The brightest sample of the 8 by 8 image is at (7, 7), channel 2: 1000 + 700 + 70 + 2 =
    // 1772. It is the one that must reach 65535.
    auto sample = [](uint32_t x, uint32_t y, uint32_t c) { return 1000 + x * 100 + y * 10 + c; };
    Loaded l = load(writeTiff("dark.tif", s, sample), true);
    ASSERT_EQ(l.result, Image::eLoaded);
    const RawImage& raw = l.image.rawChartImage();
    EXPECT_EQ(raw.at(7, 7, 2), 65535);
    // One factor serves all channels and pixels, about 36.98 here. Sample (0, 0, 0) goes from 1000
    // to 36983.6 and is rounded to 36984.
    const double f = 65535.0 / (1000 + 700 + 70 + 2);
    EXPECT_EQ(raw.at(0, 0, 0), unsigned(1000 * f + 0.5));
}

// Auto Exposure acts on a PNG and a JPEG as on a TIFF of the same bits, and, asked for or left
// after the load, brings the samples to the top of the scale or back to them exactly as filed.
TEST(TiffLoad, AutoExposureOfPngAndJpegAndAfterTheLoad)
{
    // The brightest sample drawn is the red at x = 7, 20 + 70 = 90, which leaves room for a factor
    // of about 2.8.
    QImage picture(8, 8, QImage::Format_RGB888);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture.setPixel(x, y, qRgb(20 + 10 * x, 10 + 5 * y, 30 + x + y));
    for (const char* format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        const QString path = QString::fromStdString(vxTestSandbox()) + "/dark." + QString(format).toLower();
        ASSERT_TRUE(picture.save(path, format, 100));
        // The same file is loaded twice, once each way, so that each image can later be switched
        // to the other's state and compared with it.
        Loaded asFiled = load(path, false), exposed = load(path, true);
        ASSERT_EQ(exposed.result, Image::eLoaded);
        // A reference into the image, so it shows the samples after each setAutoExposed call. The
        // exposed ones needed later are therefore copied before the first switch.
        const RawImage& raw = exposed.image.rawChartImage();
        int top = 0, filedTop = 0;
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                for (uint16_t c = 0; c < 3; ++c) {
                    top = std::max(top, int(raw.at8(x, y, c)));
                    // The filed maximum is measured, not taken from the drawing, because JPEG may
                    // change the samples a little.
                    filedTop = std::max(filedTop, int(asFiled.image.rawChartImage().at8(x, y, c)));
                }
        EXPECT_EQ(top, 255);
        EXPECT_NEAR(raw.autoExposureFactor(), 255.0 / filedTop, 1e-12);

        // Left after the load: the samples as filed, each exactly; chosen again: as loaded with it.
        const RawImage before = raw;
        // The return value tells whether anything changed: true for the first switch, false when
        // the image is already in that state.
        EXPECT_TRUE(exposed.image.setAutoExposed(false));
        EXPECT_FALSE(exposed.image.setAutoExposed(false));
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                for (uint16_t c = 0; c < 3; ++c)
                    ASSERT_EQ(raw.at8(x, y, c), asFiled.image.rawChartImage().at8(x, y, c)) << x << "," << y;
        EXPECT_EQ(raw.autoExposureFactor(), 1.0);
        // The opposite direction: an image loaded without exposure must end up with exactly the
        // samples of one loaded with it.
        EXPECT_TRUE(asFiled.image.setAutoExposed(true));
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                for (uint16_t c = 0; c < 3; ++c)
                    ASSERT_EQ(asFiled.image.rawChartImage().at8(x, y, c), before.at8(x, y, c)) << x << "," << y;
    }
}

TEST(TiffLoad, CieLabAsLittleCmsEncodes)
{
    // The list takes in white, black and the ends of the a* and b* range, 127 and -128, where a
    // wrong offset or an overflow would show.
    const cmsCIELab lab[] = {{100, 0, 0}, {20, -20.5, 60.25}, {60, 127, -128}, {0, 0, 0}};
    TiffSpec s;
    s.width = 4;
    s.height = 1;
    s.bps = 16;
    s.photometric = PHOTOMETRIC_CIELAB;
    // TIFF's CIELAB: L* 100 = 65535, a* and b* signed, 256 per unit.
    auto sample = [&lab](uint32_t x, uint32_t, uint32_t c) -> uint32_t {
        if (c == 0)
            return uint32_t(lab[x].L * 655.35 + 0.5);
        // Negative values are stored in two's complement: -20.5 * 256 = -5248 is filed as 60288.
        return uint16_t(int16_t((c == 1 ? lab[x].a : lab[x].b) * 256));
    };
    Loaded l = load(writeTiff("lab16.tif", s, sample));
    ASSERT_EQ(l.result, Image::eLoaded);
    EXPECT_EQ(l.image.rawImageType(), Image::eModelLab);
    for (uint32_t x = 0; x < 4; ++x) {
        cmsUInt16Number want[3];
        // This encoding puts L* 100 at 65280, not 65535, and shifts a* and b* by 128 before
        // multiplying by 256: a* of -20.5 becomes 107.5 * 256 = 27520. The loader has to convert
        // all three channels to match it.
        cmsFloat2LabEncodedV2(want, &lab[x]);
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(l.image.rawChartImage().at(x, 0, c), want[c]) << x << "," << c;
    }

    // 8 bits: a* and b* move by 128 into the ICC range.
    s.bps = 8;
    // L* is already in range and stays 200. At x = 2, a* is -12, filed as byte 244 and expected as
    // 116; b* of 20 becomes 148.
    auto sample8 = [](uint32_t x, uint32_t, uint32_t c) -> uint32_t {
        return c == 0 ? 200 : uint8_t(int8_t(c == 1 ? -10 - int(x) : 20));
    };
    Loaded l8 = load(writeTiff("lab8.tif", s, sample8));
    ASSERT_EQ(l8.result, Image::eLoaded);
    EXPECT_EQ(l8.image.rawChartImage().at8(2, 0, 0), 200);
    EXPECT_EQ(l8.image.rawChartImage().at8(2, 0, 1), 128 - 12);
    EXPECT_EQ(l8.image.rawChartImage().at8(2, 0, 2), 148);
}

TEST(TiffLoad, JpegAndLzwCopiesMadeByTiffcp)
{
    if (!haveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp not installed";
    TiffSpec s;
    s.width = 96;
    s.height = 70;
    // The source is a single strip. Option -r 16 below cuts the 70 rows into four strips of 16 and
    // one of 6.
    s.rowsPerStrip = 70;
    const QString src = writeTiff("src.tif", s);
    Loaded original = load(src);
    ASSERT_EQ(original.result, Image::eLoaded);
    // Plain jpeg makes tiffcp store YCbCr, while jpeg:r keeps RGB. Both must arrive as RGB.
    for (const char* mode : {"jpeg", "jpeg:r", "lzw", "zip"}) {
        const QString packed = sandboxPath(std::string("packed_") + mode + ".tif");
        const QString plain = sandboxPath(std::string("plain_") + mode + ".tif");
        ASSERT_TRUE(runTool("tiffcp", {"-c", mode, "-r", "16", src, packed})) << mode;
        // JPEG loses detail, so the source cannot serve as reference. tiffcp unpacks its own file
        // instead, and the load of the packed one must give the same bytes.
        ASSERT_TRUE(runTool("tiffcp", {"-c", "none", packed, plain})) << mode;
        Loaded a = load(packed), b = load(plain);
        ASSERT_EQ(a.result, Image::eLoaded) << mode;
        ASSERT_EQ(b.result, Image::eLoaded) << mode;
        EXPECT_EQ(a.image.rawImageType(), Image::eModelRGB) << mode;
        const RawImage &ra = a.image.rawChartImage(), &rb = b.image.rawChartImage();
        ASSERT_EQ(ra.channels(), 3) << mode;
        ASSERT_EQ(rb.width(), 96u);
        for (uint32_t y = 0; y < 70; ++y)
            ASSERT_EQ(0, std::memcmp(ra.scanLine8(y), rb.scanLine8(y), ra.scanLineSize())) << mode << " row " << y;
        // LZW loses nothing, so here the samples must also equal those of the source.
        if (QByteArray(mode) == "lzw") {
            for (uint32_t y = 0; y < 70; ++y)
                ASSERT_EQ(0, std::memcmp(ra.scanLine8(y), original.image.rawChartImage().scanLine8(y), ra.scanLineSize()));
        }
    }
}

TEST(TiffLoad, PaletteLikePal2rgb)
{
    if (!haveTool("pal2rgb"))
        GTEST_SKIP() << "pal2rgb not installed";
    std::vector<uint16_t> r(256), g(256), b(256);
    // The maps use the full 16 bits, and the low bytes are not zero, as the 100 in blue shows. A
    // different way of bringing the entries down to 8 bits would therefore differ from pal2rgb's
    // result.
    for (int i = 0; i < 256; ++i) {
        r[i] = uint16_t(i * 257);
        g[i] = uint16_t((255 - i) * 251);
        b[i] = uint16_t((i * 37 % 256) * 256 + 100);
    }
    TiffSpec s;
    s.width = 40;
    s.height = 12;
    s.spp = 1;
    s.photometric = PHOTOMETRIC_PALETTE;
    s.extraTags = [&](TIFF* t) { TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data()); };
    const QString pal = writeTiff("pal.tif", s);
    const QString rgb = sandboxPath("pal_rgb.tif");
    // The expanded file is the reference: loading the palette image must give the same three
    // channels, byte for byte.
    ASSERT_TRUE(runTool("pal2rgb", {pal, rgb}));
    Loaded a = load(pal), c = load(rgb);
    ASSERT_EQ(a.result, Image::eLoaded);
    ASSERT_EQ(c.result, Image::eLoaded);
    EXPECT_EQ(a.image.rawImageType(), Image::eModelRGB);
    const RawImage &ra = a.image.rawChartImage(), &rc = c.image.rawChartImage();
    ASSERT_EQ(ra.channels(), 3);
    ASSERT_EQ(rc.channels(), 3);
    for (uint32_t y = 0; y < 12; ++y)
        ASSERT_EQ(0, std::memcmp(ra.scanLine8(y), rc.scanLine8(y), ra.scanLineSize())) << y;
}

TEST(TiffLoad, TransferFunctionTag)
{
    // The field count is the number of curves expected after the load: three for RGB, one for
    // grey.
    struct Case { uint16_t bps, spp, photometric; int count; };
    for (const Case& c : {Case{8, 3, PHOTOMETRIC_RGB, 3}, Case{16, 1, PHOTOMETRIC_MINISBLACK, 1},
                          Case{16, 3, PHOTOMETRIC_RGB, 3}}) {
        // A curve has one entry for each possible sample value: 256 for 8 bits, 65536 for 16.
        const int size = 1 << c.bps;
        std::vector<uint16_t> t0(size), t1(size), t2(size);
        for (int i = 0; i < size; ++i) {
            // 64-bit arithmetic is needed: at the last index of the 16-bit curve the product is
            // 65535 * 65535, more than a 32-bit int holds.
            t0[i] = uint16_t(int64_t(i) * 65535 / (size - 1));
            // A rising, a falling and a repeating curve, so that swapped channels would be
            // noticed.
            t1[i] = uint16_t(65535 - t0[i]);
            t2[i] = uint16_t(i % 1000);
        }
        TiffSpec s;
        s.bps = c.bps;
        s.spp = c.spp;
        s.photometric = c.photometric;
        // For one-sample images libtiff takes only the first pointer; the other two do no harm
        // there.
        s.extraTags = [&](TIFF* t) { TIFFSetField(t, TIFFTAG_TRANSFERFUNCTION, t0.data(), t1.data(), t2.data()); };
        Loaded l = load(writeTiff("tf.tif", s));
        ASSERT_EQ(l.result, Image::eLoaded);
        const TransferFunction& tf = l.image.transferFunction();
        EXPECT_TRUE(l.image.isC1Image());
        ASSERT_EQ(tf.count(), c.count);
        ASSERT_EQ(tf.size(), size);
        EXPECT_EQ(tf.transferFunction(0)[size - 1], 65535);
        if (c.count == 3) {
            EXPECT_EQ(tf.transferFunction(1)[1], t1[1]);
            EXPECT_EQ(tf.transferFunction(2)[size - 1], t2[size - 1]);
        }
        QString make, model;
        QSize size2;
        // The static function gets the curves and names from the path without an Image. The caller
        // owns the result, hence the unique_ptr.
        std::unique_ptr<TransferFunction> lean(Image::createTransferFunction(sandboxPath("tf.tif"), &make, &model, &size2));
        ASSERT_TRUE(lean);
        EXPECT_EQ(lean->size(), size);
        EXPECT_EQ(size2, QSize(8, 8));
    }
    Loaded none = load(writeTiff("notf.tif", TiffSpec()));
    // Without the tag the object exists but has no curves, while the static function returns
    // nullptr. It also accepts null for each of the three outputs.
    EXPECT_EQ(none.image.transferFunction().count(), 0);
    EXPECT_FALSE(none.image.isC1Image());
    EXPECT_EQ(Image::createTransferFunction(sandboxPath("notf.tif"), nullptr, nullptr, nullptr), nullptr);
}

TEST(TiffLoad, ProfileNamesAndExif)
{
    // These 38 bytes are no real ICC profile, so the loader has to hand them on as they are,
    // whatever they contain.
    const QByteArray profile("fake profile bytes, kept byte for byte", 38);
    TiffSpec s;
    s.extraTags = [&](TIFF* t) {
        TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
        TIFFSetField(t, TIFFTAG_MAKE, "Canon");
        TIFFSetField(t, TIFFTAG_MODEL, "Canon EOS 5D Mark III");
    };
    const QString path = writeTiff("tags.tif", s);
    // exiftool edits the file after libtiff has written it, so it must run before the load.
    // Without the tool the rest of the test still counts.
    if (haveTool("exiftool")) {
        ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-ExposureTime#=1/125",
                                         "-FNumber#=56/10", "-ISO=200", "-FocalLength#=35/1", path}));
    }
    Loaded l = load(path);
    ASSERT_EQ(l.result, Image::eLoaded);
    EXPECT_EQ(QByteArray(l.image.iccProfile(), int(l.image.iccProfileSize())), profile);
    EXPECT_EQ(l.image.cameraMake(), "Canon");
    // The maker's name is taken off the front of the model: "Canon EOS 5D Mark III" loses "Canon
    // ".
    EXPECT_EQ(l.image.cameraModel(), "EOS 5D Mark III");
    if (haveTool("exiftool")) {
        const ExifInfo& e = l.image.exifInfo();
        EXPECT_EQ(e.exposureTime.denominator, 125);
        // Fractions keep the terms of the command above: 56/10 reduced to 28/5 would fail here.
        EXPECT_EQ(e.fNumber.numerator, 56);
        EXPECT_EQ(e.isoSpeed, 200);
        EXPECT_EQ(e.focalLength.numerator, 35);
    }
    // A second Image that never loaded the picture: getUniqueModel alone has to fill in the names.
    Image other;
    other.getUniqueModel(path);
    EXPECT_EQ(other.cameraModel(), "EOS 5D Mark III");

    // A copy owns its profile bytes.
    Image* source = new Image(l.image);
    Image copy(*source);
    EXPECT_NE(copy.iccProfile(), source->iccProfile());
    // The source goes first, so a copy that shared its buffer would read freed memory in the next
    // line.
    delete source;
    EXPECT_EQ(QByteArray(copy.iccProfile(), int(copy.iccProfileSize())), profile);
}

// A Make of 900,000 characters made the camera name take half a minute: texts longer than any
// camera's are cut where they are read, in each reader of them.
TEST(TiffLoad, LongMakeAndModelAreCutWhenRead)
{
    const std::string make(900000, 'M');
    // The last character takes two bytes in UTF-8. The model is expected to consist of x alone, so
    // the cut comes before it and leaves no half character behind.
    const std::string model = std::string(300, 'x') + "\xC3\xA9";
    TiffSpec s;
    s.extraTags = [&](TIFF* t) {
        TIFFSetField(t, TIFFTAG_MAKE, make.c_str());
        TIFFSetField(t, TIFFTAG_MODEL, model.c_str());
    };
    const QString path = writeTiff("longmake.tif", s);
    Loaded l = load(path);
    ASSERT_EQ(l.result, Image::eLoaded);
    EXPECT_EQ(l.image.cameraMake(), QString(Image::kMaxCameraTextBytes, 'M'));
    EXPECT_EQ(l.image.cameraModel(), QString(Image::kMaxCameraTextBytes, 'x'));
    Image names;
    names.getUniqueModel(path);
    EXPECT_EQ(names.cameraMake().size(), Image::kMaxCameraTextBytes);
    QString tfMake, tfModel;
    // The file has no transfer function, yet both names must be filled in. The result belongs to
    // the caller, and deleting a null pointer does nothing.
    delete Image::createTransferFunction(path, &tfMake, &tfModel, nullptr);
    EXPECT_EQ(tfMake.size(), Image::kMaxCameraTextBytes);
    EXPECT_EQ(tfModel.size(), Image::kMaxCameraTextBytes);

    // The same in a TIFF structure of an embedded EXIF block (a JPEG's APP1 holds up to 64 KiB).
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A TIFF file has the same structure as the block inside an EXIF segment, so its bytes can be
    // handed over whole.
    const QByteArray bytes = file.readAll();
    ExifInfo exif;
    QString bufferMake, bufferModel;
    ASSERT_TRUE(Image::loadExifFromTiffBuffer(&exif, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                              static_cast<unsigned long>(bytes.size()), &bufferMake, &bufferModel));
    EXPECT_EQ(bufferMake, QString(Image::kMaxCameraTextBytes, 'M'));
    EXPECT_EQ(bufferModel, QString(Image::kMaxCameraTextBytes, 'x'));
}

// A FIFO named like a chart image blocked the type check's first read for ever.
TEST(TiffLoad, AFifoIsRefusedAtOnce)
{
    // The three extensions stand for different kinds of image, and the refusal must not depend on
    // which one the name suggests.
    for (const char* name : {"refused fifo.tif", "refused fifo.jpg", "refused fifo.NEF"}) {
        const QString fifo = vxMakeFifo(sandboxPath(name));
        ASSERT_FALSE(fifo.isEmpty());
        MessageCapture capture;
        Image image;
        // Nobody writes to this FIFO, so a blocking open or read would hang the test instead of
        // failing it. The result is eCannotRead, not eLoadFailed, as nothing was read.
        EXPECT_EQ(image.loadImage(fifo, false), Image::eCannotRead) << name;
        EXPECT_EQ(image.loadError().toStdString(), ImageLoadError::kNotRegularFile) << name;
        // The two lighter readers open the path on their own and must refuse it too: no names and
        // no transfer function.
        image.getUniqueModel(fifo);
        EXPECT_TRUE(image.cameraMake().isEmpty());
        EXPECT_EQ(Image::createTransferFunction(fifo, nullptr, nullptr, nullptr), nullptr);
    }
}

// libtiff reads the file that was opened and checked, whatever the name stands for by then: a
// FIFO put in its place after the check neither blocks nor is read.
TEST(TiffLoad, LibtiffReadsTheFileThatWasChecked)
{
    TiffSpec s;
    s.width = 37;
    s.height = 11;
    const QString path = writeTiff("swapped.tif", s);
    ASSERT_FALSE(path.isEmpty());
    QFile opened;
    ASSERT_TRUE(vx_platform::openRegularFile(path, opened));
    // This read leaves the position at 2, so the TIFF opened from the handle below has to start at
    // the beginning on its own.
    ASSERT_EQ(opened.read(2), QByteArray("II"));
    const QString fifo = vxMakeFifo(sandboxPath("swapped fifo"));
    ASSERT_FALSE(fifo.isEmpty());
    // The rename puts the FIFO under the old name, while the open handle still refers to the
    // regular file that had it before.
    ASSERT_EQ(std::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(path).constData()), 0);

    // The path is passed as well, but it now names the FIFO. The size checked below can only come
    // from the opened file.
    TIFF* tif = Image::openTiff(opened, path);
    ASSERT_NE(tif, nullptr);
    uint32_t width = 0, height = 0;
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width), 1);
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height), 1);
    EXPECT_EQ(width, 37u);
    EXPECT_EQ(height, 11u);
    TIFFClose(tif);
    // the handle had a descriptor of its own: the file stays readable here
    EXPECT_TRUE(opened.seek(0));
    EXPECT_EQ(opened.read(2), QByteArray("II"));
}

namespace {

// Both callbacks get the same Recorder as their untyped pointer, so it has to live as long as an
// image may call them.
struct Recorder
{
    std::vector<double> reports;
    // Larger than the number of strips in these tests, so by default nothing is cancelled.
    size_t cancelAfter = 1000000;
    static void progress(void* self, double v) { static_cast<Recorder*>(self)->reports.push_back(v); }
    static bool cancel(void* self)
    {
        // The cancel depends on the number of reports, not on time, so a load stops at the same
        // strip in every run.
        auto* r = static_cast<Recorder*>(self);
        return r->reports.size() >= r->cancelAfter;
    }
};

} // namespace

TEST(TiffLoad, ProgressPerStripAndCancel)
{
    TiffSpec s;
    s.height = 40;
    s.rowsPerStrip = 4;  // 10 strips
    s.bps = 16;
    std::vector<uint16_t> t(65536, 7);
    s.extraTags = [&](TIFF* tif) { TIFFSetField(tif, TIFFTAG_TRANSFERFUNCTION, t.data(), t.data(), t.data()); };
    const QString path = writeTiff("strips.tif", s);

    Recorder all;
    Image image;
    image.setLoadHooks(Recorder::cancel, Recorder::progress, &all);
    // The first value is where the strips end: ten strips up to 0.94 make 0.094 for each, from
    // 0.094 to 0.94.
    image.setProgressEnds(0.94, 0.99);
    ASSERT_EQ(image.loadImage(path, false), Image::eLoaded);
    ASSERT_EQ(all.reports.size(), 10u);
    EXPECT_DOUBLE_EQ(all.reports.front(), 0.094);
    EXPECT_DOUBLE_EQ(all.reports.back(), 0.94);
    EXPECT_EQ(image.transferFunction().count(), 3);

    Recorder cut;
    cut.cancelAfter = 3;
    // The same Image is used again on purpose: it still holds the three curves of the first load,
    // and the cancelled one must leave none of them.
    image.setLoadHooks(Recorder::cancel, Recorder::progress, &cut);
    EXPECT_EQ(image.loadImage(path, false), Image::eLoadFailed);
    EXPECT_EQ(cut.reports.size(), 3u);  // nothing after the strip in which the cancel was seen
    EXPECT_EQ(image.transferFunction().count(), 0);
    // loadImage keeps the hooks and end values.
    EXPECT_TRUE(image.hasLoadHooks());
    EXPECT_DOUBLE_EQ(image.loadProgressEnd(), 0.94);
}

namespace {

// The value field of a first-directory entry of a little-endian classic TIFF (offset in the file).
int entryValueAt(const QByteArray& tiff, uint16_t tag)
{
    // The bytes go through uchar because a plain char may be signed: 0xff would become -1 and fill
    // the upper bits.
    auto u16 = [&](int at) { return int(uchar(tiff[at])) | int(uchar(tiff[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    // Bytes 4 to 7 of the header hold the offset of the first directory, which starts with a
    // two-byte count of its entries.
    const int ifd = u32(4);
    const int n = u16(ifd);
    // Each entry has 12 bytes: tag, type, count, and the value at byte 8. With the directory at 8,
    // the second entry's value is at 8 + 2 + 12 + 8 = 30. A tag not found gives -1, which callers
    // must check before writing there.
    for (int i = 0; i < n; ++i)
        if (u16(ifd + 2 + 12 * i) == tag)
            return ifd + 2 + 12 * i + 8;
    return -1;
}

// Writes the low byte first, so it suits only little-endian files. All four bytes are replaced,
// also for a value of a shorter type.
void put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

} // namespace

// Damaged files end with a clear failure in bounded memory: never result 2 with made-up pixels,
// never a read outside the file (the AddressSanitizer leg of test.sh runs this table).
TEST(TiffLoad, DamagedFiles)
{
    TiffSpec s;
    s.width = 50;
    s.height = 30;
    s.rowsPerStrip = 3;
    QFile f(writeTiff("good.tif", s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // The patching below relies on little-endian order, so this is asserted before any byte is
    // changed.
    ASSERT_TRUE(good.startsWith("II"));

    // With mayLoad set, either result is accepted: the load only has to return.
    struct Patch { const char* name; uint16_t tag; uint32_t value; bool mayLoad; };
    // The image has 30 / 3 = 10 strips, too many for the value field, so in the two strip tags the
    // field holds the place of an array. The patch sends the reader past the end of the file to
    // find it.
    const Patch patches[] = {
        {"offset past end", TIFFTAG_STRIPOFFSETS, 0x7ffffff0u, false},
        {"byte count near 2^32", TIFFTAG_STRIPBYTECOUNTS, 0xfffffff0u, false},
        {"width near 2^32", TIFFTAG_IMAGEWIDTH, 0xfffffff0u, false},
        {"height near 2^32", TIFFTAG_IMAGELENGTH, 0xfffffff0u, false},
        {"rows per strip 0", TIFFTAG_ROWSPERSTRIP, 0, true},
        {"rows per strip huge", TIFFTAG_ROWSPERSTRIP, 0xffffffffu, true},
        {"samples 65535", TIFFTAG_SAMPLESPERPIXEL, 0xffff, false},
        {"width 0", TIFFTAG_IMAGEWIDTH, 0, false},
    };
    for (const Patch& p : patches) {
        // Each case starts from the good bytes again, so a failure belongs to one changed field
        // only.
        QByteArray bad = good;
        const int at = entryValueAt(bad, p.tag);
        ASSERT_GT(at, 0) << p.name;
        put32(bad, at, p.value);
        const QString path = vxWriteFile(sandboxPath("bad.tif"), bad);
        const int result = load(path).result;
        if (!p.mayLoad) {
            EXPECT_EQ(result, Image::eLoadFailed) << p.name;
        }
    }

    // A small compressed file claiming far more pixels than it could hold is refused before
    // anything is decoded (a few hundred bytes of JPEG would otherwise become a gigabyte of grey).
    TiffSpec packed = s;
    packed.compression = COMPRESSION_LZW;
    QFile pf(writeTiff("packed.tif", packed));
    ASSERT_TRUE(pf.open(QIODevice::ReadOnly));
    QByteArray bomb = pf.readAll();
    put32(bomb, entryValueAt(bomb, TIFFTAG_IMAGEWIDTH), 30000);
    put32(bomb, entryValueAt(bomb, TIFFTAG_IMAGELENGTH), 30000);
    // The strip height is raised as well, so that the 30000 claimed rows fit in one strip. That
    // makes 900 million pixels for data that held 50 by 30.
    put32(bomb, entryValueAt(bomb, TIFFTAG_ROWSPERSTRIP), 30000);
    EXPECT_EQ(load(vxWriteFile(sandboxPath("bomb.tif"), bomb)).result, Image::eLoadFailed);

    // Every truncation: 0 below 10 bytes, else never a loaded image with missing rows.
    for (int n = 0; n < good.size(); n += (n < 400 ? 1 : 97)) {
        const QString path = vxWriteFile(sandboxPath("cut.tif"), good.left(n));
        const int result = load(path).result;
        if (n < 10)
            EXPECT_EQ(result, Image::eCannotRead) << n;
        else
            EXPECT_NE(result, Image::eLoaded) << n;
    }
}

namespace {

// What one reduced load must hold: every kept sample as libtiff's own read of the file has it.
struct LayoutCase
{
    const char* what;
    uint32_t width, height;
    uint16_t spp, bps, photometric, compression;
    uint32_t rowsPerStrip;  // 0: the whole image in one strip
    // The fields with defaults come last, so a plain case can leave them out.
    uint16_t extra = 0;
    bool bigEndian = false;
    bool fillOrder2 = false;
    bool floats = false;
};

// The rows a load reads (libtiff's scanlines, file opened as libtiff opens by default, mapped),
// and the number of strips libtiff sees.
struct LibtiffRead
{
    std::vector<std::vector<uint8_t>> rows;
    uint32_t strips = 0;
};

// The rows come back in the machine's own byte order, as libtiff swaps them while reading. A file
// that cannot be opened or breaks off gives fewer rows, which the caller notices by comparing the
// count with the height.
LibtiffRead readWithLibtiff(const QString& path)
{
    LibtiffRead r;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return r;
    uint32_t h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    r.strips = TIFFNumberOfStrips(tif);
    for (uint32_t y = 0; y < h; ++y) {
        // The size is in bytes and covers all samples of a row, including those a load drops, such
        // as alpha.
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
        if (TIFFReadScanline(tif, row.data(), y, 0) != 1)
            break;
        r.rows.push_back(std::move(row));
    }
    TIFFClose(tif);
    return r;
}

} // namespace

// Reduced loads read only the kept rows of uncompressed strips (where they lie in the file) and
// decode only the packed strips that hold one; either way the buffer equals libtiff's own read,
// reduced: byte order, fill order, one strip cut into rows, alpha, separated and palette data.
TEST(TiffLoad, ReducedReadsEqualLibtiffsOwnRead)
{
    // Widths 4100 and 6001 reduce by 2 and 3; 300 is not reduced (rows read into the buffer).
    const LayoutCase cases[] = {
        {"8-bit grey, one strip", 4100, 23, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0},
        {"8-bit grey, one strip, not reduced", 300, 23, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0},
        {"16-bit RGB, strips of 16 rows", 4100, 37, 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, 16},
        {"16-bit RGB, one row a strip", 6001, 20, 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, 1},
        {"16-bit RGB, big-endian", 6001, 14, 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, 5, 0, true},
        {"16-bit RGB, big-endian, not reduced", 300, 14, 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, 5, 0, true},
        {"8-bit RGB, fill order 2", 4100, 9, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 4, 0, false, true},
        {"16-bit RGBA, strips of 7 rows", 4100, 29, 4, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, 7, 1},
        {"float grey, big-endian", 4100, 11, 1, 32, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 3, 0, true, false, true},
        {"8-bit six inks", 6001, 12, 6, 8, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE, 4},
        {"8-bit palette", 4100, 10, 1, 8, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 3},
        {"16-bit RGB, LZW, strips of 5 rows", 4100, 23, 3, 16, PHOTOMETRIC_RGB, COMPRESSION_LZW, 5},
        {"16-bit RGB, LZW, one row a strip", 6001, 17, 3, 16, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1},
        {"8-bit grey, LZW, big-endian, one row a strip", 4100, 9, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 1, 0, true},
    };
    // All entries stay below 256, so the map counts as 8-bit and its values are expected
    // unchanged. The palette test above covers 16-bit entries.
    std::vector<uint16_t> map[3];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            map[c].push_back(uint16_t((i * (c + 3) + 17 * c) % 256));

    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        TiffSpec s;
        s.width = c.width;
        s.height = c.height;
        s.spp = c.spp;
        s.bps = c.bps;
        s.photometric = c.photometric;
        s.compression = c.compression;
        s.rowsPerStrip = c.rowsPerStrip ? c.rowsPerStrip : c.height;
        s.extraSamples = c.extra;
        s.bigEndian = c.bigEndian;
        if (c.floats)
            s.sampleFormat = SAMPLEFORMAT_IEEEFP;
        s.extraTags = [&](TIFF* t) {
            if (c.fillOrder2)
                TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
            if (c.photometric == PHOTOMETRIC_SEPARATED)
                TIFFSetField(t, TIFFTAG_INKSET, INKSET_MULTIINK);
            if (c.photometric == PHOTOMETRIC_PALETTE)
                TIFFSetField(t, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
        };
        const QString path = writeTiff("layout.tif", s);
        ASSERT_FALSE(path.isEmpty());
        const LibtiffRead ref = readWithLibtiff(path);
        // A row missing from the reference would otherwise lead to reads past the end of ref.rows
        // below.
        ASSERT_EQ(ref.rows.size(), c.height);

        Recorder progress;
        Image image;
        image.setLoadHooks(Recorder::cancel, Recorder::progress, &progress);
        ASSERT_EQ(image.loadImage(path, false), Image::eLoaded);
        EXPECT_EQ(progress.reports.size(), ref.strips) << "one report a strip, read or not";
        // The loader's factor worked out again: 6001 / 2000 = 3 and 4100 / 2000 = 2. The condition
        // keeps narrow images at 1, where the division would give 0.
        const uint32_t n = c.width > 2000 ? c.width / 2000 : 1;
        const RawImage& raw = image.rawChartImage();
        ASSERT_EQ(raw.width(), c.width / n);
        ASSERT_EQ(raw.height(), c.height / n);
        const uint16_t channels = raw.channels();
        for (uint32_t y = 0; y < raw.height(); ++y) {
            const uint8_t* row = ref.rows[n * y].data();
            for (uint32_t x = 0; x < raw.width(); ++x) {
                for (uint16_t ch = 0; ch < channels; ++ch) {
                    // The step is the file's samples per pixel, not the buffer's channels, so
                    // alpha is passed over: for RGBA with n = 2, x = 1 and channel 2, the index is
                    // 2 * 1 * 4 + 2 = 10.
                    const size_t i = size_t(n) * x * c.spp + ch;
                    if (c.floats) {
                        float want;
                        // Copied, not read through a cast pointer, because the row is a plain byte
                        // buffer.
                        std::memcpy(&want, row + 4 * i, 4);
                        ASSERT_EQ(raw.atFP(x, y, ch), want) << x << "," << y;
                    } else if (c.photometric == PHOTOMETRIC_PALETTE) {
                        // A palette row has one byte per pixel, so the index leaves out the
                        // channel, which only picks the map.
                        ASSERT_EQ(raw.at8(x, y, ch), map[ch][row[size_t(n) * x]]) << x << "," << y;
                    } else if (c.bps == 16) {
                        uint16_t want;
                        std::memcpy(&want, row + 2 * i, 2);
                        ASSERT_EQ(raw.at(x, y, ch), want) << x << "," << y << "," << ch;
                    } else {
                        // Only inks 5 and 6 are turned round, as in the channel rules test: a
                        // filed 40 is expected as 215.
                        const uint8_t want = ch >= 4 && c.photometric == PHOTOMETRIC_SEPARATED ? 255 - row[i] : row[i];
                        ASSERT_EQ(raw.at8(x, y, ch), want) << x << "," << y << "," << ch;
                    }
                }
            }
        }
    }
}

// A strip that reaches past the end of the file fails the load, also one that holds only rows the
// reduction leaves out: a short file is refused, not read in part.
TEST(TiffLoad, StripsPastTheEndFailReducedLoads)
{
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
        SCOPED_TRACE(compression);
        TiffSpec s;
        s.width = 4100;  // reduced by 2
        s.height = 9;    // the last row, strip 8, left out
        s.spp = 1;
        s.photometric = PHOTOMETRIC_MINISBLACK;
        // With one row a strip, the strip number is the row number, so one changed offset hits
        // exactly one row.
        s.rowsPerStrip = 1;
        s.compression = compression;
        QFile f(writeTiff("past-end.tif", s));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // The unchanged file must load first; only then does a later failure come from the moved
        // strip.
        ASSERT_EQ(load(f.fileName()).result, Image::eLoaded);
        const int entry = entryValueAt(bytes, TIFFTAG_STRIPOFFSETS);
        ASSERT_GT(entry, 0);
        // Nine offsets do not fit in the entry, so its value is the place of their array. Three
        // bytes are enough for a position in a file this small.
        const int array = int(uchar(bytes[entry])) | int(uchar(bytes[entry + 1])) << 8 | int(uchar(bytes[entry + 2])) << 16;
        // Strip 8 is the row left out, and strip 4 is kept as row 2 of the result. Both must fail
        // the load.
        for (int strip : {8, 4}) {
            QByteArray bad = bytes;
            // Offsets are taken as four bytes each, so strip 8 has its own at array + 32. The new
            // value leaves a single byte before the end of the file, too little for a row of 4100
            // pixels.
            put32(bad, array + 4 * strip, uint32_t(bad.size() - 1));
            EXPECT_EQ(load(vxWriteFile(sandboxPath("past-end-bad.tif"), bad)).result, Image::eLoadFailed) << strip;
        }
    }
}
