// The gamut toolkit of the polynomial model on a linear model with LittleCMS's sRGB primaries:
// the hull against the boundary LittleCMS gives, the hull text, the gamut tables and records.

#include "PolyGamut.h"

#include "ColorScience/IccSignature.h"
#include "PolyTestSupport.h"
#include "ProfileDataRecords.h"
#include "patchdata/CollectData.h"
#include "patchdata/PatchDataCodes.h"
#include "platform/PrivateTempFolder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <vector>

namespace {

// Linear sRGB (D50-adapted colorants by LittleCMS) and LittleCMS transforms around it.
struct LinearSRGB
{
    cmsHPROFILE profile = nullptr;
    cmsHTRANSFORM fromXYZ = nullptr;
    // Each colorant fills one column, so m[c], m[3 + c] and m[6 + c] are X, Y and Z of channel c.
    // SrgbModel feeds the same nine numbers to the polynomial model, so the model and the
    // LittleCMS boundary describe one colour space.
    double m[9];  // XYZ = m * rgb, row by row

    LinearSRGB()
    {
        cmsCIExyY d65;
        cmsWhitePointFromTemp(&d65, 6504);
        const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
        // One curve object serves all three channels. The profile keeps its own copy, so the curve
        // is freed once, right after the profile is built.
        cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
        cmsToneCurve* curves[3] = {linear, linear, linear};
        profile = cmsCreateRGBProfile(&d65, &primaries, curves);
        cmsFreeToneCurve(linear);
        const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
        for (int c = 0; c < 3; ++c) {
            // The pointer belongs to the profile and must not be freed; the numbers are copied
            // into m.
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
            m[c] = xyz->X;
            m[3 + c] = xyz->Y;
            m[6 + c] = xyz->Z;
        }
        cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
        // The flags keep LittleCMS from replacing the pipeline by an optimised approximation,
        // which would move the boundary the hull is measured against. The XYZ profile can be
        // closed afterwards because the finished transform no longer needs it.
        fromXYZ = cmsCreateTransform(xyzProfile, TYPE_XYZ_DBL, profile, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                     cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        cmsCloseProfile(xyzProfile);
    }
    ~LinearSRGB()
    {
        cmsDeleteTransform(fromXYZ);
        cmsCloseProfile(profile);
    }
    // Whether the colour lies inside the gamut, by LittleCMS (strictly inside the unit cube).
    bool inside(double L, double C, double h) const
    {
        const cmsCIELab lab = {L, C * std::cos(h * M_PI / 180), C * std::sin(h * M_PI / 180)};
        cmsCIEXYZ xyz;
        cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
        double rgb[3];
        cmsDoTransform(fromXYZ, &xyz, rgb, 1);
        // A value lying on 0 or 1 counts as outside. This catches a result clipped to a face of
        // the cube as well as one that runs past it.
        for (double v : rgb)
            if (v <= 1e-9 || v >= 1.0 - 1e-9) return false;
        return true;
    }
    // The chroma where the colour leaves the gamut, bisected.
    double boundary(double L, double h) const
    {
        // Forty halvings of 128 leave an interval of about 1e-10. The search expects the grey at
        // chroma 0 to be inside and one crossing along the hue ray; if no tried chroma is inside,
        // lo never moves and the result is 0.
        double lo = 0, hi = 128;
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            (inside(L, mid, h) ? lo : hi) = mid;
        }
        return lo;
    }
};

const LinearSRGB& srgb()
{
    // Built at the first call and kept to the end of the program, so all tests share one profile
    // and one transform.
    static const LinearSRGB s;
    return s;
}

// An order-1 model of linear sRGB with its inverse.
struct SrgbModel
{
    // Declared before poly so that it is initialised before poly's constructor receives its
    // address. Placed after poly, its own initialiser would overwrite whatever that constructor
    // stored.
    short status = 0;
    PolyData poly{1, &status};
    float gamma[8] = {1, 1, 1, 1, 1, 1, 1, 1};

    SrgbModel()
    {
        const std::vector<double> m(srgb().m, srgb().m + 9);
        MatrixPtr forward = makeMatrix(3, 3, m);
        poly.mSetTransform(forward.get(), gamma);
        // The inverse is made in place: the size is set to 3 x 3, the forward matrix is copied in,
        // and mGetInverseMatrix then overwrites it with its inverse. The hull and the gamut tables
        // refuse to work when this matrix has no rows.
        poly.inverse->rows = poly.inverse->cols = 3;
        CopyMatrix(forward.get(), poly.inverse);
        // EXPECT is used because a fatal ASSERT returns from the function, which GoogleTest does
        // not allow in a constructor.
        EXPECT_EQ(poly.mGetInverseMatrix(poly.inverse), 0);
    }
};

struct ClutBytes
{
    std::vector<uint8_t> bytes;
    CLUT clut{};
    // The missing bytes lower the declared size while the buffer stays complete. With g = 5 and
    // "mft2" there are 5 * 5 * 5 * 3 * 2 = 750 bytes, and missing = 1 declares 749. The filler
    // 0xEE shows later whether anything was written.
    ClutBytes(int g, const char* type, long missing = 0)
    {
        const int size = std::string(type) == "mft1" ? 1 : 2;
        bytes.assign(size_t(g * g * g * 3 * size), 0xEE);
        // iccSignature takes an array of five chars, four letters and the closing zero, so the
        // plain pointer is viewed as such an array. The type passed in must therefore be a literal
        // of exactly four letters.
        clut.type = iccSignature(*reinterpret_cast<const char(*)[5]>(type));
        clut.grid_points = int16_t(g);
        clut.grid = bytes.data();
        clut.grid_bytes = uint32_t(long(bytes.size()) - missing);
    }
};

} // namespace

TEST(PolyGamut, HullFollowsTheBoundaryOfLittleCms)
{
    SrgbModel model;
    ASSERT_EQ(model.poly.mCreateHull(false), 0);
    const GamutMAP& hull = model.poly.hull;
    ASSERT_EQ(hull.nLightness, 101);
    ASSERT_EQ(hull.nHue, 360);
    for (int L : {20, 35, 50, 65, 80})
        for (int h = 0; h < 360; h += 30) {
            // The tested lightness and hue values are whole numbers, so they fall on hull nodes
            // and no rounding enters the comparison. L 20 and hue 30 give cell 20 * 360 + 30 =
            // 7230, which is then scaled by the floats per cell.
            const float* cell = hull.cells + getHullIndex(float(L), 360, float(h)) * GamutMAP::cGamutCellFloats;
            EXPECT_EQ(cell[0], L);
            EXPECT_EQ(cell[1], h);
            const double edge = srgb().boundary(L, h);
            EXPECT_NEAR(cell[2], edge, 0.25) << L << " " << h;
        }

    // Creating the hull also writes this text file into the private folder, so it can be read here
    // without a further call.
    QFile text(vx_platform::privateTempFolder() + "/ScannerHull.txt");
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray content = text.readAll();
    EXPECT_TRUE(content.startsWith("Gamut Map\n\nLightness\tHue\tChroma\n\n\nHue:  0.00\t\t"));
    EXPECT_EQ(content.count("Hue:"), 360);  // one line per hue
    // A comma would mean that the numbers were written with a decimal comma from the process
    // locale.
    EXPECT_FALSE(content.contains(','));

    float direction = 0, end = 0;
    EXPECT_TRUE(model.poly.mGetHullSearchDir(&direction, 0.0f, 60.0f, &end));
    // Either sign is accepted, but the step must be one. The preset 0 would fail if the call left
    // direction untouched.
    EXPECT_EQ(std::abs(direction), 1.0f);
}

TEST(PolyGamut, HullIndexStaysInTheHull)
{
    const long cells = 101 * 360;
    // The inputs lie past both ends of the lightness range and beyond a full turn in both
    // directions. NaN is among them because no range comparison holds for it, so it can slip
    // through a plain clamp.
    for (const auto& [L, h] : std::vector<std::pair<float, float>>{
             {100.5f, 359.5f}, {-3.0f, -0.2f}, {50.0f, 720.4f}, {NAN, NAN}, {0.0f, -359.9f}}) {
        const long i = getHullIndex(L, 360, h);
        EXPECT_GE(i, 0) << L << " " << h;
        EXPECT_LT(i, cells) << L << " " << h;
    }
    // Lightness 100.5 is held at 100, and hue 359.5 rounds to 360, which wraps to 0. The index is
    // 36000, the first cell of the last lightness row.
    EXPECT_EQ(getHullIndex(100.5f, 360, 359.5f), 100 * 360);
    EXPECT_EQ(getHullIndex(10.4f, 360, 20.6f), 10 * 360 + 21);

    struct Case
    {
        long step;
        float value, limit;
        bool more, answer, reached;
    };
    // The sign of step decides on which side the limit lies, and a value equal to the limit
    // already counts as reached. The last case has more = false: the search stops although the
    // limit is still ahead, so reached must be false too.
    for (const Case& c : std::vector<Case>{{1, 5, 10, true, true, false},
                                           {1, 10, 10, true, false, true},
                                           {-1, 10, 5, true, true, false},
                                           {-1, 5, 5, true, false, true},
                                           {1, 5, 10, false, false, false}}) {
        // reached starts as true, so the cases that expect false prove that the function writes
        // it.
        bool more = c.more, reached = true;
        EXPECT_EQ(myKeepLooking(&more, c.step, c.value, c.limit, &reached), c.answer);
        EXPECT_EQ(reached, c.reached);
    }
}

TEST(PolyGamut, GamutTablesOfBothTypes)
{
    SrgbModel model;
    ClutBytes bytes(5, "mft1"), words(5, "mft2");
    ASSERT_EQ(model.poly.mComputeGamutMap(&bytes.clut, kPDSigRGB), 0);
    ASSERT_EQ(model.poly.mComputeGamutMap(&words.clut, kPDSigRGB), 0);
    const auto* w = reinterpret_cast<const uint16_t*>(words.bytes.data());
    // 65535 / 255 = 257, so dividing by 257 brings the 16-bit value to the 8-bit scale. The two
    // tables may differ by one 8-bit step through rounding.
    for (size_t i = 0; i < bytes.bytes.size(); ++i) EXPECT_NEAR(bytes.bytes[i], w[i] / 257.0, 1.0) << i;
    // (L* 50, a* 0, b* 0) is grey: Y of L* 50 on every channel of the linear model.
    const size_t grey = size_t(((2 * 5 + 2) * 5 + 2) * 3);
    // The middle node of five is index 2 on every axis, so the point starts at value 62 * 3 = 186.
    // The expected number is ((50 + 16) / 116)^3 = 0.18419.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[grey + k] / 65535.0, 0.18419, 2e-3);
    // Refusals leave the table as it was.
    ClutBytes shortTable(5, "mft2", 1);
    EXPECT_EQ(model.poly.mComputeGamutMap(&shortTable.clut, kPDSigRGB), kPolySizeErr);
    EXPECT_EQ(model.poly.mComputeGamutMap(&words.clut, kPDSigCMYK), kPolyUnsupportedSpaceErr);
    for (uint8_t b : shortTable.bytes) ASSERT_EQ(b, 0xEE);
    SrgbModel noInverse;
    // Zero rows mark the inverse as absent. The table passed next was filled without error above,
    // so the absent inverse is the one reason left for the refusal.
    noInverse.poly.inverse->rows = 0;
    EXPECT_EQ(noInverse.poly.mComputeGamutMap(&words.clut, kPDSigRGB), kPolyFileErr);
    EXPECT_EQ(noInverse.poly.mCreateHull(false), kPolyFileErr);

    // A given map needs two steps of lightness and of hue.
    std::vector<float> cells(size_t(3 * 5 * GamutMAP::cGamutCellFloats));
    GamutMAP map{3, 5, cells.data()};
    ASSERT_EQ(model.poly.mComputeGamutMap(&map, kPDSigRGB), 0);
    // Three lightness steps stand for L* 0, 50 and 100. Skipping the five hue cells of the first
    // row leads to L* 50 at hue 0, and slot 2 holds the chroma. This map stores the boundary
    // rounded up to a whole number, unlike the hull, which is compared within 0.25.
    EXPECT_EQ(cells[size_t(GamutMAP::cGamutCellFloats * 5 + 2)], std::ceil(srgb().boundary(50, 0)));
    GamutMAP flat{1, 5, cells.data()}, empty{3, 5, nullptr};
    EXPECT_EQ(model.poly.mComputeGamutMap(&flat, kPDSigRGB), kPolyEmptyErr);
    EXPECT_EQ(model.poly.mComputeGamutMap(&empty, kPDSigRGB), kPolyEmptyErr);
}

TEST(PolyGamut, CorrectionRecords)
{
    SrgbModel model;
    ColorCorrStruct corr;
    ASSERT_EQ(model.poly.mComputeGamutMapping(kPDSigRGB, &corr), 0);
    EXPECT_EQ(corr.hueCount, 6);
    EXPECT_EQ(corr.entries[0].f2, 30.0f);
    EXPECT_EQ(corr.entries[0].f12, 2.0f);
    EXPECT_GT(corr.entries[0].f4, 0.0f);
    EXPECT_LE(corr.entries[0].f4, 1.0f);

    // One node per patch; a grey patch (model chroma 0) keeps ratio 1.
    CollectData patches;
    patches.colorSpace = kPDSigRGB;
    patches.colorSpace2 = kPDSigLab;
    patches.channels = 3;
    ASSERT_EQ(patches.mAllocate(2), 0);
    // Device values run from 0 to 255. The patch called grey is in fact black, where the model's
    // chroma is 0 and a ratio of chromas would have no divisor.
    const float grey[3] = {0, 0, 0}, red[3] = {255, 0, 0};
    std::copy(grey, grey + 3, patches.colors[0].device);
    std::copy(red, red + 3, patches.colors[1].device);
    patches.colors[0].lab = {0, 0, 0};
    patches.colors[1].lab = {54, 80, 70};
    ASSERT_EQ(model.poly.mComputeGamutMapping(kPDSigRGB, &patches, &corr), 0);
    EXPECT_EQ(corr.hueCount, 2);
    EXPECT_EQ(corr.entries[0].f4, 1.0f);
    EXPECT_GT(corr.entries[1].f13, 50.0f);
    // Every patch needs a node of its own, and 21 patches are more than the record takes, so the
    // call refuses them.
    ASSERT_EQ(patches.mAllocate(21), 0);
    EXPECT_EQ(model.poly.mComputeGamutMapping(kPDSigRGB, &patches, &corr), kPolySizeErr);
}

TEST(PolyGamut, HullLimitedTableAndSyntheticPatches)
{
    SrgbModel model;
    ClutBytes table(5, "mft2");
    CollectData device, reference, source;
    EXPECT_EQ(model.poly.myComputeCLUT(&device, &table.clut, model.gamma, kPDSigRGB), kPolyFileErr);  // no hull
    // The functions take the address of a pointer. The test later looks at device and reference
    // themselves, so the results must arrive in these objects and not in replacements.
    CollectData* d = &device;
    CollectData* r = &reference;
    CollectData* s = &source;
    EXPECT_EQ(model.poly.mAddPoints(&d, &r, model.gamma, kPDSigRGB), kPolyNoAltModelErr);
    EXPECT_EQ(model.poly.mAddSpecificPoints(&d, &s, &r, model.gamma, kPDSigRGB), kPolyNoAltModelErr);

    const std::vector<double> m(srgb().m, srgb().m + 9);
    MatrixPtr alt = makeMatrix(3, 3, m);
    FLOAT_LUT luts[3] = {};
    // The order matters: the added points need the alternative model, and the limited table needs
    // the hull. Both refusals are checked above, before either exists. The alternative is the same
    // linear matrix, so the expected values stay simple.
    model.poly.mAddAlt(alt.get(), model.gamma, nullptr, luts, nullptr);
    ASSERT_EQ(model.poly.mCreateHull(false), 0);
    ASSERT_EQ(model.poly.myComputeCLUT(&device, &table.clut, model.gamma, kPDSigRGB), 0);
    const auto* w = reinterpret_cast<const uint16_t*>(table.bytes.data());
    EXPECT_NEAR(w[0], 0, 1);  // black
    // The table holds 375 values, so 372 is the L* of the last grid point, which is white. In the
    // 16-bit Lab encoding of "mft2", L* 100 is 65280 and not 65535.
    const size_t white = table.bytes.size() / 2 - 3;
    EXPECT_NEAR(w[white] * 100.0 / 65280.0, 100.0, 0.1);

    device.colorSpace = source.colorSpace = kPDSigRGB;
    reference.colorSpace = kPDSigLab;
    ASSERT_EQ(source.mAllocate(2), 0);
    const float white255[3] = {255, 255, 255};
    // Patch 0 is left as mAllocate made it and serves as black; the last expectation, L* 0, relies
    // on its device values being zero.
    std::copy(white255, white255 + 3, source.colors[1].device);
    ASSERT_EQ(model.poly.mAddSpecificPoints(&d, &s, &r, model.gamma, kPDSigRGB), 0);
    ASSERT_EQ(device.count, 2);
    ASSERT_EQ(reference.count, 2);
    EXPECT_EQ(device.colors[1].device[0], 255.0f);
    EXPECT_NEAR(reference.colors[1].lab.L, 100.0, 0.05);
    EXPECT_NEAR(reference.colors[0].lab.L, 0.0, 0.05);
}
