// The TIFF reader: reduction, channel rules, Lab, JPEG and palette files made by libtiff's own
// tools, transfer functions, tags, cancellation, and damaged files.
#include "Image.h"
#include "vx_test_log.h"
#include "ImageTestFiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QFile>
#include <QtGlobal>

#include <vector>

namespace {

// Collects the debug messages of its lifetime.
struct MessageCapture
{
    vx_LogCapture log;
    bool saw(const QString& text) const { return log.lines().contains(text); }
};

struct Loaded
{
    int result = -1;
    Image image;
};

Loaded load(const QString& path, bool autoExposure = false)
{
    Loaded l;
    l.result = l.image.loadImage(path, autoExposure);
    return l;
}

// Every pixel of the buffer against the file pattern at (n x, n y).
void expectPattern(const RawImage& raw, uint32_t n, int bps, uint16_t channels)
{
    ASSERT_EQ(raw.channels(), channels);
    for (uint32_t y = 0; y < raw.height(); y += 1 + raw.height() / 97)
        for (uint32_t x = 0; x < raw.width(); x += 1 + raw.width() / 89)
            for (uint16_t c = 0; c < channels; ++c) {
                const uint32_t want = patternSample(n * x, n * y, c, bps);
                const uint32_t got = bps == 8 ? raw.at8(x, y, c) : raw.at(x, y, c);
                ASSERT_EQ(got, want) << x << "," << y << "," << c;
            }
}

} // namespace

TEST(TiffLoad, ReductionByWholeFactor)
{
    struct Case { uint32_t w, h, outW, outH, n; };
    for (const Case& c : {Case{6000, 4000, 2000, 1333, 3}, Case{3999, 2666, 3999, 2666, 1},
                          Case{4000, 3000, 2000, 1500, 2}, Case{2000, 2001, 2000, 2001, 1}}) {
        TiffSpec s;
        s.width = c.w;
        s.height = c.h;
        s.spp = 1;
        s.photometric = PHOTOMETRIC_MINISBLACK;
        s.rowsPerStrip = 64;
        const QString path = writeTiff("big.tif", s);
        Loaded l = load(path);
        ASSERT_EQ(l.result, Image::eLoaded);
        const RawImage& raw = l.image.rawChartImage();
        EXPECT_EQ(raw.width(), c.outW);
        EXPECT_EQ(raw.height(), c.outH);
        EXPECT_EQ(raw.orgWidth(), c.w);
        EXPECT_EQ(raw.orgHeight(), c.h);
        EXPECT_EQ(l.image.rawImageType(), Image::eModelGrey);
        expectPattern(raw, c.n, 8, 1);
    }
}

TEST(TiffLoad, ChannelRules)
{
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
        s.rowsPerStrip = 5;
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
    TiffSpec int32;
    int32.bps = 32;
    EXPECT_EQ(load(writeTiff("int32.tif", int32)).result, Image::eLoadFailed);
}

TEST(TiffLoad, AutoExposure16Bit)
{
    TiffSpec s;
    s.bps = 16;
    auto sample = [](uint32_t x, uint32_t y, uint32_t c) { return 1000 + x * 100 + y * 10 + c; };
    Loaded l = load(writeTiff("dark.tif", s, sample), true);
    ASSERT_EQ(l.result, Image::eLoaded);
    const RawImage& raw = l.image.rawChartImage();
    EXPECT_EQ(raw.at(7, 7, 2), 65535);
    const double f = 65535.0 / (1000 + 700 + 70 + 2);
    EXPECT_EQ(raw.at(0, 0, 0), unsigned(1000 * f + 0.5));
}

TEST(TiffLoad, CieLabAsLittleCmsEncodes)
{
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
        return uint16_t(int16_t((c == 1 ? lab[x].a : lab[x].b) * 256));
    };
    Loaded l = load(writeTiff("lab16.tif", s, sample));
    ASSERT_EQ(l.result, Image::eLoaded);
    EXPECT_EQ(l.image.rawImageType(), Image::eModelLab);
    for (uint32_t x = 0; x < 4; ++x) {
        cmsUInt16Number want[3];
        cmsFloat2LabEncodedV2(want, &lab[x]);
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(l.image.rawChartImage().at(x, 0, c), want[c]) << x << "," << c;
    }

    // 8 bits: a* and b* move by 128 into the ICC range.
    s.bps = 8;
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
    s.rowsPerStrip = 70;
    const QString src = writeTiff("src.tif", s);
    Loaded original = load(src);
    ASSERT_EQ(original.result, Image::eLoaded);
    for (const char* mode : {"jpeg", "jpeg:r", "lzw", "zip"}) {
        const QString packed = sandboxPath(std::string("packed_") + mode + ".tif");
        const QString plain = sandboxPath(std::string("plain_") + mode + ".tif");
        ASSERT_TRUE(runTool("tiffcp", {"-c", mode, "-r", "16", src, packed})) << mode;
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
    struct Case { uint16_t bps, spp, photometric; int count; };
    for (const Case& c : {Case{8, 3, PHOTOMETRIC_RGB, 3}, Case{16, 1, PHOTOMETRIC_MINISBLACK, 1},
                          Case{16, 3, PHOTOMETRIC_RGB, 3}}) {
        const int size = 1 << c.bps;
        std::vector<uint16_t> t0(size), t1(size), t2(size);
        for (int i = 0; i < size; ++i) {
            t0[i] = uint16_t(int64_t(i) * 65535 / (size - 1));
            t1[i] = uint16_t(65535 - t0[i]);
            t2[i] = uint16_t(i % 1000);
        }
        TiffSpec s;
        s.bps = c.bps;
        s.spp = c.spp;
        s.photometric = c.photometric;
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
        std::unique_ptr<TransferFunction> lean(Image::createTransferFunction(sandboxPath("tf.tif"), &make, &model, &size2));
        ASSERT_TRUE(lean);
        EXPECT_EQ(lean->size(), size);
        EXPECT_EQ(size2, QSize(8, 8));
    }
    Loaded none = load(writeTiff("notf.tif", TiffSpec()));
    EXPECT_EQ(none.image.transferFunction().count(), 0);
    EXPECT_FALSE(none.image.isC1Image());
    EXPECT_EQ(Image::createTransferFunction(sandboxPath("notf.tif"), nullptr, nullptr, nullptr), nullptr);
}

TEST(TiffLoad, ProfileNamesAndExif)
{
    const QByteArray profile("fake profile bytes, kept byte for byte", 38);
    TiffSpec s;
    s.extraTags = [&](TIFF* t) {
        TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
        TIFFSetField(t, TIFFTAG_MAKE, "Canon");
        TIFFSetField(t, TIFFTAG_MODEL, "Canon EOS 5D Mark III");
    };
    const QString path = writeTiff("tags.tif", s);
    if (haveTool("exiftool")) {
        ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-ExposureTime#=1/125",
                                         "-FNumber#=56/10", "-ISO=200", "-FocalLength#=35/1", path}));
    }
    Loaded l = load(path);
    ASSERT_EQ(l.result, Image::eLoaded);
    EXPECT_EQ(QByteArray(l.image.iccProfile(), int(l.image.iccProfileSize())), profile);
    EXPECT_EQ(l.image.cameraMake(), "Canon");
    EXPECT_EQ(l.image.cameraModel(), "EOS 5D Mark III");
    if (haveTool("exiftool")) {
        const ExifInfo& e = l.image.exifInfo();
        EXPECT_EQ(e.exposureTime.denominator, 125);
        EXPECT_EQ(e.fNumber.numerator, 56);
        EXPECT_EQ(e.isoSpeed, 200);
        EXPECT_EQ(e.focalLength.numerator, 35);
    }
    Image other;
    other.getUniqueModel(path);
    EXPECT_EQ(other.cameraModel(), "EOS 5D Mark III");

    // A copy owns its profile bytes.
    Image* source = new Image(l.image);
    Image copy(*source);
    EXPECT_NE(copy.iccProfile(), source->iccProfile());
    delete source;
    EXPECT_EQ(QByteArray(copy.iccProfile(), int(copy.iccProfileSize())), profile);
}

namespace {

struct Recorder
{
    std::vector<double> reports;
    size_t cancelAfter = 1000000;
    static void progress(void* self, double v) { static_cast<Recorder*>(self)->reports.push_back(v); }
    static bool cancel(void* self)
    {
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
    image.setProgressEnds(0.94, 0.99);
    ASSERT_EQ(image.loadImage(path, false), Image::eLoaded);
    ASSERT_EQ(all.reports.size(), 10u);
    EXPECT_DOUBLE_EQ(all.reports.front(), 0.094);
    EXPECT_DOUBLE_EQ(all.reports.back(), 0.94);
    EXPECT_EQ(image.transferFunction().count(), 3);

    Recorder cut;
    cut.cancelAfter = 3;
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
    auto u16 = [&](int at) { return int(uchar(tiff[at])) | int(uchar(tiff[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    const int ifd = u32(4);
    const int n = u16(ifd);
    for (int i = 0; i < n; ++i)
        if (u16(ifd + 2 + 12 * i) == tag)
            return ifd + 2 + 12 * i + 8;
    return -1;
}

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
    ASSERT_TRUE(good.startsWith("II"));

    struct Patch { const char* name; uint16_t tag; uint32_t value; bool mayLoad; };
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
