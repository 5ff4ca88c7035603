// The polynomial regression model: term counts and orders, fits against exact data and against
// NumPy's lstsq (data/gen_poly_reference.py), the pre-steps and the report.

#include "ColorScience/ColorConversions.h"
#include "ColorScience/Curves.h"
#include "ColorScience/DeltaE.h"
#include "PolyData.h"
#include "PolyTestSupport.h"
#include "ProfileDataRecords.h"
#include "ScanChart.h"
#include "patchdata/CollectData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Device set (RGB 0..255) and reference set (XYZ 0..100) of the same patches.
struct PatchSets
{
    // The two collections run in parallel: index p means the same patch in both, so they must be
    // allocated with the same count and filled together.
    CollectData device, reference;

    // Takes a flat list with six numbers per patch, R, G, B, X, Y, Z. An empty list gives two
    // collections allocated for zero patches, which the failure test uses.
    explicit PatchSets(const std::vector<double>& rgbXyz)
    {
        // Integer division drops an incomplete last group: 13 numbers still give 2 patches.
        const int n = int(rgbXyz.size() / 6);
        device.colorSpace = kPDSigRGB;
        device.channels = 3;
        device.mAllocate(n);
        reference.colorSpace = kPDSigXYZ;
        reference.mAllocate(n);
        for (int p = 0; p < n; ++p) {
            const double* v = &rgbXyz[size_t(p) * 6];
            for (int k = 0; k < 3; ++k) device.colors[p].device[k] = float(v[k]);
            reference.colors[p].xyz = {float(v[3]), float(v[4]), float(v[5])};
        }
    }
};

// The fitted X, Y, Z / 100 of one patch from the transform and the graded terms, in double.
std::vector<double> fittedTerms(PolyData& model, const float rgb[3], const float* gamma)
{
    // Works for three device channels. The first three rows take the graded channels,
    // GenerateDMatrix derives the products below them, and each output is one row of the transform
    // times this column. Nothing is clipped, so a result can be negative, unlike the one from
    // mExecuteTransform.
    MatrixPtr column = makeMatrix(model.nTerms, 1);
    // The exponent applies to the device value scaled to 0..1: 51 becomes 0.2, and with an
    // exponent of 2 it enters the terms as 0.04.
    for (int k = 0; k < 3; ++k) column->data[k][0] = std::pow(rgb[k] / 255.0, double(gamma[k]));
    GenerateDMatrix(column.get(), 3, model.order);
    std::vector<double> out(3, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < model.nTerms; ++j) out[size_t(r)] += model.transform->data[r][j] * column->data[j][0];
    return out;
}

} // namespace

// Without a constant term, order d in n channels has C(n + d, d) - 1 terms. Order 5 in 3 channels
// gives C(8, 3) - 1 = 55, order 2 in 4 channels gives C(6, 2) - 1 = 14.
TEST(PolyData, TermCounts)
{
    struct Case
    {
        short order, channels;
        int terms;
    };
    for (const Case& c : {Case{5, 3, 55}, Case{1, 3, 3}, Case{2, 4, 14}, Case{2, 3, 9}, Case{3, 3, 19},
                          Case{4, 3, 34}}) {
        // Starts at a value that is not success, so the zero expected below must have been written
        // by the constructor.
        short status = -1;
        PolyData model(c.order, c.channels, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(model.nTerms, c.terms) << c.order << ", " << c.channels;
        EXPECT_EQ(model.nSize, c.terms);
        EXPECT_EQ(model.transform->rows, c.terms);
        // The alternative transform and the inverse stay empty until mAddAlt or a fit that asks
        // for an inverse fills them; zero rows is how their absence shows.
        EXPECT_EQ(model.altTransform->rows, 0);
        EXPECT_EQ(model.inverse->rows, 0);
        EXPECT_EQ(model.gamma[0], 1.0f);
        EXPECT_FALSE(model.neutral);
    }
    // Starts at success here, so the error code expected for order 0 must come from the
    // constructor.
    short status = 0;
    PolyData three(5, &status);
    EXPECT_EQ(three.channels, 3);
    EXPECT_EQ(three.nTerms, 55);
    PolyData none(0, 3, &status);
    EXPECT_EQ(status, -32764);
}

TEST(PolyData, GradedTermOrder)
{
    // Distinct primes make every product tell its factors.
    const double R = 2, G = 3, B = 5;
    MatrixPtr m = makeMatrix(55, 1);
    // Only the plain channels are seeded. GenerateDMatrix reads them from the top rows and builds
    // the higher degrees below them in the same column.
    m->data[0][0] = R;
    m->data[1][0] = G;
    m->data[2][0] = B;
    GenerateDMatrix(m.get(), 3, 5);
    const std::vector<double> upToThree = {R, G, B, R * R, R * G, R * B, G * G, G * B, B * B,
                                           R * R * R, R * R * G, R * R * B, R * G * G, R * G * B, R * B * B,
                                           G * G * G, G * G * B, G * B * B, B * B * B};
    // Products of small integers are exact in double, so the comparisons need no tolerance. Degree
    // 3 starts at row 9, degree 4 at row 19 and degree 5 at row 34; the offsets below rest on
    // these starts.
    for (size_t k = 0; k < upToThree.size(); ++k) EXPECT_EQ(m->data[k][0], upToThree[k]) << k;
    // Degree 4: R times the ten degree-3 terms, G times the four from G*G*G on, then B^4.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(m->data[19 + k][0], R * upToThree[size_t(9 + k)]) << k;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m->data[29 + k][0], G * upToThree[size_t(15 + k)]) << k;
    EXPECT_EQ(m->data[33][0], B * B * B * B);
    // Degree 5: R times the fifteen degree-4 terms, G times the five from G^4 on, then B^5.
    for (int k = 0; k < 15; ++k) EXPECT_EQ(m->data[34 + k][0], R * m->data[19 + k][0]) << k;
    // Rows 49 to 53 are G times rows 29 to 33, so the block opens with G * G^4 and closes with G *
    // B^4. Checking both ends pins its position.
    EXPECT_EQ(m->data[49][0], G * G * G * G * G);
    EXPECT_EQ(m->data[53][0], G * B * B * B * B);
    EXPECT_EQ(m->data[54][0], B * B * B * B * B);

    // Rows beyond the matrix are not written; order 1 changes nothing.
    MatrixPtr small = makeMatrix(5, 1, {R, G, B, -1, -1});
    GenerateDMatrix(small.get(), 3, 1);
    EXPECT_EQ(small->data[3][0], -1);
    // Order 3 would need 19 rows and the matrix has 5, so just the first two products, 4 and 6,
    // replace the -1 markers.
    GenerateDMatrix(small.get(), 3, 3);
    EXPECT_EQ(small->data[3][0], R * R);
    EXPECT_EQ(small->data[4][0], R * G);

    // Four channels, order 2: 4 + 10 terms.
    MatrixPtr four = makeMatrix(14, 1, {2, 3, 5, 7});
    GenerateDMatrix(four.get(), 4, 2);
    // The quadratic part pairs each channel with itself and the later ones: 2 * {2, 3, 5, 7}, then
    // 3 * {3, 5, 7}, 5 * {5, 7} and 7 * 7.
    const double expected4[14] = {2, 3, 5, 7, 4, 6, 10, 14, 9, 15, 21, 25, 35, 49};
    for (int k = 0; k < 14; ++k) EXPECT_EQ(four->data[k][0], expected4[k]) << k;
}

// The overload that takes a colour space signature lists pure powers before mixed products within
// a degree. Row 4 is G * G = 9 here but R * G = 6 in the graded order, so coefficients fitted with
// one order give wrong colours when applied to terms built in the other.
TEST(PolyData, FixedTermOrder)
{
    const double R = 2, G = 3, B = 5;
    MatrixPtr m = makeMatrix(55, 1);
    m->data[0][0] = R;
    m->data[1][0] = G;
    m->data[2][0] = B;
    GenerateDMatrix(m.get(), kPDSigRGB);
    // Builds the expected product from its exponents: p(2, 1, 0) is 4 * 3 = 12. Since the bases
    // are distinct primes, no two exponent triples share a value.
    auto p = [](double r, double g, double b) { return std::pow(2.0, r) * std::pow(3.0, g) * std::pow(5.0, b); };
    const double expected[55] = {
        R, G, B, R * R, G * G, B * B, R * G, R * B, G * B,
        p(3, 0, 0), p(0, 3, 0), p(0, 0, 3), p(2, 1, 0), p(1, 2, 0), p(0, 2, 1), p(0, 1, 2), p(2, 0, 1), p(1, 0, 2),
        p(1, 1, 1),
        p(4, 0, 0), p(0, 4, 0), p(0, 0, 4), p(3, 1, 0), p(3, 0, 1), p(1, 3, 0), p(0, 3, 1), p(1, 0, 3), p(0, 1, 3),
        p(2, 2, 0), p(2, 0, 2), p(0, 2, 2), p(2, 1, 1), p(1, 2, 1), p(1, 1, 2),
        p(5, 0, 0), p(0, 5, 0), p(0, 0, 5), p(4, 1, 0), p(4, 0, 1), p(1, 4, 0), p(0, 4, 1), p(1, 0, 4), p(0, 1, 4),
        p(3, 2, 0), p(3, 0, 2), p(2, 3, 0), p(0, 3, 2), p(2, 0, 3), p(0, 2, 3), p(3, 1, 1), p(2, 2, 1), p(2, 1, 2),
        p(1, 3, 1), p(1, 2, 2), p(1, 1, 3),
    };
    for (int k = 0; k < 55; ++k) EXPECT_EQ(m->data[k][0], expected[k]) << k;

    // CMYK: 33 terms, C*Y*K not among them.
    const double C = 2, M = 3, Y = 5, K = 7;
    // A full cubic set in four channels would have 4 + 10 + 20 = 34 terms; leaving out C * Y * K,
    // which would be 70 here, gives the 33 rows.
    MatrixPtr cmyk = makeMatrix(33, 1, std::vector<double>(33, 0.0));
    cmyk->data[0][0] = C;
    cmyk->data[1][0] = M;
    cmyk->data[2][0] = Y;
    cmyk->data[3][0] = K;
    GenerateDMatrix(cmyk.get(), kPDSigCMYK);
    const double expectedCmyk[33] = {C, M, Y, K, C * C, M * M, Y * Y, K * K, C * M, C * Y, C * K, M * Y, M * K,
                                     Y * K, C * C * C, M * M * M, Y * Y * Y, K * K * K, C * C * M, C * M * M,
                                     M * M * Y, M * Y * Y, C * C * Y, C * Y * Y, C * C * K, C * K * K, M * M * K,
                                     M * K * K, Y * Y * K, Y * K * K, C * M * Y, C * M * K, M * Y * K};
    for (int k = 0; k < 33; ++k) EXPECT_EQ(cmyk->data[k][0], expectedCmyk[k]) << k;
}

TEST(PolyData, ExactLinearDataFitWithoutError)
{
    // Device values an exact linear function of XYZ: the order-1 model reproduces the reference.
    std::vector<double> data;
    // The coefficients are sums of few powers of two and the device values are integers, so the
    // XYZ values survive the conversion to float without rounding and the data stay exactly
    // linear.
    const double M[3][3] = {{0.25, 0.125, 0.0625}, {0.125, 0.25, 0.03125}, {0.03125, 0.0625, 0.25}};
    for (int p = 0; p < 24; ++p) {
        // The strides are odd and so share no factor with 256, which means that no channel repeats
        // a value within the 24 patches. Patch 1 is (37, 108, 154), with X = 9.25 + 13.5 + 9.625 =
        // 32.375.
        const double rgb[3] = {double((p * 37) % 256), double((p * 91 + 17) % 256), double((p * 53 + 101) % 256)};
        data.insert(data.end(), rgb, rgb + 3);
        for (int r = 0; r < 3; ++r) data.push_back(M[r][0] * rgb[0] + M[r][1] * rgb[1] + M[r][2] * rgb[2]);
    }
    PatchSets sets(data);
    short status = 0;
    PolyData model(1, &status);
    float gamma[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    DeltaE_Report report{};
    // A stale figure that the fit has to overwrite; a report left untouched would fail the check
    // for zero.
    report.max = 99.0f;
    ASSERT_EQ(model.mComputePoly(&sets.device, &sets.reference, gamma, &report, 0, false), 0);
    EXPECT_EQ(report.mean, 0.0f);
    EXPECT_EQ(report.max, 0.0f);
    // The model maps device / 255 to XYZ / 100, so each coefficient comes back rescaled: 0.25
    // becomes 0.25 * 255 / 100 = 0.6375.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(model.transform->data[r][c], M[r][c] * 255.0 / 100.0, 1e-12);
}

TEST(PolyData, OrderFiveFitMatchesNumpyLstsq)
{
    const PolyReference& ref = PolyReference::get();
    // Stops the test early, since the loop below indexes the fitted reference values with this
    // count.
    ASSERT_EQ(ref.patches, 288);
    PatchSets sets(ref.rgbXyz);
    short status = 0;
    PolyData model(short(ref.order), &status);
    float gamma[8] = {ref.gamma[0], ref.gamma[1], ref.gamma[2], 1, 1, 1, 1, 1};
    DeltaE_Report report{};
    ASSERT_EQ(model.mComputePoly(&sets.device, &sets.reference, gamma, &report, 2, false), 0);
    // The model keeps the exponents it was fitted with.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(model.gamma[k], gamma[k]);

    double largest = 0.0, sum = 0.0;
    for (int p = 0; p < ref.patches; ++p) {
        const float rgb[3] = {sets.device.colors[p].device[0], sets.device.colors[p].device[1],
                              sets.device.colors[p].device[2]};
        // Recomputed in double outside the evaluator, so the fitted coefficients are judged apart
        // from the evaluator's single-precision rounding.
        const std::vector<double> fitted = fittedTerms(model, rgb, gamma);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(fitted[size_t(k)], ref.fitted[size_t(p * 3 + k)], 1e-4) << "patch " << p << ", " << k;
        // The evaluator (single-precision sums) agrees with the fit.
        RGBCol in = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
        XYZCol out;
        model.mExecuteTransform(&in, &out, gamma);
        // The evaluator sets negative results to zero, while the plain sum may fall below it, so
        // the expected value has to be clipped too.
        EXPECT_NEAR(out.X, std::max(0.0, fitted[0]), 1e-3);
        EXPECT_NEAR(out.Y, std::max(0.0, fitted[1]), 1e-3);

        // Back to the 0..100 scale of the reference set, so that both Lab conversions start from
        // the same scale.
        const XYZCol xyz = {float(fitted[0] * 100), float(fitted[1] * 100), float(fitted[2] * 100)};
        LABCol lab, refLab;
        XYZ2Lab(&xyz, &lab);
        XYZ2Lab(&sets.reference.colors[p].xyz, &refLab);
        // Formula 2 of the fit is CIEDE2000; the same differences are gathered here to check the
        // maximum and mean in the report independently.
        const double d = DeltaE2000(refLab, lab, nullptr, false);
        largest = std::max(largest, d);
        sum += d;
    }
    EXPECT_NEAR(report.max, largest, 1e-3);
    EXPECT_NEAR(report.mean, sum / ref.patches, 1e-3);
}

TEST(PolyData, FitFailuresReturnTheirStatus)
{
    const std::vector<double> one = {10, 20, 30, 5, 6, 7};
    short status = 0;
    PolyData model(1, &status);
    float gamma[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    DeltaE_Report report{};

    PatchSets empty({});
    // No patches on either side has its own status, distinct from the one for differing counts
    // below.
    EXPECT_EQ(model.mComputePoly(&empty.device, &empty.reference, gamma, &report, 0, false), -32761);

    PatchSets sets(one);
    // Empties the device side alone, leaving 0 device patches against 1 reference patch.
    sets.device.mAllocate(0);
    EXPECT_EQ(model.mComputePoly(&sets.device, &sets.reference, gamma, &report, 0, false), -32764);

    PatchSets nan({10, 20, 30, 5, 6, 7, 40, 50, 60, 8, 9, 10});
    // One value that is not a number among two patches is enough to make the fit fail.
    nan.device.colors[1].device[0] = std::nanf("");
    EXPECT_EQ(model.mComputePoly(&nan.device, &nan.reference, gamma, &report, 0, false), -32759);

    PatchSets noColorimetry(one);
    // The XYZ numbers are still stored; the changed signature alone declares that the set holds no
    // colorimetry.
    noColorimetry.reference.colorSpace = kPDSigRGB;
    EXPECT_EQ(model.mComputePoly(&noColorimetry.device, &noColorimetry.reference, gamma, &report, 0, false),
              -32766);
}

TEST(PolyData, FitWithInverse)
{
    PatchSets sets({200, 30, 20, 40, 25, 5, 30, 180, 40, 35, 60, 12, 20, 40, 190, 18, 10, 80, 128, 128, 128,
                    20, 21, 18});
    short status = 0;
    // Order 1 in three channels has three terms, so the transform is square, 3 by 3, and can have
    // an inverse.
    PolyData model(1, &status);
    float gamma[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    DeltaE_Report report{};
    ASSERT_EQ(model.mComputePoly(&sets.device, &sets.reference, gamma, &report, 1, true), 0);
    ASSERT_EQ(model.inverse->rows, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = 0.0;
            // Inverse times transform must give the identity matrix.
            for (int k = 0; k < 3; ++k) v += model.inverse->data[i][k] * model.transform->data[k][j];
            EXPECT_NEAR(v, i == j ? 1.0 : 0.0, 1e-9);
        }
}

TEST(PolyData, BiasPreStep)
{
    const std::vector<double> values = {0.0, 0.2, 0.5, 0.8, 1.0};
    // Puts the same five values in all three rows, applies one bias to each channel and returns
    // the middle row.
    auto run = [&](float bias) {
        MatrixPtr src = makeMatrix(3, 5), dst = makeMatrix(3, 5);
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 5; ++j) src->data[k][j] = values[size_t(j)];
        float b[3] = {bias, bias, bias};
        ApplyBiasGain(src.get(), dst.get(), b, 3, 1, 1);
        std::vector<double> out;
        for (int j = 0; j < 5; ++j) out.push_back(dst->data[1][j]);
        return out;
    };
    // The pre-step's results are single precision, so the expected values pass through float as
    // well; 0.2 as a float differs from 0.2 as a double.
    std::vector<double> asFloats;
    for (double v : values) asFloats.push_back(float(v));
    // A bias of 0.5 is neutral: 1 / 0.5 - 2 is 0, so the divisor is 1.
    EXPECT_EQ(run(0.5f), asFloats);
    // The bias is limited to 0.1..0.9, so values beyond either end act like the end itself.
    EXPECT_EQ(run(0.05f), run(0.1f));
    EXPECT_EQ(run(0.95f), run(0.9f));
    // 0.5 / ((1 / 0.1 - 2) * 0.5 + 1) = 0.1: a small bias lowers the values.
    EXPECT_NEAR(run(0.1f)[2], 0.1, 1e-7);
    EXPECT_GT(run(0.9f)[2], 0.5);
}

TEST(PolyData, EvaluationClearsNegatives)
{
    // The first row negates the first channel, so X would be -0.5 and must come out as zero. The
    // inputs are exact in binary, which allows exact comparison.
    MatrixPtr rows = makeMatrix(3, 3, {-1, 0, 0, 0, 1, 0, 0, 0, 1});
    double terms[56];
    float gamma[3] = {1, 1, 1};
    RGBCol in = {0.5f, 0.25f, 0.75f};
    XYZCol out;
    ExecuteTransform(1, &in, &out, rows->data, terms, gamma);
    EXPECT_EQ(out.X, 0.0f);
    EXPECT_EQ(out.Y, 0.25f);
    EXPECT_EQ(out.Z, 0.75f);

    // Neither 0 nor 1, so the expected flag shows that the call wrote it. It becomes 1 when an
    // output was negative before clearing.
    float outside = -1.0f;
    ExecuteTransform(&in, &out, rows->data, terms, gamma, 3, &outside);
    EXPECT_EQ(outside, 1.0f);
    EXPECT_EQ(out.X, 0.0f);
    MatrixPtr inside = makeMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    // The flag still holds 1 from the call before, so the evaluator must reset it, not merely set
    // it.
    ExecuteTransform(&in, &out, inside->data, terms, gamma, 3, &outside);
    EXPECT_EQ(outside, 0.0f);
}

TEST(PolyData, DeltaETypes)
{
    const LABCol a = {50, 10, -20}, b = {55, 12, -15};
    EXPECT_EQ(deltaE_T(a, b, 0), DeltaE(a, b, static_cast<LCHCol*>(nullptr)));
    EXPECT_EQ(deltaE_T(a, b, 1), DeltaE96(a, b, nullptr));
    EXPECT_EQ(deltaE_T(a, b, 2), DeltaE2000(a, b, nullptr, false));
    EXPECT_EQ(deltaE_T(a, b, 3), DeltaE2000L(a, b, nullptr));
    // Types outside 0..3, negative ones included, fall back to CIEDE2000, the same as type 2.
    EXPECT_EQ(deltaE_T(a, b, 7), DeltaE2000(a, b, nullptr, false));
    EXPECT_EQ(deltaE_T(a, b, -1), DeltaE2000(a, b, nullptr, false));
    // Type 2 and 3 differ only in the lightness weighting: equal without a lightness difference.
    const LABCol c = {50, 14, -25};
    EXPECT_EQ(deltaE_T(a, c, 2), deltaE_T(a, c, 3));
}

TEST(PolyData, AlternativeModelSetUp)
{
    short status = 0;
    PolyData model(5, &status);
    // All nine entries differ, so a transposed copy would show: entry [2][1] is 8, its mirror
    // image 6.
    MatrixPtr alt = makeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    float gamma[8] = {2.0f, 1.5f, 1.25f, 1, 1, 1, 1, 1};
    ColorCorrStruct corr{};
    FLOAT_LUT luts[3] = {};
    model.mAddAlt(alt.get(), gamma, &corr, luts, nullptr);
    EXPECT_EQ(model.altTransform->rows, 3);
    EXPECT_EQ(model.altTransform->cols, 3);
    EXPECT_EQ(model.altTransform->data[2][1], 8);
    EXPECT_EQ(model.altGamma[1], 1.5f);
    EXPECT_EQ(model.hueCorrection.hueCount, 0);
    EXPECT_EQ(model.altGrayLut[0].count, 0);
    // A null inverse leaves the stored one empty.
    EXPECT_EQ(model.inverse->rows, 0);

    corr.hueCount = 6;
    corr.entries[2].f5 = 123.0f;
    luts[0].count = 2;
    MatrixPtr inv = makeMatrix(3, 3, {9, 8, 7, 6, 5, 4, 3, 2, 1});
    // A second call on the same model must replace the corrections and tables stored by the first.
    model.mAddAlt(alt.get(), gamma, &corr, luts, inv.get());
    EXPECT_EQ(model.hueCorrection.hueCount, 6);
    EXPECT_EQ(model.hueCorrection.entries[2].f5, 123.0f);
    EXPECT_EQ(model.altGrayLut[0].count, 2);
    EXPECT_EQ(model.inverse->rows, 3);
    // The inverse takes the reciprocal exponents: 1 / 2.0 = 0.5.
    EXPECT_EQ(model.inverseGamma[0], 0.5f);

    // A zero exponent is stored as 1, since raising to the power 0 would turn the channel into a
    // constant; the 2 is kept.
    float zeros[8] = {0, 2, 0, 0, 0, 0, 0, 0};
    model.mSetTransform(alt.get(), zeros);
    EXPECT_EQ(model.transform->rows, 3);
    EXPECT_EQ(model.gamma[0], 1.0f);
    EXPECT_EQ(model.gamma[1], 2.0f);
}

TEST(PolyData, ToneCurvePreStepWithIdentityCurvesIsThePlainFit)
{
    const PolyReference& ref = PolyReference::get();
    PatchSets sets(ref.rgbXyz);
    short status = 0;
    PolyData byCurves(3, &status), byExponents(3, &status);
    // Owns the curves for the whole test; the array passed to the fit holds plain pointers to
    // them.
    std::vector<std::unique_ptr<Curves>> owned;
    Curves* curves[3];
    for (Curves*& c : curves) {
        owned.emplace_back(new Curves(short(1), 1.0f, long(256), &status));  // a linear ramp
        ASSERT_EQ(status, 0);
        c = owned.back().get();
    }
    float ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    DeltaE_Report a{}, b{};
    ASSERT_EQ(byCurves.mComputePoly(&sets.device, &sets.reference, curves, &a, 0, false), 0);
    ASSERT_EQ(byExponents.mComputePoly(&sets.device, &sets.reference, ones, &b, 0, false), 0);
    EXPECT_NEAR(a.mean, b.mean, 1e-4);
    EXPECT_NEAR(a.max, b.max, 1e-4);
    // The curves give their values in single precision: the fits agree in what they predict.
    for (float v : {0.05f, 0.3f, 0.6f, 0.95f}) {
        RGBCol in = {v, 1.0f - v, 0.5f};
        XYZCol x, y;
        // Exponents of 1 suit both models, because the linear ramps leave the device values as
        // they are.
        byCurves.mExecuteTransform(&in, &x, ones);
        byExponents.mExecuteTransform(&in, &y, ones);
        EXPECT_NEAR(x.X, y.X, 1e-5);
        EXPECT_NEAR(x.Y, y.Y, 1e-5);
        EXPECT_NEAR(x.Z, y.Z, 1e-5);
    }
}

// The quick report of searches that rank many fits: the same fit, its CIEDE2000 figures within
// 1e-4 of the exact ones (the gamma search's margin relies on it); other formulas stay exact.
TEST(PolyData, QuickReportIsWithinATenThousandthOfTheExactOne)
{
    std::vector<double> rgbXyz;
    for (const ChartPatch& c : spreadCameraChart(300))
        rgbXyz.insert(rgbXyz.end(), {c.rgb[0], c.rgb[1], c.rgb[2], c.xyz.X, c.xyz.Y, c.xyz.Z});
    PatchSets sets(rgbXyz);
    // The first triple is neutral; the others use a different bias per channel, and all lie inside
    // the 0.1..0.9 limits of the pre-step.
    const float biases[][3] = {{0.5f, 0.5f, 0.5f}, {0.3f, 0.32f, 0.34f}, {0.2f, 0.22f, 0.18f}, {0.7f, 0.66f, 0.72f}};
    for (const int formula : {0, 1, 2, 3})
        for (const auto& bias : biases) {
            SCOPED_TRACE(testing::Message() << "formula " << formula << ", bias " << bias[0]);
            // Index 0 holds the exact report and index 1 the quick one.
            DeltaE_Report reports[2] = {};
            std::vector<double> transforms[2];
            for (int quick = 0; quick < 2; ++quick) {
                short status = 0;
                PolyData model(1, 3, &status);
                ASSERT_EQ(status, 0);
                // Selected before the fit, so that the values in g act as biases and not as
                // exponents.
                model.mSetGammaType(1);
                model.quickReport = quick == 1;
                float g[8] = {bias[0], bias[1], bias[2], 1, 1, 1, 1, 1};
                ASSERT_EQ(model.mComputePoly(&sets.device, &sets.reference, g, &reports[quick], formula, false), 0);
                // Copies the three output rows, nTerms coefficients each, into one flat vector for
                // comparison.
                for (int r = 0; r < 3; ++r)
                    transforms[quick].insert(transforms[quick].end(), model.transform->data[r],
                                             model.transform->data[r] + model.nTerms);
            }
            // Exact equality: the quick setting may change the reported figures but never the
            // fitted coefficients.
            EXPECT_EQ(transforms[0], transforms[1]);
            // Makes sure the fit leaves a real error; with figures near zero, the tolerance of
            // 1e-4 would prove nothing.
            EXPECT_GT(reports[0].mean, 0.1f);
            if (formula == 2 || formula == 3) {
                EXPECT_NEAR(reports[1].mean, reports[0].mean, 1e-4);
                EXPECT_NEAR(reports[1].max, reports[0].max, 1e-4);
            } else {
                EXPECT_EQ(reports[1].mean, reports[0].mean);
                EXPECT_EQ(reports[1].max, reports[0].max);
            }
        }
}
