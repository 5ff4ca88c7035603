// The embedded ICC profile and EXIF readers: JPEG chunk joining, TIFF-structured EXIF data in
// both byte orders, and files written by exiftool as the independent writer.
#include "Image.h"
#include "ImageTestFiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QFile>
#include <QImage>

#include <memory>

namespace {

// Builds small JPEG and TIFF byte strings by hand, feeds them to the static readers of Image and
// compares the returned profile, EXIF values and camera names with what was put in. The byte
// helpers nest: be16 writes the numbers, segment wraps data in a marker and length, iccChunk adds
// the profile header, and the tests join such pieces between kSoi and kEoi. exifTiff supplies one
// directory layout in both byte orders, checked by expectSixFacts. Files go into the test sandbox.
// The last test lets exiftool write the JPEG, so the readers are also checked against data these
// helpers did not make.
QByteArray be16(unsigned v)
{
    return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xff));
}

// The length field counts its own two bytes but not the marker, hence the + 2: the two data bytes
// "xx" give a length of 4. It is 16 bits wide, so data may hold at most 65533 bytes.
QByteArray segment(unsigned marker, const QByteArray& data)
{
    return be16(marker) + be16(unsigned(data.size()) + 2) + data;
}

// The header is 14 bytes: the 12-byte identifier with its closing NUL, then one byte each for
// sequence and count. The explicit 12 keeps that NUL in the array. Values out of step, such as
// sequence 0 or 2 of 1, are written as given so that tests can build bad chunks.
QByteArray iccChunk(int sequence, int count, const QByteArray& data)
{
    return segment(0xFFE2, QByteArray("ICC_PROFILE\0", 12) + char(sequence) + char(count) + data);
}

const QByteArray kSoi("\xFF\xD8", 2);
const QByteArray kEoi("\xFF\xD9", 2);

// The repeating run of seven values makes shifted or swapped data show up in a comparison: 'a'
// gives a to g over and over, 'b' gives b to h.
QByteArray bytesOf(char fill, int n)
{
    QByteArray b(n, fill);
    for (int i = 0; i < n; ++i)
        b[i] = char(fill + i % 7);
    return b;
}

// The profile stays empty when the reader reports failure, so failing cases compare against an
// empty array.
struct Joined
{
    bool ok = false;
    QByteArray profile;
};

// Writes the bytes to a sandbox file and reads the profile back. The reader allocates the buffer
// with new[] and the caller owns it, so it is copied into the QByteArray before being released.
// After a failure the pointer is still null, and delete[] on null does nothing.
Joined join(const std::string& name, const QByteArray& jpeg)
{
    const QString path = vxWriteFile(sandboxPath(name), jpeg);
    Joined j;
    unsigned size = 0;
    char* bytes = nullptr;
    ExifInfo exif;
    j.ok = Image::loadICCProfileFromJPEG(path, &size, &bytes, &exif, nullptr, nullptr);
    if (j.ok)
        j.profile = QByteArray(bytes, int(size));
    delete[] bytes;
    return j;
}

// A TIFF structure with Make, Model and an EXIF directory of the six facts, in either byte order.
QByteArray exifTiff(bool bigEndian, uint32_t exposureCount = 1)
{
    QByteArray b;
    auto put16 = [&](unsigned v) {
        b += bigEndian ? be16(v) : QByteArray(1, char(v & 0xff)) + char(v >> 8);
    };
    // Both halves go through put16, so the order of the halves and of the bytes within them must
    // switch together: 250 becomes 00 00 00 FA or FA 00 00 00.
    auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xffff);
        } else {
            put16(v & 0xffff);
            put16(v >> 16);
        }
    };
    // Writes one 12-byte directory entry. A 16-bit value sits in the first two bytes of the
    // four-byte value field in either byte order. In big-endian form 100 must therefore be 00 64
    // 00 00; put32 would give 00 00 00 64, which reads as a short of 0.
    auto entry = [&](unsigned tag, unsigned type, uint32_t count, uint32_t value, bool shortValue = false) {
        put16(tag);
        put16(type);
        put32(count);
        if (shortValue) {
            put16(value);
            put16(0);
        } else {
            put32(value);
        }
    };
    b += bigEndian ? "MM" : "II";
    put16(42);
    // The first directory starts right after the 8-byte header; offsets in the structure count
    // from the byte order mark.
    put32(8);
    // IFD0 at 8: 3 entries -> 2 + 36 + 4 = 42 bytes; model text at 50, EXIF IFD at 64.
    put16(3);
    b += bigEndian ? QByteArray("\x01\x0f\x00\x02\x00\x00\x00\x04" "Cnn\0", 12)
                   : QByteArray("\x0f\x01\x02\x00\x04\x00\x00\x00" "Cnn\0", 12);  // Make in the entry
    // Fourteen bytes of text do not fit the entry's four-byte value field, so it holds the offset
    // 50 instead. Make, at exactly four bytes with its NUL, is stored in the entry itself.
    entry(272, 2, 14, 50);
    entry(34665, 4, 1, 64);
    put32(0);
    // The header and directory already fill 50 bytes, so this adds nothing now. Adding a directory
    // entry would make the count negative and means moving every fixed offset below.
    b += QByteArray(50 - b.size(), '\0');
    b += QByteArray("Canon EOS 5D\0\0", 14);
    // EXIF IFD at 64: 6 entries -> 2 + 72 + 4 = 78 bytes; rationals from 142.
    put16(6);
    // Each rational takes 8 bytes, so the offsets run 142, 150, 158, 166, 174 and the buffer ends
    // at 182. Several tests depend on that size and on these positions. Changing exposureCount
    // alters the count in the entry but adds no data.
    entry(33434, 5, exposureCount, 142);
    entry(33437, 5, 1, 150);
    entry(34855, 3, 1, 100, true);
    entry(37377, 10, 1, 158);
    entry(37378, 5, 1, 166);
    entry(37386, 5, 1, 174);
    put32(0);
    // The numbers are numerator and denominator pairs in the order of the offsets above: 1/250,
    // 56/10, -8/1, 5/1, 35/1. The -8 is stored as FF FF FF F8 in big-endian order, which the
    // signed reader must turn back into a negative number.
    for (uint32_t v : {1u, 250u, 56u, 10u, uint32_t(-8), 1u, 5u, 1u, 35u, 1u})
        put32(v);
    return b;
}

// Fractions are expected exactly as stored, without reduction: 56/10 must not come back as 28/5.
void expectSixFacts(const ExifInfo& e)
{
    EXPECT_EQ(e.exposureTime.numerator, 1);
    EXPECT_EQ(e.exposureTime.denominator, 250);
    EXPECT_EQ(e.fNumber.numerator, 56);
    EXPECT_EQ(e.fNumber.denominator, 10);
    EXPECT_EQ(e.isoSpeed, 100);
    EXPECT_EQ(e.shutterSpeed.numerator, -8);
    EXPECT_EQ(e.aperture.numerator, 5);
    EXPECT_EQ(e.focalLength.numerator, 35);
}

// A profile of more than one JPEG chunk (a 17-point 16-bit RGB table), made by LittleCMS.
QByteArray largeProfile()
{
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 2.1);
    cmsSetDeviceClass(p, cmsSigInputClass);
    cmsSetColorSpace(p, cmsSigRgbData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    // With 33 grid points per input channel the table takes 33 x 33 x 33 x 3 x 2 = 215622 bytes,
    // enough to need four JPEG chunks. The pipeline takes over the stage, so freeing the pipeline
    // frees both.
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 33, 3, 3, nullptr));
    cmsWriteTag(p, cmsSigAToB0Tag, lut);
    cmsPipelineFree(lut);
    cmsUInt32Number n = 0;
    // The first call, without a buffer, yields the size needed; the second fills an array of that
    // size.
    cmsSaveProfileToMem(p, nullptr, &n);
    QByteArray bytes(int(n), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &n);
    cmsCloseProfile(p);
    return bytes;
}

} // namespace

TEST(JpegIccChunks, JoinedInSequenceOrder)
{
    const QByteArray a = bytesOf('a', 1000), b = bytesOf('b', 800), c = bytesOf('c', 55);
    const QByteArray one = bytesOf('p', 3144);
    struct Case { std::string name; QByteArray jpeg; bool ok; QByteArray profile; };
    // Each row gives the file, whether a profile must be found and its expected bytes. The chunk
    // called one has 3144 bytes, so its segment declares 3160; the truncated row keeps 82 of those
    // data bytes. In the last row a length of 1 is impossible, since the field counts its own two
    // bytes.
    const Case cases[] = {
        {"one.jpg", kSoi + iccChunk(1, 1, one) + kEoi, true, one},
        {"order213.jpg", kSoi + iccChunk(2, 3, b) + iccChunk(1, 3, a) + iccChunk(3, 3, c) + kEoi, true, a + b + c},
        // Two chunks both numbered 1 of 2: the second takes the free slot 2.
        {"dup.jpg", kSoi + iccChunk(1, 2, a) + iccChunk(1, 2, b) + kEoi, true, a + b},
        {"missing.jpg", kSoi + iccChunk(1, 3, a) + iccChunk(2, 3, b) + kEoi, false, {}},
        {"scanfirst.jpg", kSoi + segment(0xFFDA, "xx") + iccChunk(1, 1, one) + kEoi, false, {}},
        {"other segments.jpg", kSoi + segment(0xFFE0, "JFIF\0junk") + iccChunk(1, 1, one) + segment(0xFFFE, "c") + kEoi, true, one},
        {"no soi.jpg", iccChunk(1, 1, one), false, {}},
        {"truncated.jpg", kSoi + iccChunk(1, 1, one).left(100), false, {}},
        {"seq0.jpg", kSoi + iccChunk(0, 1, one) + kEoi, false, {}},
        {"seq beyond.jpg", kSoi + iccChunk(2, 1, one) + kEoi, false, {}},
        {"no data.jpg", kSoi + iccChunk(1, 1, {}) + kEoi, false, {}},
        // A later chunk claims more chunks than the first sized: the table stays at two.
        {"count grows.jpg", kSoi + iccChunk(1, 2, a) + iccChunk(1, 200, b) + iccChunk(3, 200, c) + kEoi, true, a + b},
        {"length 1.jpg", kSoi + be16(0xFFE2) + be16(1) + kEoi, false, {}},
    };
    for (const Case& c : cases) {
        const Joined j = join(c.name, c.jpeg);
        EXPECT_EQ(j.ok, c.ok) << c.name;
        EXPECT_EQ(j.profile, c.profile) << c.name;
    }
}

TEST(JpegIccChunks, OutputsUntouchedWithoutProfile)
{
    const QString path = vxWriteFile(sandboxPath("none.jpg"), kSoi + kEoi);
    unsigned size = 77;
    // Any recognisable non-null pointer serves as a marker here. It points at a local variable, so
    // it must not be passed to delete[].
    char* bytes = reinterpret_cast<char*>(&size);
    EXPECT_FALSE(Image::loadICCProfileFromJPEG(path, &size, &bytes, nullptr, nullptr, nullptr));
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(bytes, reinterpret_cast<char*>(&size));
    EXPECT_FALSE(Image::loadICCProfileFromJPEG(sandboxPath("absent.jpg"), &size, &bytes, nullptr, nullptr, nullptr));
}

TEST(ExifReaders, TiffBufferBothByteOrders)
{
    for (bool big : {false, true}) {
        const QByteArray t = exifTiff(big);
        ExifInfo e;
        QString make, model;
        ASSERT_TRUE(Image::loadExifFromTiffBuffer(&e, reinterpret_cast<const unsigned char*>(t.constData()),
                                                  static_cast<unsigned long>(t.size()), &make, &model));
        expectSixFacts(e);
        EXPECT_EQ(make, "Cnn");  // four bytes in the entry itself
        EXPECT_EQ(model, "Canon EOS 5D");

        // The same through a JPEG's APP1 segment.
        const QByteArray jpeg = kSoi + segment(0xFFE1, QByteArray("Exif\0\0", 6) + t) + kEoi;
        const QString path = vxWriteFile(sandboxPath(big ? "mm.jpg" : "ii.jpg"), jpeg);
        ExifInfo je;
        QString jm, jmo;
        unsigned size = 0;
        char* bytes = nullptr;
        // The result tells whether a profile was found, so it is false for this JPEG, yet the EXIF
        // values and names must still be filled. Offsets inside the segment count from the byte
        // after the six-byte Exif header.
        EXPECT_FALSE(Image::loadICCProfileFromJPEG(path, &size, &bytes, &je, &jm, &jmo));
        expectSixFacts(je);
        EXPECT_EQ(jmo, "Canon EOS 5D");
    }
}

TEST(ExifReaders, RefusedAndPartialBuffers)
{
    const QByteArray good = exifTiff(false);
    const auto* g = reinterpret_cast<const unsigned char*>(good.constData());
    ExifInfo e;
    EXPECT_FALSE(Image::loadExifFromTiffBuffer(nullptr, g, good.size(), nullptr, nullptr));
    EXPECT_FALSE(Image::loadExifFromTiffBuffer(&e, nullptr, good.size(), nullptr, nullptr));
    // Seven bytes are one short of the TIFF header.
    EXPECT_FALSE(Image::loadExifFromTiffBuffer(&e, g, 7, nullptr, nullptr));
    QByteArray bad = good;
    bad[0] = 'X';
    EXPECT_FALSE(Image::loadExifFromTiffBuffer(&e, reinterpret_cast<const unsigned char*>(bad.constData()), bad.size(), nullptr, nullptr));
    bad = good;
    bad[2] = 43;
    EXPECT_FALSE(Image::loadExifFromTiffBuffer(&e, reinterpret_cast<const unsigned char*>(bad.constData()), bad.size(), nullptr, nullptr));

    // First directory beyond the end: true, nothing filled.
    bad = good;
    // This changes the low byte of the little-endian directory offset, from 8 to 240, past the
    // buffer's 182 bytes.
    bad[4] = char(0xf0);
    QString model;
    EXPECT_TRUE(Image::loadExifFromTiffBuffer(&e, reinterpret_cast<const unsigned char*>(bad.constData()), bad.size(), nullptr, &model));
    EXPECT_TRUE(model.isEmpty());
    EXPECT_FALSE(e.exposureTime.isValid());

    // Every truncation of the buffer reads only what lies inside it.
    for (int n = 8; n < good.size(); ++n) {
        ExifInfo t;
        QString mk, md;
        EXPECT_TRUE(Image::loadExifFromTiffBuffer(&t, g, static_cast<unsigned long>(n), &mk, &md));
    }

    // ExposureTime with a count of 2 is passed over.
    const QByteArray two = exifTiff(false, 2);
    ExifInfo t;
    Image::loadExifFromTiffBuffer(&t, reinterpret_cast<const unsigned char*>(two.constData()), two.size(), nullptr, nullptr);
    EXPECT_FALSE(t.exposureTime.isValid());
    EXPECT_EQ(t.fNumber.numerator, 56);

    // At offset 181 one byte is left, too few for the two-byte entry count. At 180 the last two
    // bytes are the zero upper half of the final denominator, read as an empty directory, which is
    // accepted.
    EXPECT_FALSE(Image::loadExifFromIfdBuffer(&t, g, good.size() - 1, good.size(), false));
    EXPECT_TRUE(Image::loadExifFromIfdBuffer(&t, g, good.size() - 2, good.size(), false));
}

TEST(ExifReaders, SmallReaders)
{
    const unsigned char text[] = {'N', 'I', 'K', 0xD6, 'N'};
    QString s;
    ASSERT_TRUE(Image::getStringFromTiffBuf(text, 4, &s));
    EXPECT_EQ(s, QString::fromLatin1("NIK\xD6"));  // the length is honoured without a NUL
    EXPECT_FALSE(Image::getStringFromTiffBuf(nullptr, 4, &s));

    // The same 16 bytes hold 1/250 and -8/1 in big-endian order, and serve both the buffer and the
    // file readers.
    const unsigned char pairs[] = {0, 0, 0, 1, 0, 0, 0, 250, 0xff, 0xff, 0xff, 0xf8, 0, 0, 0, 1};
    ExifInfo::Rational r[2];
    ASSERT_TRUE(Image::getSRationalFromTiffBuf(pairs, true, 2, r));
    EXPECT_EQ(r[0].denominator, 250);
    EXPECT_EQ(r[1].numerator, -8);
    EXPECT_FALSE(Image::getRationalFromTiffBuf(pairs, true, 1, nullptr));

    const QString path = vxWriteFile(sandboxPath("pairs.bin"), QByteArray(reinterpret_cast<const char*>(pairs), 16));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ExifInfo::Rational fr;
    // The pair at offset 8 ends exactly at the end of the file and must be read; at offset 12 just
    // four of the eight bytes remain. The unsigned reader also yields -8, as the numerator is held
    // as a signed number.
    EXPECT_TRUE(Image::getRationalFromTiffFile(&f, 8, true, 1, &fr));
    EXPECT_EQ(fr.numerator, -8);
    EXPECT_FALSE(Image::getRationalFromTiffFile(&f, 12, true, 1, &fr));
    EXPECT_FALSE(Image::getSRationalFromTiffFile(nullptr, 0, true, 1, &fr));
}

TEST(ExifReaders, TiffFileDirectory)
{
    const QByteArray t = exifTiff(true);
    const QString path = vxWriteFile(sandboxPath("exif.tif.bin"), t);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ExifInfo e;
    // Offset 64 leads straight to the EXIF directory, without going through the header or the
    // first directory.
    ASSERT_TRUE(Image::loadExifFromTiffFile(&e, &f, 64, true));
    expectSixFacts(e);
    EXPECT_FALSE(Image::loadExifFromTiffFile(&e, &f, static_cast<unsigned long>(t.size()), true));
    // Offset 158 holds the -8, whose first two bytes FF FF are taken as the entry count.
    EXPECT_FALSE(Image::loadExifFromTiffFile(&e, &f, 158, true));  // count 65535 runs past the end
    EXPECT_FALSE(Image::loadExifFromTiffFile(nullptr, &f, 64, true));

    // A directory of 6000 entries (more than 16 bits of bytes) is read whole.
    QByteArray big = be16(6000);
    for (int i = 0; i < 5999; ++i)
        big += QByteArray("\x00\x01\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00", 12);
    big += QByteArray("\x88\x27\x00\x03\x00\x00\x00\x01\x00\xC8\x00\x00", 12);  // ISO 200
    const QString bigPath = vxWriteFile(sandboxPath("bigdir.bin"), big);
    QFile bf(bigPath);
    ASSERT_TRUE(bf.open(QIODevice::ReadOnly));
    ExifInfo be;
    ASSERT_TRUE(Image::loadExifFromTiffFile(&be, &bf, 0, true));
    EXPECT_EQ(be.isoSpeed, 200);
}

TEST(ExifReaders, ExiftoolWrittenJpeg)
{
    if (!haveTool("exiftool"))
        GTEST_SKIP() << "exiftool not installed";
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::gray);
    const QByteArray profile = largeProfile();
    // A segment length of at most 65535, less 2 for itself and 14 for the chunk header, leaves
    // 65519 profile bytes per chunk.
    ASSERT_GT(profile.size(), 65519);  // more than one chunk
    const QString iccPath = vxWriteFile(sandboxPath("large.icc"), profile);
    for (const char* order : {"II", "MM"}) {
        const QString path = sandboxPath(std::string("exif_") + order + ".jpg");
        ASSERT_TRUE(img.save(path, "JPEG"));
        // The # suffix makes exiftool take the value without its print conversion, and <= reads
        // the tag's content from a file.
        ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", QString("-ExifByteOrder=") + order,
                                         "-ExposureTime#=1/250", "-FNumber#=56/10", "-ISO=100",
                                         "-Make=Canon", "-Model=Canon EOS 5D Mark III",
                                         "-ICC_Profile<=" + iccPath, path}));
        QByteArray reference;
        ASSERT_TRUE(runTool("exiftool", {"-b", "-ICC_Profile", path}, &reference));

        unsigned size = 0;
        char* bytes = nullptr;
        ExifInfo e;
        QString make, model;
        ASSERT_TRUE(Image::loadICCProfileFromJPEG(path, &size, &bytes, &e, &make, &model)) << order;
        // Takes over the new[] buffer so that it is released on each pass; bytes stays usable
        // until the end of the loop body.
        std::unique_ptr<char[]> owned(bytes);
        EXPECT_EQ(QByteArray(bytes, int(size)), reference);
        EXPECT_EQ(QByteArray(bytes, int(size)), profile);
        EXPECT_EQ(e.exposureTime.numerator, 1);
        EXPECT_EQ(e.exposureTime.denominator, 250);
        EXPECT_EQ(e.fNumber.numerator, 56);
        EXPECT_EQ(e.fNumber.denominator, 10);
        EXPECT_EQ(e.isoSpeed, 100);
        EXPECT_EQ(make, "Canon");
        // The reader returns the model with the maker's name still in front; the shortening to
        // "EOS 5D Mark III" is expected from loadImage.
        EXPECT_EQ(model, "Canon EOS 5D Mark III");
    }
}
