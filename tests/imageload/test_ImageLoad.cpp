// Image as a value and loadImage's choice of reader: Qt formats, JPEG facts, extensions, content
// tests and the trimming of camera names.
#include "Image.h"
#include "ImageTestFiles.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <sys/stat.h>

#include <random>
#include <vector>

namespace {

QString saveImage(const QImage& img, const std::string& name, const char* format)
{
    const QString path = sandboxPath(name);
    return img.save(path, format) ? path : QString();
}

int calls = 0;
void countProgress(void*, double)
{
    ++calls;
}
bool never(void*)
{
    return false;
}

} // namespace

TEST(ImageLoad, QtGreyPaletteAnd16BitPngs)
{
    QImage grey(30, 20, QImage::Format_Grayscale8);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            grey.scanLine(y)[x] = uchar(x * 8 + y);
    Image a;
    ASSERT_EQ(a.loadImage(saveImage(grey, "grey.png", "PNG"), false), Image::eLoaded);
    EXPECT_EQ(a.rawImageType(), Image::eModelGrey);
    ASSERT_EQ(a.rawChartImage().channels(), 1);
    EXPECT_EQ(a.rawChartImage().at8(29, 19, 0), 29 * 8 + 19);
    EXPECT_EQ(a.imageOrgSize(), QSize(30, 20));

    // An indexed image with a grey table: one channel of the table's values, not the indices.
    QImage greyPal(4, 1, QImage::Format_Indexed8);
    greyPal.setColorTable({qRgb(0, 0, 0), qRgb(200, 200, 200), qRgb(90, 90, 90)});
    greyPal.scanLine(0)[0] = 1;
    greyPal.scanLine(0)[1] = 2;
    greyPal.scanLine(0)[2] = 0;
    greyPal.scanLine(0)[3] = 1;
    Image b;
    ASSERT_EQ(b.loadImage(saveImage(greyPal, "greypal.png", "PNG"), false), Image::eLoaded);
    EXPECT_EQ(b.rawImageType(), Image::eModelGrey);
    ASSERT_EQ(b.rawChartImage().channels(), 1);
    EXPECT_EQ(b.rawChartImage().at8(0, 0, 0), 200);
    EXPECT_EQ(b.rawChartImage().at8(1, 0, 0), 90);

    // A coloured palette becomes RGB.
    QImage colPal = greyPal;
    colPal.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(1, 2, 3)});
    Image c;
    ASSERT_EQ(c.loadImage(saveImage(colPal, "colpal.png", "PNG"), false), Image::eLoaded);
    EXPECT_EQ(c.rawImageType(), Image::eModelRGB);
    ASSERT_EQ(c.rawChartImage().channels(), 3);
    EXPECT_EQ(c.rawChartImage().at8(0, 0, 1), 100);

    // 16-bit RGBA: 8-bit RGB, alpha dropped.
    QImage deep(5, 5, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(QRgba64::fromRgba64(0xff00, 0x8080, 0x0000, 0x4000)));
    Image d;
    ASSERT_EQ(d.loadImage(saveImage(deep, "deep.png", "PNG"), false), Image::eLoaded);
    EXPECT_EQ(d.rawImageType(), Image::eModelRGB);
    ASSERT_EQ(d.rawChartImage().channels(), 3);
    EXPECT_EQ(d.rawChartImage().at8(4, 4, 1), 0x80);
    EXPECT_EQ(d.rawChartImage().at8(4, 4, 2), 0);

    // RGB with alpha through BMP.
    QImage rgb(3, 2, QImage::Format_ARGB32);
    rgb.fill(qRgba(1, 2, 3, 255));
    Image e;
    ASSERT_EQ(e.loadImage(saveImage(rgb, "rgb.bmp", "BMP"), false), Image::eLoaded);
    EXPECT_EQ(e.rawChartImage().at8(2, 1, 2), 3);
}

TEST(ImageLoad, QtSizeLimit)
{
    // A PNG header claiming 20000 x 20000 pixels is refused before any decoding.
    QImage small(1, 1, QImage::Format_RGB32);
    const QString path = saveImage(small, "huge.png", "PNG");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray png = f.readAll();
    const char size[8] = {0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20};
    png.replace(16, 8, QByteArray(size, 8));  // IHDR width and height
    // The chunk's CRC-32 over type and data (bytes 12..28), so that the header stays valid.
    uint32_t crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= uchar(png[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    f.seek(0);
    f.write(png);
    f.close();
    Image img;
    EXPECT_EQ(img.loadImage(path, false), Image::eLoadFailed);
    EXPECT_EQ(img.rawChartImage().type(), 0);
}

TEST(ImageLoad, JpegFactsAndContentTests)
{
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(qRgb(120, 60, 30));
    const QString jpg = saveImage(img, "shot.JPG", "JPEG");
    if (haveTool("exiftool")) {
        ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-ExposureTime#=1/250", "-Make=NIKON CORPORATION ",
                                         "-Model=NIKON D800 ", jpg}));
    }
    Image a;
    ASSERT_EQ(a.loadImage(jpg, false), Image::eLoaded);
    EXPECT_EQ(a.rawImageType(), Image::eModelRGB);
    EXPECT_EQ(a.imageSize(), QSize(16, 8));
    if (haveTool("exiftool")) {
        EXPECT_EQ(a.exifInfo().exposureTime.denominator, 250);
        EXPECT_EQ(a.cameraMake(), "NIKON CORPORATION");
        EXPECT_EQ(a.cameraModel(), "NIKON D800");
    }

    // PNG bytes in a ".jpg": loaded by Qt, no profile or EXIF facts looked for.
    const QString png = saveImage(img, "png.jpg", "PNG");
    Image b;
    ASSERT_EQ(b.loadImage(png, false), Image::eLoaded);
    EXPECT_EQ(b.iccProfileSize(), 0u);

    // Listed extensions on short or missing files: 0; a TIFF under an unlisted extension goes to
    // the raw reader.
    EXPECT_EQ(Image().loadImage(vxWriteFile(sandboxPath("nine.tif"), QByteArray(9, 'I')), false), Image::eCannotRead);
    EXPECT_EQ(Image().loadImage(sandboxPath("absent.png"), false), Image::eCannotRead);
    EXPECT_EQ(Image().loadImage(vxWriteFile(sandboxPath("junk.bmp"), QByteArray(40, 'x')), false), Image::eLoadFailed);
    const QString dat = writeTiff("tiff.dat", TiffSpec());
    Image c;
    EXPECT_EQ(c.loadImage(dat, false), Image::eLoadFailed);
    EXPECT_FALSE(c.isRawImage());
    EXPECT_EQ(Image().loadImage(vxWriteFile(sandboxPath("doc.pdf"), "%PDF-1.4 not a raw file"), false), Image::eLoadFailed);
}

TEST(ImageLoad, NameTrimming)
{
    struct Case { const char* make; const char* model; const char* wantMake; const char* wantModel; };
    const Case cases[] = {
        {"Canon", "Canon EOS 5D Mark III", "Canon", "EOS 5D Mark III"},
        {"NIKON CORPORATION ", "NIKON D800 ", "NIKON CORPORATION", "NIKON D800"},
        {"Phase One", "Phase One   IQ180  ", "Phase One", "IQ180"},
        {"", "Solo  ", "", "Solo"},
        {"canon", "Canon EOS", "canon", "Canon EOS"},  // case-sensitive
    };
    for (const Case& c : cases) {
        TiffSpec s;
        s.extraTags = [&c](TIFF* t) {
            TIFFSetField(t, TIFFTAG_MAKE, c.make);
            TIFFSetField(t, TIFFTAG_MODEL, c.model);
        };
        Image img;
        ASSERT_EQ(img.loadImage(writeTiff("names.tif", s), false), Image::eLoaded);
        EXPECT_EQ(img.cameraMake(), c.wantMake);
        EXPECT_EQ(img.cameraModel(), c.wantModel);
    }
}

TEST(ImageLoad, ValueOperationsKeepHooks)
{
    const QByteArray profile("abc", 3);
    TiffSpec s;
    s.extraTags = [&](TIFF* t) { TIFFSetField(t, TIFFTAG_ICCPROFILE, 3u, profile.constData()); };
    int context = 0;
    Image loaded;
    ASSERT_EQ(loaded.loadImage(writeTiff("value.tif", s), false), Image::eLoaded);
    loaded.setLoadHooks(never, countProgress, &context);
    loaded.setProgressEnds(0.5, 0.75);

    const Image copy(loaded);
    EXPECT_FALSE(copy.hasLoadHooks());
    EXPECT_DOUBLE_EQ(copy.loadProgressEnd(), 0.5);
    EXPECT_EQ(QByteArray(copy.iccProfile(), 3), profile);

    Image target;
    int other = 0;
    target.setLoadHooks(never, countProgress, &other);
    target = loaded;
    EXPECT_TRUE(target.hasLoadHooks());
    EXPECT_EQ(target.imageSize(), QSize(8, 8));

    Image empty;
    empty.swap(target);
    EXPECT_FALSE(empty.hasLoadHooks());
    EXPECT_TRUE(target.hasLoadHooks());
    EXPECT_EQ(empty.imageSize(), QSize(8, 8));
    EXPECT_EQ(target.imageSize(), QSize(0, 0));

    // Reports go to the hook with its context.
    calls = 0;
    EXPECT_FALSE(loaded.reportAndCheckCancel(0.1));
    EXPECT_EQ(calls, 1);
    Image none;
    EXPECT_FALSE(none.reportAndCheckCancel(0.1));
    EXPECT_EQ(calls, 1);
}

TEST(ImageLoad, QtReaderCancelAfterRow)
{
    QImage img(10, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = saveImage(img, "rows.png", "PNG");
    struct State { std::vector<double> seen; };
    State st;
    Image image;
    image.setLoadHooks([](void* p) { return static_cast<State*>(p)->seen.size() >= 2; },
                       [](void* p, double v) { static_cast<State*>(p)->seen.push_back(v); }, &st);
    EXPECT_EQ(image.loadImage(path, false), Image::eLoadFailed);
    ASSERT_EQ(st.seen.size(), 2u);
    EXPECT_DOUBLE_EQ(st.seen[1], 2.0 / 6);
}

// A load that fails says why, in the words the user's alert shows; a load that succeeds says
// nothing. A FIFO under an image's name is refused at once instead of blocking the read.
TEST(ImageLoad, FailedLoadsSayWhy)
{
    const QString fifo = sandboxPath("fifo.tif");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(sandboxPath("folder.tif"));
    QByteArray random(4000, '\0');
    std::mt19937 bytes(49);
    for (char& c : random)
        c = char(bytes() & 0xff);
    random[0] = 'Q'; // neither a TIFF's byte order mark nor any image's signature
    TiffSpec planar;
    planar.planar = PLANARCONFIG_SEPARATE;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));

    struct Case { const char* name; QString path; const char* reason; };
    const Case cases[] = {
        {"missing", sandboxPath("absent.tif"), ImageLoadError::kMissing},
        {"folder", sandboxPath("folder.tif"), ImageLoadError::kNotRegularFile},
        {"fifo", fifo, ImageLoadError::kNotRegularFile},
        {"empty", vxWriteFile(sandboxPath("empty.tif"), ""), ImageLoadError::kEmpty},
        {"nine bytes", vxWriteFile(sandboxPath("nine.tif"), "II*\0abcde"), ImageLoadError::kTruncated},
        {"random bytes", vxWriteFile(sandboxPath("random.tif"), random), ImageLoadError::kNotTiff},
        {"not version 42", vxWriteFile(sandboxPath("version.tif"), QByteArray("II\x17\0", 4) + random), ImageLoadError::kNotTiff},
        {"random png", vxWriteFile(sandboxPath("random.png"), random), ImageLoadError::kNotImage},
        {"planes", writeTiff("planes.tif", planar), ImageLoadError::kLayout},
    };
    for (const Case& c : cases) {
        Image image;
        EXPECT_NE(image.loadImage(c.path, false), Image::eLoaded) << c.name;
        EXPECT_EQ(image.loadError().toStdString(), c.reason) << c.name;
    }

    // Every cut of a TIFF whose directory follows its pixels, as libtiff writes them.
    TiffSpec s;
    s.width = 40;
    s.height = 30;
    s.rowsPerStrip = 5;
    QFile whole(writeTiff("whole.tif", s));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray tiff = whole.readAll();
    for (int n = 10; n < tiff.size(); n += (n < 200 || n > tiff.size() - 400 ? 1 : 53)) {
        Image image;
        EXPECT_NE(image.loadImage(vxWriteFile(sandboxPath("cut.tif"), tiff.left(n)), false), Image::eLoaded) << n;
        EXPECT_EQ(image.loadError().toStdString(), ImageLoadError::kTruncated) << n;
    }

    // Success clears the reason of an earlier failure.
    Image image;
    ASSERT_NE(image.loadImage(sandboxPath("absent.tif"), false), Image::eLoaded);
    ASSERT_EQ(image.loadImage(saveImage(picture, "fine.png", "PNG"), false), Image::eLoaded);
    EXPECT_TRUE(image.loadError().isEmpty());
    ASSERT_EQ(image.loadImage(whole.fileName(), false), Image::eLoaded);
    EXPECT_TRUE(image.loadError().isEmpty());
}

// Qt's JPEG and BMP readers fill a file cut short with grey and report success: such a file
// fails as truncated, while the whole file (and a JPEG with bytes after its end marker) loads.
// Images of a format not read are told as such by their content, under their own name, a raw
// file's or an image's that Qt's reader would take them under; so is a PNG under a raw file's name.
TEST(ImageLoad, CutJpegAndBmpAndFormatsNotReadSayWhy)
{
    QImage picture(41, 30, QImage::Format_RGB32);
    std::mt19937 noise(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(int(noise() & 0xff), x * 6, y * 8));
    auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray jpeg = bytesOf(saveImage(picture, "whole.jpg", "JPEG"));
    const QByteArray bmp = bytesOf(saveImage(picture, "whole.bmp", "BMP"));
    ASSERT_GT(jpeg.size(), 400);
    ASSERT_GT(bmp.size(), 41 * 30 * 3);
    const int scan = jpeg.indexOf("\xff\xda");
    ASSERT_GT(scan, 0);
    // A 1 x 1 GIF, as GIF89a files are written.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
                         ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;", 43);

    const QByteArray webp = QByteArray("RIFF\x30\0\0\0WEBPVP8 ", 16) + QByteArray(40, '\0');

    struct Case { const char* name; QByteArray bytes; const char* reason; };  // reason null: loads
    const Case cases[] = {
        {"whole.jpg", jpeg, nullptr},
        {"trailer.jpg", jpeg + QByteArray("a maker's trailer after the end marker"), nullptr},
        {"whole.bmp", bmp, nullptr},
        {"no-end.jpg", jpeg.left(jpeg.size() - 2), ImageLoadError::kTruncated},
        {"half-scan.jpg", jpeg.left(scan + (jpeg.size() - scan) / 2), ImageLoadError::kTruncated},
        {"scan-start.jpg", jpeg.left(scan + 20), ImageLoadError::kTruncated},
        {"last-byte.bmp", bmp.left(bmp.size() - 1), ImageLoadError::kTruncated},
        {"half.bmp", bmp.left(bmp.size() / 2), ImageLoadError::kTruncated},
        {"shot.gif", gif, ImageLoadError::kFormatNotRead},
        {"shot.GIF", gif, ImageLoadError::kFormatNotRead},
        {"png.nef", bytesOf(saveImage(picture, "named.png", "PNG")), ImageLoadError::kFormatNotRead},
        {"shot.webp", webp, ImageLoadError::kFormatNotRead},
        {"gif.jpg", gif, ImageLoadError::kFormatNotRead},
        {"gif.png", gif, ImageLoadError::kFormatNotRead},
        {"gif.tif", gif, ImageLoadError::kFormatNotRead},
        {"webp.jpg", webp, ImageLoadError::kFormatNotRead},
    };
    for (const Case& c : cases) {
        Image image;
        const QString path = vxWriteFile(sandboxPath(c.name), c.bytes);
        ASSERT_FALSE(path.isEmpty()) << c.name;
        const int result = image.loadImage(path, false);
        if (!c.reason) {
            EXPECT_EQ(result, Image::eLoaded) << c.name << ": " << image.loadError().toStdString();
            EXPECT_EQ(image.imageOrgSize(), QSize(41, 30)) << c.name;
        } else {
            EXPECT_NE(result, Image::eLoaded) << c.name;
            EXPECT_EQ(image.loadError().toStdString(), c.reason) << c.name;
        }
    }
}
