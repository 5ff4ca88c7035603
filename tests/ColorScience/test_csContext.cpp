// The colour-science context and its CIE tables: whites, illuminant names, grids and
// conversions, with the tables checked against Debian's colord-data, published chromaticities
// and LittleCMS's daylight locus.

#include "csContext.h"
#include "csSpectralData.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

namespace {

// Absolute folder that readColord puts in front of the relative names. A machine without these
// files fails the table test instead of skipping it.
const char* const kColord = "/usr/share/colord";

// The data rows (numbers) of a colord CGATS spectrum or colour-matching-function file.
std::vector<std::vector<double>> readColord(const QString& relative)
{
    QFile f(QString::fromLatin1(kColord) + "/" + relative);
    // An unreadable file gives an empty list. Callers therefore assert the number of rows before
    // they index any of them.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(f.readAll());
    // The newline belongs to the search text: without it the line BEGIN_DATA_FORMAT, which comes
    // earlier in a CGATS file, would match. With it the marker is 11 characters long, hence the
    // offsets below, and the search for END_DATA starts past END_DATA_FORMAT.
    const int begin = text.indexOf("BEGIN_DATA\n");
    const int end = text.indexOf("END_DATA", begin + 11);
    std::vector<std::vector<double>> rows;
    for (const QString& line : text.mid(begin + 11, end - begin - 11).split('\n', Qt::SkipEmptyParts)) {
        std::vector<double> row;
        for (const QString& w : line.split(QRegExp("\\s+"), Qt::SkipEmptyParts))
            row.push_back(w.toDouble());
        rows.push_back(row);
    }
    return rows;
}

// Our table against reference samples from refStart nm in steps of refInc nm, at every
// reference wavelength our table covers. scale converts the reference to our units.
int compareTable(const csSpectralData::Table& t, const std::vector<double>& ref, int refStart,
                 int refInc, double scale, double relTol, double absTol, const char* what)
{
    // The count is returned so that the caller can demand a number of comparisons. Without it,
    // grids that never meet would pass with nothing checked.
    int compared = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        const int lambda = refStart + int(i) * refInc;
        // The first test also keeps the difference non-negative for the remainder and for the
        // index below. For a table from 380 nm in steps of 5, 375 and 383 are skipped and 450
        // gives index 14.
        if (lambda < int(t.start) || (lambda - int(t.start)) % int(t.inc) != 0)
            continue;
        const size_t k = size_t((lambda - int(t.start)) / int(t.inc));
        if (k >= t.count)
            continue;
        const double r = ref[i] * scale;
        // The larger tolerance wins, so references at or near zero are still comparable. With
        // relTol 1e-6 and absTol 1e-4 the absolute limit rules up to a value of 100.
        EXPECT_NEAR(t.values[k], r, std::max(absTol, relTol * std::fabs(r))) << what << " " << lambda;
        ++compared;
    }
    return compared;
}

// A flat spectrum on the context's own preferred grid, so its samples line up one to one with the
// observer and weighting functions. The null pointer gives zeroed samples, which the loop then
// fills.
csSpectrum constant(const csContext& c, float v)
{
    csSpectrum s(nullptr, c.preferredSpCount(), c.preferredSpMin(), c.preferredSpInc());
    for (uint32_t i = 0; i < s.numEntries(); ++i)
        s.setEntry(i, v);
    return s;
}

} // namespace

TEST(csContext, DefaultAndTenDegreeWhites)
{
    const csContext c;
    EXPECT_EQ(c.observer(), csContext::CIE1931_2);
    EXPECT_EQ(c.illuminant(), csContext::D50);
    // The default grid is 380 to 730 nm in steps of 10: (730 - 380) / 10 + 1 = 36.
    EXPECT_EQ(c.preferredSpCount(), 36u);
    EXPECT_FLOAT_EQ(float(c.whiteX()), 96.422f);
    EXPECT_FLOAT_EQ(float(c.whiteY()), 100.0f);
    EXPECT_FLOAT_EQ(float(c.whiteZ()), 82.521f);
    const csContext ten(csContext::D50, csContext::CIE1964_10);
    EXPECT_FLOAT_EQ(float(ten.whiteX()), 96.72f);
    EXPECT_FLOAT_EQ(float(ten.whiteY()), 100.0f);
    EXPECT_FLOAT_EQ(float(ten.whiteZ()), 81.427f);
    // The appearance model follows the white.
    EXPECT_DOUBLE_EQ(c.appearanceModel().whiteX(), c.whiteX());

    // Expected X and Z for both observers, on the scale where Y is 100.
    struct Case
    {
        csContext::Illuminant ill;
        double x2, z2, x10, z10;
    } cases[] = {{csContext::A, 109.85, 35.585, 111.144, 35.2},
                 {csContext::D65, 95.047, 108.883, 94.811, 107.304},
                 {csContext::F11, 100.962, 64.35, 103.863, 65.607},
                 {csContext::D75, 94.972, 122.638, 94.416, 120.641},
                 {csContext::C, 98.074, 118.232, 97.285, 116.145}};
    for (const Case& k : cases) {
        const csContext two(k.ill, csContext::CIE1931_2);
        // The limit is finer than the three printed decimals, so the white has to be the tabulated
        // figure itself. A sum over the spectrum giving 109.8503 would round to 109.85 and still
        // fail.
        EXPECT_NEAR(two.whiteX(), k.x2, 1e-4);
        EXPECT_NEAR(two.whiteZ(), k.z2, 1e-4);
        const csContext tenDeg(k.ill, csContext::CIE1964_10);
        EXPECT_NEAR(tenDeg.whiteX(), k.x10, 1e-4);
        EXPECT_NEAR(tenDeg.whiteZ(), k.z10, 1e-4);
    }
}

TEST(csContext, ComputedWhitesAgreeWithPublishedChromaticities)
{
    // Installed as custom spectra the tables give their whites from the colour-matching
    // functions alone; their chromaticities must be the published CIE 15 values (2 degree).
    struct Case
    {
        // A plain number, because the table function is also asked for 21 to 40. The names test
        // below ties these to FL3.1 to FL3.15 (21 to 35) and HP1 to HP5 (36 to 40).
        int ill;
        double x, y, tol;
    } cases[] = {
        {csContext::A, 0.44757, 0.40745, 2e-4},  {csContext::D65, 0.31271, 0.32902, 2e-4},
        {csContext::D50, 0.34567, 0.35850, 2e-4}, {csContext::C, 0.31006, 0.31616, 2e-4},
        {csContext::B, 0.34842, 0.35161, 3e-4},  {csContext::F2, 0.37208, 0.37529, 3e-4},
        {csContext::F7, 0.31292, 0.32933, 3e-4}, {csContext::F11, 0.38052, 0.37713, 3e-4},
        {21, 0.4407, 0.4033, 3e-4},  {22, 0.3808, 0.3734, 3e-4},  {23, 0.3153, 0.3439, 3e-4},
        {24, 0.4429, 0.4043, 3e-4},  {25, 0.3749, 0.3672, 3e-4},  {26, 0.3488, 0.3600, 3e-4},
        {27, 0.4384, 0.4045, 3e-4},  {28, 0.3820, 0.3832, 3e-4},  {29, 0.3499, 0.3591, 3e-4},
        {30, 0.3455, 0.3560, 3e-4},  {31, 0.3245, 0.3434, 3e-4},  {32, 0.4377, 0.4037, 3e-4},
        {33, 0.3830, 0.3724, 3e-4},  {34, 0.3447, 0.3609, 3e-4},  {35, 0.3127, 0.3288, 3e-4},
        {36, 0.5330, 0.4150, 3e-4},  {37, 0.4778, 0.4158, 3e-4},  {38, 0.4302, 0.4075, 3e-4},
        {39, 0.3812, 0.3797, 3e-4},  {40, 0.3776, 0.3713, 3e-4},
    };
    csContext c;
    // The range of the observer tables in 5 nm steps, 95 samples. The default grid would cut off
    // both ends and take half as many samples between them, too coarse for tolerances of a few
    // 1e-4.
    ASSERT_TRUE(c.setPreferredSpectralResolution(360, 830, 5));
    for (const Case& k : cases) {
        const csSpectralData::Table t = csSpectralData::illuminant(k.ill);
        ASSERT_GT(t.count, 0u) << k.ill;
        // Installing a spectrum marks the illuminant as Custom even when the samples come from a
        // built-in table, so the fixed white of the named illuminant is not used. The same context
        // serves all cases, each spectrum replacing the one before.
        c.setIlluminantSpectrum(t.toSpectrum());
        EXPECT_EQ(c.illuminant(), csContext::Custom);
        // Chromaticities do not depend on the scale of the white. For A the tabulated white gives
        // 109.85 / (109.85 + 100 + 35.585) = 0.44757.
        EXPECT_NEAR(c.xwhite(), k.x, k.tol) << k.ill;
        EXPECT_NEAR(c.ywhite(), k.y, k.tol) << k.ill;
    }
}

TEST(csContext, TablesAgreeWithColordData)
{
    const auto cmf2 = readColord("cmf/CIE1931-2deg-XYZ.cmf");
    const auto cmf10 = readColord("cmf/CIE1964-10deg-XYZ.cmf");
    const auto daylight = readColord("ref/CIE-1986-daylight-SPD.cmf");
    // These must be assertions that stop the test: the loop below indexes three rows of each file,
    // and a missing file yields none.
    ASSERT_EQ(cmf2.size(), 3u) << "colord-data (scripts/install-deps.sh) is needed";
    ASSERT_EQ(cmf10.size(), 3u);
    ASSERT_EQ(daylight.size(), 3u);
    for (int ch = 0; ch < 3; ++ch) {
        // An exact count proves that the table has a sample at each reference wavelength: 360 to
        // 830 nm in steps of 5 is 95, and the daylight components from 300 to 830 nm give 107.
        EXPECT_EQ(compareTable(csSpectralData::observer(0, ch), cmf2[ch], 360, 5, 1, 1e-6, 1e-9, "2deg"), 95);
        EXPECT_EQ(compareTable(csSpectralData::observer(1, ch), cmf10[ch], 360, 5, 1, 1e-6, 1e-9, "10deg"), 95);
        EXPECT_EQ(compareTable(csSpectralData::daylightComponent(ch), daylight[ch], 300, 5, 1, 1e-6, 1e-6, "S"), 107);
    }
    struct Case
    {
        int ill;
        const char* file;
        // Start and step describe the colord file, not our table; compareTable reads the table's
        // own grid from the table.
        int start, inc;
        double relTol, absTol;
    } cases[] = {
        {csContext::A, "illuminant/CIE-A.sp", 300, 1, 1e-6, 1e-6},
        {csContext::D65, "illuminant/CIE-D65.sp", 300, 5, 1e-6, 1e-4},
        {csContext::D50, "illuminant/CIE-D50.sp", 380, 5, 5e-3, 0.1}, // colord rounds D50 to 3 digits
        {csContext::B, "illuminant/CIE-B.sp", 340, 5, 1e-6, 1e-4},
        {csContext::C, "illuminant/CIE-C.sp", 380, 5, 1e-6, 1e-4},
    };
    for (const Case& k : cases) {
        const auto rows = readColord(k.file);
        ASSERT_EQ(rows.size(), 1u) << k.file;
        // The factor 100 lifts colord's values to the scale of our tables. The files cover
        // different ranges, so there is just a lower bound: at least 81 common wavelengths, as
        // many as 380 to 780 nm holds in steps of 5.
        EXPECT_GT(compareTable(csSpectralData::illuminant(k.ill), rows[0], k.start, k.inc, 100.0,
                               k.relTol, k.absTol, k.file),
                  80);
    }
    for (int f = 1; f <= 12; ++f) {
        const QString file = QString("illuminant/CIE-F%1.sp").arg(f);
        const auto rows = readColord(file);
        ASSERT_EQ(rows.size(), 1u);
        // The F illuminants are numbered in sequence from F1 = 4 to F12 = 15, hence 3 + f. All
        // twelve files must match at the full 81 wavelengths from 380 to 780 nm.
        EXPECT_EQ(compareTable(csSpectralData::illuminant(3 + f), rows[0], 380, 5, 100.0, 1e-6,
                               1e-4, qPrintable(file)),
                  81);
    }
    // The deviate observer's published values.
    const csSpectralData::Table dx = csSpectralData::observer(2, 0);
    const csSpectralData::Table dz = csSpectralData::observer(2, 2);
    EXPECT_EQ(dx.count, 81u);
    // The index is (wavelength - 380) / 5, so 450 nm is sample 14, 590 nm is sample 42 and the
    // last one, 80, is 780 nm. The function is negative at 590 nm, and the table has to keep the
    // sign.
    EXPECT_FLOAT_EQ(dx.values[(450 - 380) / 5], 0.0092f);
    EXPECT_FLOAT_EQ(dz.values[(450 - 380) / 5], 0.0342f);
    EXPECT_FLOAT_EQ(dx.values[(590 - 380) / 5], -0.0656f);
    EXPECT_FLOAT_EQ(dx.values[80], 0.0f);
}

TEST(csContext, DaylightLocusAgreesWithLittleCms)
{
    csContext c;
    // The full range of the daylight components, so that the spectrum built for each temperature
    // is not cut off before it is summed.
    ASSERT_TRUE(c.setPreferredSpectralResolution(300, 830, 5));
    // The list includes both ends of the accepted range, 4000 and 25000 K, and 7000 K, where the
    // daylight formula changes its coefficients. The refusals below lie 1 K outside the range.
    for (double T : {4000.0, 5003.0, 6504.0, 7000.0, 9300.0, 15000.0, 25000.0}) {
        ASSERT_TRUE(c.setIlluminantD(float(T)));
        EXPECT_EQ(c.illuminant(), csContext::Custom);
        cmsCIExyY ref;
        // LittleCMS computes the chromaticity directly from the temperature, while the context
        // builds a spectrum and weights it with the observer. Agreement therefore checks the
        // components, their mixing and the summation together.
        ASSERT_TRUE(cmsWhitePointFromTemp(&ref, T));
        EXPECT_NEAR(c.xwhite(), ref.x, 3e-4) << T;
        EXPECT_NEAR(c.ywhite(), ref.y, 3e-4) << T;
        EXPECT_NEAR(c.whiteY(), 100.0, 1e-3);
    }
    EXPECT_FALSE(c.setIlluminantD(3999.0f));
    EXPECT_FALSE(c.setIlluminantD(25001.0f));
    // Planck's law divides by the temperature, so zero has no spectrum and must be refused.
    EXPECT_FALSE(c.setIlluminantPlanck(0.0f));
}

TEST(csContext, IlluminantAndObserverNames)
{
    csContext c;
    const double x0 = c.whiteX();
    // Temperatures out of range, a lower-case letter, trailing characters, an unknown number and a
    // missing one. The context is shared by all passes, so a name that was refused but still
    // changed something would show up here.
    for (const char* bad : {"D3000", "K0", "K-5", "d50", "D5000x", "F13", "", "E ", "K"}) {
        EXPECT_EQ(c.setIlluminantByName(bad), -1) << bad;
        EXPECT_EQ(c.illuminant(), csContext::D50) << bad;
        EXPECT_DOUBLE_EQ(c.whiteX(), x0) << bad;
    }
    EXPECT_EQ(c.setIlluminantByName(nullptr), -1);
    EXPECT_EQ(c.setObserverByName(nullptr), -1);
    EXPECT_EQ(c.setObserverByName("11"), -1);

    // Four digits are read as a temperature and give a computed Custom spectrum, whereas D50 names
    // a built-in illuminant with its own number.
    EXPECT_EQ(c.setIlluminantByName("D5000"), 0);
    EXPECT_EQ(c.illuminant(), csContext::Custom);
    EXPECT_NEAR(c.whiteY(), 100.0, 1e-3);
    EXPECT_NEAR(c.xwhite(), 0.34574, 5e-4); // xD of the daylight formula at 5000 K
    // K selects a black body. At 2856 K its x must come close to that of illuminant A, 0.44757.
    EXPECT_EQ(c.setIlluminantByName("K2856"), 0);
    EXPECT_EQ(c.illuminant(), csContext::Custom);
    EXPECT_NEAR(c.xwhite(), 0.4476, 1e-3);

    // The numbers are the values of the enumeration. Other tests here address tables by them, so
    // renumbering would make those compare the wrong illuminants.
    const struct
    {
        const char* name;
        int value;
    } names[] = {{"D50", 1}, {"A", 2}, {"D65", 3}, {"F1", 4}, {"F12", 15}, {"E", 16}, {"D55", 17},
                 {"D75", 18}, {"B", 19}, {"C", 20}, {"FL3.1", 21}, {"FL3.15", 35}, {"HP1", 36},
                 {"HP5", 40}};
    for (const auto& n : names) {
        EXPECT_EQ(c.setIlluminantByName(n.name), 0) << n.name;
        EXPECT_EQ(int(c.illuminant()), n.value) << n.name;
        EXPECT_NEAR(c.whiteY(), 100.0, 1e-3) << n.name;
    }
    // D55 by name is exactly D55 by number.
    c.setIlluminantByName("D55");
    const csContext d55(csContext::D55, csContext::CIE1931_2);
    // Exact equality is intended: both routes must end at the same stored white, not at two
    // results that nearly agree.
    EXPECT_EQ(c.whiteX(), d55.whiteX());
    EXPECT_EQ(c.whiteZ(), d55.whiteZ());
    EXPECT_NEAR(d55.whiteX(), 95.682, 1e-4);

    // E: the white follows from the observer alone, (100 X0 / Y0, 100, 100 Z0 / Y0).
    const csContext e(csContext::E, csContext::CIE1931_2);
    // For equal energy the constant spectrum cancels from the ratio, which leaves plain sums of
    // the observer functions. All three are sampled on the preferred grid, so one index serves
    // them.
    double sx = 0, sy = 0, sz = 0;
    for (uint32_t i = 0; i < e.preferredSpCount(); ++i) {
        sx += e.observerFunction(0)->samples()[i];
        sy += e.observerFunction(1)->samples()[i];
        sz += e.observerFunction(2)->samples()[i];
    }
    EXPECT_NEAR(e.whiteX(), 100 * sx / sy, 1e-3);
    EXPECT_NEAR(e.whiteZ(), 100 * sz / sy, 1e-3);

    EXPECT_EQ(c.setObserverByName("10"), 0);
    EXPECT_EQ(c.observer(), csContext::CIE1964_10);
    EXPECT_EQ(c.setObserverByName("DEV"), 0);
    EXPECT_EQ(c.observer(), csContext::Deviate);
    EXPECT_EQ(c.setObserverByName("2"), 0);
    EXPECT_EQ(c.observer(), csContext::CIE1931_2);
}

TEST(csContext, PreferredGrid)
{
    csContext c;
    const csSpectrum* before = c.weightingFunction(0);
    EXPECT_TRUE(c.setPreferredSpectralResolution(380, 730, 10));
    // Comparing pointers shows that the weighting function was not even reallocated, because the
    // requested grid equals the default one.
    EXPECT_EQ(c.weightingFunction(0), before); // nothing recomputed
    EXPECT_TRUE(c.setPreferredSpectralResolution(400, 700, 10));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.observerFunction(i)->numEntries(), 31u);
        EXPECT_EQ(c.weightingFunction(i)->numEntries(), 31u);
    }
    EXPECT_EQ(c.illuminantSpectrum()->numEntries(), 31u);
    // The narrower grid leaves the white alone: for a named illuminant it does not follow from the
    // shortened sums.
    EXPECT_FLOAT_EQ(float(c.whiteX()), 96.422f);

    // Degenerate grids are refused and change nothing.
    EXPECT_FALSE(c.setPreferredSpectralResolution(400, 700, 0));
    EXPECT_FALSE(c.setPreferredSpectralResolution(700, 400, 10));
    EXPECT_FALSE(c.setPreferredSpInc(0));
    // The grid starts at 400 nm at this point, so an end at 300 would be reversed. The count
    // checked below must still be 31 after all the refusals.
    EXPECT_FALSE(c.setPreferredSpMax(300));
    // A grid read from a damaged reference file: four billion samples are refused, not
    // allocated seven times over.
    EXPECT_FALSE(c.setPreferredSpectralResolution(0, 4000000000u, 1));
    EXPECT_FALSE(c.refinePreferredSpectralResolution(0, 4000000000u, 1));
    EXPECT_EQ(c.preferredSpCount(), 31u);

    csContext r;
    const csSpectrum* w = r.weightingFunction(1);
    // Refining keeps a grid that already covers the request at least as finely: 400 to 700 in
    // steps of 20 lies within 380 to 730 in steps of 10. The call still reports success, and the
    // pointer shows that nothing was rebuilt.
    EXPECT_TRUE(r.refinePreferredSpectralResolution(400, 700, 20));
    EXPECT_EQ(r.weightingFunction(1), w);
    EXPECT_TRUE(r.refinePreferredSpectralResolution(360, 780, 5));
    EXPECT_EQ(r.preferredSpMin(), 360u);
    EXPECT_EQ(r.preferredSpMax(), 780u);
    EXPECT_EQ(r.preferredSpInc(), 5u);
    // Wider and finer than before, so the grid is rebuilt: (780 - 360) / 5 + 1 = 85.
    EXPECT_EQ(r.weightingFunction(1)->numEntries(), 85u);

    // A custom illuminant narrowed and widened again keeps only what survived.
    csContext k;
    k.setIlluminantSpectrum(csSpectralData::illuminant(csContext::D65).toSpectrum());
    // Resampling works on the stored spectrum, so the samples outside 500 to 600 nm are lost here
    // and the next call has to extend what is left.
    k.setPreferredSpectralResolution(500, 600, 10);
    k.setPreferredSpectralResolution(380, 730, 10);
    EXPECT_FLOAT_EQ(k.illuminantSpectrum()->samples()[0],
                    k.illuminantSpectrum()->value(380)); // ramp from the 500 nm sample
    // The ramp starts at zero at 300 nm, so 380 nm gets (380 - 300) / (500 - 300) = 0.4 of the 500
    // nm sample. Repeating that sample, about 109 for D65, would break the limit.
    EXPECT_LT(k.illuminantSpectrum()->samples()[0], 60.0f);
}

TEST(csContext, Conversions)
{
    const csContext c;
    float X, Y, Z, L, a, b;
    const csSpectrum one = constant(c, 1.0f);
    // A remission of 1 everywhere is the perfect white, so the result must be the white of the
    // context, and Lab must be (100, 0, 0).
    c.remission2xyz(one, &X, &Y, &Z);
    EXPECT_NEAR(X, c.whiteX(), 1e-3);
    EXPECT_NEAR(Y, 100.0, 1e-3);
    EXPECT_NEAR(Z, c.whiteZ(), 1e-3);
    c.remission2lab(one, &L, &a, &b);
    EXPECT_NEAR(L, 100.0f, 1e-3);
    EXPECT_NEAR(a, 0.0f, 1e-3);
    EXPECT_NEAR(b, 0.0f, 1e-3);
    // Here the spectrum is taken as light in its own right: no illuminant and no scaling to 100
    // enter, so Y is the bare sum of the second observer function.
    c.spectrum2xyz(one, &X, &Y, &Z);
    double sy = 0;
    for (uint32_t i = 0; i < c.preferredSpCount(); ++i)
        sy += c.observerFunction(1)->samples()[i];
    EXPECT_NEAR(Y, sy, 1e-4);

    c.xyz2lab(float(c.whiteX()), float(c.whiteY()), float(c.whiteZ()), &L, &a, &b);
    EXPECT_FLOAT_EQ(L, 100.0f);
    EXPECT_NEAR(a, 0.0f, 1e-4);
    EXPECT_NEAR(b, 0.0f, 1e-4);
    // L = 5 lies on the linear branch: Y = 5 / 903.3 x 100.
    c.lab2xyz(5.0f, 0.0f, 0.0f, &X, &Y, &Z);
    EXPECT_NEAR(Y, 0.5535f, 1e-4);
    // Sweeps the neutral axis across the change from the linear to the cubic branch. Steps of 0.5
    // are exact in binary, so the loop does reach 100.
    for (float l = 0.0f; l <= 100.0f; l += 0.5f) {
        c.lab2xyz(l, 0.0f, 0.0f, &X, &Y, &Z);
        EXPECT_GE(X, 0.0f);
        EXPECT_GE(Y, 0.0f);
        EXPECT_GE(Z, 0.0f);
    }
    // Against LittleCMS on a grid, in both directions and with the array forms.
    const cmsCIEXYZ w{c.whiteX() / 100, c.whiteY() / 100, c.whiteZ() / 100};
    std::vector<float> xyz, lab(3 * 27), back(3 * 27);
    for (float x : {2.0f, 40.0f, 90.0f})
        for (float y : {1.0f, 35.0f, 100.0f})
            for (float z : {0.5f, 50.0f, 80.0f})
                xyz.insert(xyz.end(), {x, y, z});
    c.xyz2lab(27, xyz.data(), lab.data());
    c.lab2xyz(27, lab.data(), back.data());
    for (int i = 0; i < 27; ++i) {
        const cmsCIEXYZ in{xyz[3 * i] / 100.0, xyz[3 * i + 1] / 100.0, xyz[3 * i + 2] / 100.0};
        cmsCIELab r;
        cmsXYZ2Lab(&w, &r, &in);
        EXPECT_NEAR(lab[3 * i], r.L, 2e-3);
        EXPECT_NEAR(lab[3 * i + 1], r.a, 2e-3);
        EXPECT_NEAR(lab[3 * i + 2], r.b, 2e-3);
        // Relative tolerance with a floor: 0.001 for values up to 1, and 0.09 for a value of 90.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[3 * i + k], xyz[3 * i + k], 1e-3 * std::max(1.0f, xyz[3 * i + k]));
    }
    // CIELUV of the white is (100, 0, 0); black stays finite.
    float u, v;
    c.xyz2luv(float(c.whiteX()), 100.0f, float(c.whiteZ()), &L, &u, &v);
    EXPECT_NEAR(L, 100.0f, 1e-4);
    EXPECT_NEAR(u, 0.0f, 1e-3);
    EXPECT_NEAR(v, 0.0f, 1e-3);
    // For black the denominator X + 15Y + 3Z of the CIELUV formulas is zero. The result must be
    // exactly 0, not the NaN of 0 / 0.
    c.xyz2luv(0, 0, 0, &L, &u, &v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);

    // CIECAM02 through the context: only the requested outputs are written.
    float J = -1, aC = -1, bC = -1, C = -7, h = -7;
    c.lab2jabch(50.0f, 20.0f, -10.0f, &J, &aC, &bC);
    EXPECT_GT(J, 0.0f);
    EXPECT_EQ(C, -7.0f);
    EXPECT_EQ(h, -7.0f);
    c.lab2jabch(50.0f, 20.0f, -10.0f, &J, &aC, &bC, &C, &h);
    // Chroma is the length of the (a, b) vector, so the rectangular and polar outputs must
    // describe the same colour.
    EXPECT_NEAR(std::hypot(aC, bC), C, 1e-4);
    c.jab2lab(J, aC, bC, &L, &a, &b);
    EXPECT_NEAR(L, 50.0f, 1e-2);
    EXPECT_NEAR(a, 20.0f, 1e-2);
    EXPECT_NEAR(b, -10.0f, 1e-2);
    float J2, C2, h2;
    c.xyz2jch(float(c.whiteX()), 100.0f, float(c.whiteZ()), &J2, &C2, &h2);
    EXPECT_NEAR(J2, 100.0f, 1e-3);
}

TEST(csContext, CopiesAreDeepAndInitForgets)
{
    csContext a(csContext::A, csContext::CIE1964_10);
    csContext b(a);
    // Different pointers mean the copy owns its arrays. Changing a below must leave b at the white
    // of illuminant A.
    EXPECT_NE(b.weightingFunction(0), a.weightingFunction(0));
    EXPECT_EQ(b.whiteX(), a.whiteX());
    EXPECT_EQ(b.appearanceModel().whiteX(), a.whiteX());
    a.setIlluminant(csContext::D65);
    EXPECT_NEAR(b.whiteX(), 111.144, 1e-4);
    // Assigning an object to itself must not release the arrays it is about to copy from.
    b = b;
    EXPECT_NEAR(b.whiteX(), 111.144, 1e-4);
    b = a;
    // This is D65 for the 10 degree observer, so the assignment carried over the observer as well
    // as the illuminant.
    EXPECT_NEAR(b.whiteX(), 94.811, 1e-4);

    const csContext fromSpectrum(csSpectralData::illuminant(csContext::F7).toSpectrum(),
                                 csContext::CIE1931_2);
    EXPECT_EQ(fromSpectrum.illuminant(), csContext::Custom);
    // The context adopts the grid of the spectrum it is built from, 380 to 780 nm in steps of 5,
    // in place of the default 380 to 730 in steps of 10.
    EXPECT_EQ(fromSpectrum.preferredSpMin(), 380u);
    EXPECT_EQ(fromSpectrum.preferredSpMax(), 780u);
    EXPECT_EQ(fromSpectrum.preferredSpInc(), 5u);

    a.init();
    EXPECT_EQ(a.illuminantSpectrum(), nullptr);
    EXPECT_EQ(a.whiteX(), 1.0);
    // With no spectrum there is nothing to sum, so the update must leave the placeholder white of
    // 1 as it is.
    a.updateWhite();
    EXPECT_EQ(a.whiteY(), 1.0);
    a.setObserver(csContext::CIE1931_2);
    a.setIlluminant(csContext::Custom); // no spectrum yet: D50 is installed
    // The white of D50 again: 96.422 / (96.422 + 100 + 82.521) = 0.3457.
    EXPECT_NEAR(a.xwhite(), 0.3457, 5e-4);
}
