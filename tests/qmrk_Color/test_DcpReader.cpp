// The DNG camera profile reader on files written by DcpTestWriter: what it reads in both byte
// orders, what it refuses or skips, and the interpolation of the matrices by temperature.

#include "DcpProfile.h"
#include "DcpRendering.h"
#include "DcpTestWriter.h"
#include "ColorScience/qmrk_ColorimetryIF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using R = qmrk_DcpReader;

namespace {

const double kFM1[3][3] = {{0.7585, 0.1138, 0.0921}, {0.2797, 0.9104, -0.1901}, {0.0235, -0.2677, 1.0693}};
const double kFM2[3][3] = {{0.7000, 0.2000, 0.0643}, {0.3000, 0.8000, -0.1000}, {0.0100, -0.2000, 1.0000}};

void expectMatrix(const double a[3][3], const double b[3][3], double tol = 1e-12)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

// A complete profile: both matrices and forward matrices, illuminants A and D65, a name, private
// data, a 2 x 2 x 1 hue/saturation map with two tables, a tone curve, a look table, the
// three small LONG fields and a baseline exposure offset of -1.5.
DcpTestWriter completeProfile(bool big)
{
    DcpTestWriter w(big);
    w.addMatrix(R::eTag_ColorMatrix1, kDcpSampleColorMatrix);
    w.addMatrix(R::eTag_ColorMatrix2, kDcpSampleColorMatrix2);
    w.addShort(R::eTag_CalibrationIlluminant1, 17);
    w.addShort(R::eTag_CalibrationIlluminant2, 21);
    w.addText(R::eTag_ProfileName, "Camera X Standard");
    w.addData(R::eTag_DNGPrivateData, 1, 16, QByteArray("Quellmarke\0Exif\0", 16));
    w.addLongs(R::eTag_ProfileHueSatMapDims, {2, 2, 1});
    w.addFloats(R::eTag_ProfileHueSatMapData1, {0, 1, 1, 10, 1.1f, 1, -5, 0.9f, 1, 0, 1, 1.2f});
    w.addFloats(R::eTag_ProfileHueSatMapData2, {1, 1, 1, 2, 1, 1, 3, 1, 1, 4, 1, 1});
    w.addFloats(R::eTag_ProfileToneCurve, {0, 0, 0.25f, 0.4f, 1, 1});
    w.addMatrix(R::eTag_ForwardMatrix1, kFM1);
    w.addMatrix(R::eTag_ForwardMatrix2, kFM2);
    w.addLongs(R::eTag_ProfileLookTableDims, {1, 2, 1});
    w.addFloats(R::eTag_ProfileLookTableData, {0, 1, 1, 0, 1, 1});
    w.addLong(R::eTag_ProfileEmbedPolicy, 2);
    w.addLong(R::eTag_ProfileHueSatMapEncoding, 1);
    w.addLong(R::eTag_DefaultBlackRender, 1);
    w.addData(R::eTag_BaselineExposureOffset, 10, 1, w.u32(quint32(-15000)) + w.u32(10000));
    w.addText(50708, "Camera X"); // UniqueCameraModel: not used, skipped silently
    return w;
}

} // namespace

TEST(DcpReader, ReadsEveryTagInBothByteOrders)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        qmrk_DcpData d;
        const R::Report rep = R::read(completeProfile(big).bytes(), d);
        ASSERT_EQ(rep.result, R::eRead);
        EXPECT_EQ(rep.bigEndian, big);
        EXPECT_EQ(rep.entries, 19);
        EXPECT_EQ(rep.skipped, 0);
        expectMatrix(d.colorMatrix1, kDcpSampleColorMatrix);
        expectMatrix(d.colorMatrix2, kDcpSampleColorMatrix2);
        expectMatrix(d.forwardMatrix1, kFM1);
        expectMatrix(d.forwardMatrix2, kFM2);
        EXPECT_EQ(d.lightSource1, 17);
        EXPECT_EQ(d.lightSource2, 21);
        EXPECT_EQ(d.profileName, "Camera X Standard");
        EXPECT_EQ(d.privateData, QByteArray("Quellmarke\0Exif\0", 16));
        EXPECT_EQ(d.hueSatMapDims, (std::vector<int>{2, 2, 1}));
        ASSERT_EQ(d.hueSatMapData1.size(), 12u);
        EXPECT_DOUBLE_EQ(d.hueSatMapData1[3], 10.0);
        EXPECT_DOUBLE_EQ(d.hueSatMapData1[4], double(1.1f));
        ASSERT_EQ(d.hueSatMapData2.size(), 12u);
        EXPECT_DOUBLE_EQ(d.hueSatMapData2[9], 4.0);
        ASSERT_EQ(d.toneCurve.size(), 3);
        EXPECT_DOUBLE_EQ(d.toneCurve.x(1), 0.25);
        EXPECT_DOUBLE_EQ(d.toneCurve.y(1), double(0.4f));
        EXPECT_EQ(d.lookTableDims, (std::vector<int>{1, 2, 1}));
        EXPECT_EQ(d.lookTableData.size(), 6u);
        EXPECT_EQ(d.embedPolicy, 2);
        EXPECT_EQ(d.hueSatMapEncoding, 1);
        EXPECT_EQ(d.defaultBlackRender, 1);
        EXPECT_DOUBLE_EQ(d.baselineExposureOffset, -1.5);
    }
}

TEST(DcpReader, HeaderAndDirectoryChecks)
{
    const QByteArray good = completeProfile(false).bytes();
    // The good file and 14 zero bytes: a directory there has the entry count 0.
    const QByteArray padded = good + QByteArray(14, 0);
    auto withDir = [&](quint32 offset) {
        QByteArray b = padded;
        DcpTestWriter le;
        b.replace(4, 4, le.u32(offset));
        return b;
    };
    QByteArray mmrc = good; // "MM" with the little-endian magic: read big-endian it is 0x5243
    mmrc[0] = 'M';
    mmrc[1] = 'M';
    QByteArray tiff = good; // a plain TIFF header (magic 42)
    tiff[2] = 42;
    tiff[3] = 0;
    const struct
    {
        const char* name;
        QByteArray bytes;
        R::eResult result;
    } cases[] = {
        {"seven bytes", good.left(7), R::eTooShort},
        {"empty", QByteArray(), R::eTooShort},
        {"TIFF magic 42", tiff, R::eBadHeader},
        {"MM with the little-endian magic", mmrc, R::eBadHeader},
        {"lower-case iirc", QByteArray("iiRC") + good.mid(4), R::eBadHeader},
        {"directory 13 bytes before the end", withDir(quint32(padded.size() - 13)), R::eBadDirectory},
        {"directory 14 bytes before the end", withDir(quint32(padded.size() - 14)), R::eNoEntries},
        {"directory offset near 2^32", withDir(0xFFFFFFF8u), R::eBadDirectory},
        {"directory offset 2^32 - 1", withDir(0xFFFFFFFFu), R::eBadDirectory},
        {"no entries", DcpTestWriter().bytes() + QByteArray(12, 0), R::eNoEntries},
    };
    for (const auto& c : cases) {
        qmrk_DcpData d;
        EXPECT_EQ(R::read(c.bytes, d).result, c.result) << c.name;
        EXPECT_TRUE(d.toneCurve.isEmpty()) << c.name;
        EXPECT_EQ(d.lightSource1, 0) << c.name;
    }
}

TEST(DcpReader, EntryCountBeyondTheDataReadsOnlyWholeEntries)
{
    DcpTestWriter w;
    w.addShort(R::eTag_CalibrationIlluminant1, 21);
    w.addShort(R::eTag_CalibrationIlluminant2, 17);
    // The count claims 65535 entries; the file holds two and its value area.
    QByteArray b = w.bytes(0xFFFF);
    qmrk_DcpData d;
    const R::Report rep = R::read(b, d);
    EXPECT_EQ(rep.result, R::eRead);
    EXPECT_EQ(d.lightSource1, 21);
    EXPECT_EQ(d.lightSource2, 17);
    // The four closing zero bytes do not make a fifth of an entry.
    EXPECT_EQ(rep.entries, 2);
    // Cut in the middle of the second entry: only the first is read.
    qmrk_DcpData cut;
    EXPECT_EQ(R::read(w.bytes().left(8 + 2 + 12 + 11), cut).entries, 1);
    EXPECT_EQ(cut.lightSource1, 21);
    EXPECT_EQ(cut.lightSource2, 0);
}

TEST(DcpReader, EntriesThatFailTheirChecksAreSkipped)
{
    struct Case
    {
        const char* name;
        void (*add)(DcpTestWriter&);
        bool (*intact)(const qmrk_DcpData&);
    };
    const Case cases[] = {
        {"ColorMatrix1 as unsigned rational",
         [](DcpTestWriter& w) {
             QByteArray d;
             for (int i = 0; i < 9; ++i)
                 d += w.u32(1) + w.u32(1);
             w.addData(R::eTag_ColorMatrix1, 5, 9, d);
         },
         [](const qmrk_DcpData& d) { return d.colorMatrix1[0][0] == 0.0; }},
        {"ColorMatrix1 with 8 elements",
         [](DcpTestWriter& w) { w.addRaw(R::eTag_ColorMatrix1, 10, 8, 10); },
         [](const qmrk_DcpData& d) { return d.colorMatrix1[0][0] == 0.0; }},
        {"ColorMatrix1 with a zero denominator",
         [](DcpTestWriter& w) {
             const double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
             w.addMatrix(R::eTag_ColorMatrix1, m, 0);
         },
         [](const qmrk_DcpData& d) { return d.colorMatrix1[0][0] == 0.0 && std::isfinite(d.colorMatrix1[1][1]); }},
        {"ColorMatrix2 at an offset whose 72 bytes wrap round 2^32",
         [](DcpTestWriter& w) { w.addRaw(R::eTag_ColorMatrix2, 10, 9, 0xFFFFFFF0u); },
         [](const qmrk_DcpData& d) { return d.colorMatrix2[0][0] == 0.0; }},
        {"tone curve whose 4 x count wraps 32 bits to 4",
         [](DcpTestWriter& w) { w.addRaw(R::eTag_ProfileToneCurve, 11, 0x40000001u, 10); },
         [](const qmrk_DcpData& d) { return d.toneCurve.isEmpty(); }},
        {"tone curve with one number",
         [](DcpTestWriter& w) { w.addFloats(R::eTag_ProfileToneCurve, {0.5f}); },
         [](const qmrk_DcpData& d) { return d.toneCurve.isEmpty(); }},
        {"tone curve with a NaN",
         [](DcpTestWriter& w) {
             w.addFloats(R::eTag_ProfileToneCurve, {0, 0, std::numeric_limits<float>::quiet_NaN(), 1});
         },
         [](const qmrk_DcpData& d) { return d.toneCurve.isEmpty(); }},
        {"private data running past the end",
         [](DcpTestWriter& w) { w.addRaw(R::eTag_DNGPrivateData, 1, 1000, 10); },
         [](const qmrk_DcpData& d) { return d.privateData.isEmpty(); }},
        {"profile name of type LONG",
         [](DcpTestWriter& w) { w.addRaw(R::eTag_ProfileName, 4, 1, 5); },
         [](const qmrk_DcpData& d) { return d.profileName.isEmpty(); }},
        {"illuminant as LONG",
         [](DcpTestWriter& w) { w.addLong(R::eTag_CalibrationIlluminant1, 21); },
         [](const qmrk_DcpData& d) { return d.lightSource1 == 0; }},
        {"hue/sat dims of count 2",
         [](DcpTestWriter& w) { w.addLongs(R::eTag_ProfileHueSatMapDims, {2, 2}); },
         [](const qmrk_DcpData& d) { return d.hueSatMapDims.empty(); }},
        {"hue/sat dims beyond the int range",
         [](DcpTestWriter& w) { w.addLongs(R::eTag_ProfileHueSatMapDims, {0x80000000u, 2, 1}); },
         [](const qmrk_DcpData& d) { return d.hueSatMapDims.empty(); }},
        {"hue/sat data of the wrong count",
         [](DcpTestWriter& w) {
             w.addLongs(R::eTag_ProfileHueSatMapDims, {2, 2, 1});
             w.addFloats(R::eTag_ProfileHueSatMapData1, std::vector<float>(9, 1.0f));
         },
         [](const qmrk_DcpData& d) { return d.hueSatMapData1.empty() && d.hueSatMapDims.size() == 3; }},
        {"hue/sat data whose dimensions multiply past 2^64",
         [](DcpTestWriter& w) {
             w.addLongs(R::eTag_ProfileHueSatMapDims, {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu});
             w.addRaw(R::eTag_ProfileHueSatMapData1, 11, 3, 10);
         },
         [](const qmrk_DcpData& d) { return d.hueSatMapData1.empty(); }},
        {"hue/sat data without dimensions",
         [](DcpTestWriter& w) { w.addFloats(R::eTag_ProfileHueSatMapData2, std::vector<float>(12, 1.0f)); },
         [](const qmrk_DcpData& d) { return d.hueSatMapData2.empty(); }},
        {"look-table data of the wrong count",
         [](DcpTestWriter& w) {
             w.addLongs(R::eTag_ProfileLookTableDims, {1, 2, 1});
             w.addFloats(R::eTag_ProfileLookTableData, std::vector<float>(5, 1.0f));
         },
         [](const qmrk_DcpData& d) { return d.lookTableData.empty() && d.lookTableDims.size() == 3; }},
        {"baseline exposure offset with a zero denominator",
         [](DcpTestWriter& w) { w.addData(R::eTag_BaselineExposureOffset, 10, 1, w.u32(10000) + w.u32(0)); },
         [](const qmrk_DcpData& d) { return d.baselineExposureOffset == 0.0; }},
        {"baseline exposure offset as two rationals",
         [](DcpTestWriter& w) { w.addData(R::eTag_BaselineExposureOffset, 10, 2, QByteArray(16, '\1')); },
         [](const qmrk_DcpData& d) { return d.baselineExposureOffset == 0.0; }},
        {"baseline exposure offset as FLOAT",
         [](DcpTestWriter& w) { w.addFloats(R::eTag_BaselineExposureOffset, {1.0f}); },
         [](const qmrk_DcpData& d) { return d.baselineExposureOffset == 0.0; }},
        {"baseline exposure offset past the end",
         [](DcpTestWriter& w) { w.addRaw(R::eTag_BaselineExposureOffset, 10, 1, 0xFFFFFFFCu); },
         [](const qmrk_DcpData& d) { return d.baselineExposureOffset == 0.0; }},
        {"embed policy as SHORT",
         [](DcpTestWriter& w) { w.addShort(R::eTag_ProfileEmbedPolicy, 2); },
         [](const qmrk_DcpData& d) { return d.embedPolicy == 0; }},
    };
    for (const Case& c : cases) {
        DcpTestWriter w;
        w.addShort(R::eTag_CalibrationIlluminant2, 23); // a good entry beside the bad one
        c.add(w);
        qmrk_DcpData d;
        const R::Report rep = R::read(w.bytes(), d);
        EXPECT_EQ(rep.result, R::eRead) << c.name;
        EXPECT_EQ(rep.skipped, 1) << c.name;
        EXPECT_EQ(d.lightSource2, 23) << c.name;
        EXPECT_TRUE(c.intact(d)) << c.name;
    }
}

TEST(DcpReader, RepeatedTagsReadOnceAndDimsClear)
{
    DcpTestWriter w;
    w.addFloats(R::eTag_ProfileHueSatMapData1, {0, 1, 1, 0, 1, 1}); // before any dims: skipped
    w.addLongs(R::eTag_ProfileHueSatMapDims, {1, 2, 1});            // and dims after data empty it
    w.addFloats(R::eTag_ProfileHueSatMapData2, {0, 1, 1, 0, 1, 1});
    w.addLongs(R::eTag_ProfileHueSatMapDims, {1, 1, 1});             // repeated: passed over
    w.addFloats(R::eTag_ProfileToneCurve, {0, 0, 0.5f, 0.6f, 0.9f}); // count 5: two points
    w.addFloats(R::eTag_ProfileToneCurve, {0.5f, 0.7f, 1, 1});       // repeated: passed over
    w.addLong(R::eTag_ProfileEmbedPolicy, 7);
    w.addLong(R::eTag_DefaultBlackRender, 2);
    w.addLong(R::eTag_ProfileHueSatMapEncoding, 1);
    w.addShort(R::eTag_CalibrationIlluminant1, 17);
    w.addShort(R::eTag_CalibrationIlluminant1, 21);
    w.addData(R::eTag_ProfileName, 1, 8, QByteArray("Abc\0Def\0", 8));
    qmrk_DcpData d;
    const R::Report rep = R::read(w.bytes(), d);
    EXPECT_EQ(rep.skipped, 1);
    EXPECT_EQ(rep.repeated, 3);
    EXPECT_EQ(d.hueSatMapDims, (std::vector<int>{1, 2, 1}));
    EXPECT_TRUE(d.hueSatMapData1.empty());
    EXPECT_EQ(d.hueSatMapData2.size(), 6u);
    ASSERT_EQ(d.toneCurve.size(), 2);
    EXPECT_DOUBLE_EQ(d.toneCurve.y(1), double(0.6f));
    EXPECT_EQ(d.embedPolicy, 0);
    EXPECT_EQ(d.defaultBlackRender, 0);
    EXPECT_EQ(d.hueSatMapEncoding, 1);
    EXPECT_EQ(d.lightSource1, 17);
    EXPECT_EQ(d.profileName, "Abc"); // ends before the first NUL
}

TEST(DcpReader, WeightOfTheFirstMatrix)
{
    qmrk_DcpData d;
    d.lightSource1 = 17; // standard light A, 2850 K as raw converters take it
    d.lightSource2 = 21; // D65, 6500 K
    // (1/4000 - 1/6500) / (1/2850 - 1/6500) = 0.4880...
    EXPECT_NEAR(d.weightFromTemperature(4000), (1.0 / 4000 - 1.0 / 6500) / (1.0 / 2850 - 1.0 / 6500), 1e-12);
    EXPECT_NEAR(d.weightFromTemperature(4000), 0.488, 5e-4);
    EXPECT_EQ(d.weightFromTemperature(2850), 1.0);
    EXPECT_EQ(d.weightFromTemperature(2000), 1.0);
    EXPECT_EQ(d.weightFromTemperature(10000), 0.0);
    EXPECT_EQ(d.weightFromTemperature(0), 0.0);
    EXPECT_EQ(d.weightFromTemperature(std::nan("")), 0.0);
    // Swapped illuminants swap the weight; equal or unknown ones use the second matrix alone.
    std::swap(d.lightSource1, d.lightSource2);
    EXPECT_NEAR(d.weightFromTemperature(4000), 1.0 - 0.4880, 1e-4);
    d.lightSource2 = 21;
    EXPECT_EQ(d.weightFromTemperature(4000), 0.0);
    d.lightSource1 = 255; // "other light source" has no temperature
    EXPECT_EQ(d.weightFromTemperature(4000), 0.0);
    // ISO studio tungsten (3200 K) and D65: (1/4000 - 1/6500) / (1/3200 - 1/6500) = 0.6092...
    d.lightSource1 = 24;
    EXPECT_NEAR(d.weightFromTemperature(4000), (1.0 / 4000 - 1.0 / 6500) / (1.0 / 3200 - 1.0 / 6500), 1e-12);
}

TEST(DcpReader, MatrixInterpolation)
{
    qmrk_DcpData d;
    double m[3][3];
    EXPECT_FALSE(d.colorMatrix(5000, m));
    const double grey[3] = {1, 1, 1};
    EXPECT_FALSE(d.cameraToPcs(grey, m));
    qmrk_ColorimetryIF::copy(kDcpSampleColorMatrix2, d.colorMatrix2);
    ASSERT_TRUE(d.colorMatrix(5000, m));
    expectMatrix(m, kDcpSampleColorMatrix2);
    qmrk_ColorimetryIF::copy(kDcpSampleColorMatrix, d.colorMatrix1);
    d.lightSource1 = 17;
    d.lightSource2 = 21;
    ASSERT_TRUE(d.colorMatrix(4000, m));
    const double w = d.weightFromTemperature(4000);
    EXPECT_NEAR(m[1][1], w * kDcpSampleColorMatrix[1][1] + (1 - w) * kDcpSampleColorMatrix2[1][1], 1e-12);

    // Between the lights a converter blends the colour matrices (not their inverses) at the
    // temperature of the white it finds for the neutral, and adapts from that white to D50: the
    // neutral of a 4000 K light lands on the D50 white at Y = 1.
    double neutral[3], white[3], kelvin = 0.0, xyz[3], byMatrix[3][3];
    ASSERT_TRUE(d.neutralAt(4000, neutral));
    ASSERT_TRUE(d.whiteOfNeutral(neutral, white, &kelvin));
    EXPECT_NEAR(kelvin, 4000.0, 5.0);
    ASSERT_TRUE(d.cameraToPcs(neutral, m));
    ASSERT_TRUE(d.colorMatrix(kelvin, byMatrix));
    double expected[3][3];
    ASSERT_TRUE(qmrk_DcpRendering::cameraToPcsByColorMatrix(byMatrix, white, expected));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i / 3][i % 3], expected[i / 3][i % 3], 1e-9) << i;
    qmrk_ColorimetryIF::mult(m, neutral, xyz);
    EXPECT_NEAR(xyz[0], 0.96422, 1e-6);
    EXPECT_NEAR(xyz[1], 1.0, 1e-6);
    EXPECT_NEAR(xyz[2], 0.82521, 1e-6);

    // Light sources without a temperature: the second matrix alone, for the D50 white.
    d.lightSource1 = d.lightSource2 = 255;
    ASSERT_TRUE(d.neutralAt(4000, neutral));
    double d50Neutral[3];
    const double d50[3] = {0.96422, 1.0, 0.82521};
    qmrk_ColorimetryIF::mult(kDcpSampleColorMatrix2, d50, d50Neutral);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(neutral[k], d50Neutral[k] / qmrk_ColorimetryIF::maxV(d50Neutral), 1e-9) << k;
    ASSERT_TRUE(d.cameraToPcs(neutral, m));
    qmrk_ColorimetryIF::mult(m, neutral, xyz);
    EXPECT_NEAR(xyz[0] / xyz[1], 0.96422, 1e-6);
    EXPECT_NEAR(xyz[2] / xyz[1], 0.82521, 1e-6);
    d.lightSource1 = 17;
    d.lightSource2 = 21;

    // By forward matrix: the white-balanced camera values through the matrix normalised so that
    // values of one land on D50; the neutral itself lands there.
    qmrk_ColorimetryIF::copy(kFM1, d.forwardMatrix1);
    ASSERT_TRUE(d.neutralAt(4000, neutral));
    ASSERT_TRUE(d.cameraToPcs(neutral, m));
    qmrk_ColorimetryIF::mult(m, neutral, xyz);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(xyz[k], d50[k], 1e-6) << k;

    const double black[3] = {0, 0, 0};
    EXPECT_FALSE(d.cameraToPcs(black, m));
}

// TIFF keeps data of four bytes or less in the entry itself: a short profile name written that
// way by a raw converter reads as its text, in both byte orders, and not as bytes at an offset.
TEST(DcpReader, ShortDataSitInTheEntryItself)
{
    for (bool big : {false, true}) {
        DcpTestWriter w(big);
        w.addMatrix(R::eTag_ColorMatrix1, kDcpSampleColorMatrix);
        w.addShort(R::eTag_CalibrationIlluminant1, 21);
        w.addData(R::eTag_ProfileName, 2, 4, QByteArray("Std\0", 4));
        const QByteArray bytes = w.bytes();
        // The name's four bytes stand in its entry (the second of three, after the 8-byte
        // header and the 2-byte count), not somewhere after the directory.
        ASSERT_EQ(bytes.mid(8 + 2 + 12 + 12 + 8, 4), QByteArray("Std\0", 4));
        qmrk_DcpData d;
        ASSERT_EQ(R::read(bytes, d).skipped, 0) << big;
        EXPECT_EQ(d.profileName, "Std") << big;
    }
}

// The rendering of a raw converter: the camera's neutral under a calibration light is placed on
// that light's white, the colour-matrix road brings it to the D50 white at Y = 1 whatever the
// matrix's scale, and the forward-matrix road, normalised so that camera values of one land on
// D50, does the same after the white balance. Light A's white (x 0.44757, y 0.40745) and D65's.
TEST(DcpReader, ARawConvertersRendering)
{
    qmrk_DcpData d;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            d.colorMatrix1[i][j] = 3.0 * kDcpSampleColorMatrix[i][j];
            d.colorMatrix2[i][j] = kDcpSampleColorMatrix2[i][j];
        }
    d.lightSource1 = 17;
    d.lightSource2 = 21;
    const struct
    {
        double kelvin, x, y;
    } lights[] = {{2850, 0.44757, 0.40745}, {6500, 0.31271, 0.32902}};
    for (const auto& l : lights) {
        double neutral[3], white[3], kelvin = 0.0, m[3][3], xyz[3];
        ASSERT_TRUE(d.neutralAt(l.kelvin, neutral)) << l.kelvin;
        EXPECT_NEAR(qmrk_ColorimetryIF::maxV(neutral), 1.0, 1e-12);
        ASSERT_TRUE(d.whiteOfNeutral(neutral, white, &kelvin));
        const double sum = white[0] + white[1] + white[2];
        EXPECT_NEAR(white[0] / sum, l.x, 1e-5) << l.kelvin;
        EXPECT_NEAR(white[1] / sum, l.y, 1e-5) << l.kelvin;
        ASSERT_TRUE(d.cameraToPcs(neutral, m));
        qmrk_ColorimetryIF::mult(m, neutral, xyz);
        EXPECT_NEAR(xyz[0], 0.96422, 1e-6) << l.kelvin;
        EXPECT_NEAR(xyz[1], 1.0, 1e-6) << l.kelvin;
        EXPECT_NEAR(xyz[2], 0.82521, 1e-6) << l.kelvin;
    }
    // A profile of one matrix renders for its own light, whatever temperature is asked.
    qmrk_DcpData single = d;
    qmrk_ColorimetryIF::setNull(single.colorMatrix2);
    single.lightSource2 = 0;
    double n1[3], n2[3];
    ASSERT_TRUE(single.neutralAt(6500, n1));
    ASSERT_TRUE(single.neutralAt(0, n2));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(n1[k], n2[k]);
    double w[3];
    ASSERT_TRUE(single.whiteOfNeutral(n1, w));
    EXPECT_NEAR(w[0] / (w[0] + w[1] + w[2]), 0.44757, 1e-5);

    // By forward matrix: the neutral lands on D50 after the normalisation.
    qmrk_ColorimetryIF::copy(kFM1, d.forwardMatrix1);
    qmrk_ColorimetryIF::copy(kFM1, d.forwardMatrix2);
    double neutral[3], m[3][3], xyz[3];
    ASSERT_TRUE(d.neutralAt(2850, neutral));
    ASSERT_TRUE(d.cameraToPcs(neutral, m));
    qmrk_ColorimetryIF::mult(m, neutral, xyz);
    EXPECT_NEAR(xyz[0], 0.96422, 1e-6);
    EXPECT_NEAR(xyz[1], 1.0, 1e-6);
    EXPECT_NEAR(xyz[2], 0.82521, 1e-6);
    // Nothing to render without a colour matrix, or for a black neutral.
    const double black[3] = {0, 0, 0};
    EXPECT_FALSE(d.cameraToPcs(black, m));
    EXPECT_FALSE(qmrk_DcpData().neutralAt(5000, neutral));
}
