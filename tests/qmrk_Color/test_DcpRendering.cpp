// The tone curve of camera profiles, the hue/saturation map in ProPhoto HSV, the 16-bit XYZ
// encoding and the diagnostic dumps.

#include "vx_test_log.h"
#include "DcpRendering.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <thread>

using C = qmrk_ColorimetryIF;
using Rn = qmrk_DcpRendering;

namespace {

// HSV (hue in sextants) of an XYZ colour in linear ProPhoto RGB.
void hsvOf(const C::xyzColor& c, double& h, double& s, double& v)
{
    const double xyz[3] = {c.X, c.Y, c.Z};
    double rgb[3];
    Rn::xyzToProPhoto(xyz, rgb);
    C::rgbColor{rgb[0], rgb[1], rgb[2]}.setToHsv(&h, &s, &v);
}

// XYZ of a ProPhoto colour given in HSV.
C::xyzColor fromHsv(double h, double s, double v)
{
    C::rgbColor rgb;
    rgb.setFromHsv(h, s, v);
    const double in[3] = {rgb.r, rgb.g, rgb.b};
    double xyz[3];
    Rn::proPhotoToXyz(in, xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

// A table of dims entries, each (hue shift, saturation scale, value scale).
std::vector<double> uniformTable(int h, int s, int v, double dh, double ss, double vs)
{
    std::vector<double> t;
    for (int i = 0; i < h * s * v; ++i)
        t.insert(t.end(), {dh, ss, vs});
    return t;
}

} // namespace

TEST(DcpToneCurve, ValuesAndTables)
{
    qmrk_GradationCurve c;
    EXPECT_EQ(c.apply(0.3), 0.3);
    EXPECT_EQ(c.apply(static_cast<unsigned short>(65535)), 1.0);
    EXPECT_DOUBLE_EQ(c.apply(static_cast<unsigned char>(51)), 0.2);
    std::vector<double> table{1, 2};
    c.fillLut(table, 256);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(c.x(0), 0.0);

    c.addPoint(0, 0);
    c.addPoint(1, 1);
    EXPECT_EQ(c.apply(0.25), 0.25);
    EXPECT_EQ(c.apply(-1.0), 0.0);
    EXPECT_EQ(c.apply(2.0), 1.0);
    EXPECT_EQ(c.apply(std::nan("")), 0.0);
    EXPECT_DOUBLE_EQ(c.apply(static_cast<unsigned char>(128)), 128.0 / 255.0);
    // Replacing a point drops the tables: the 8-bit lookup sees the new curve.
    c.addPoint(1, 0.5);
    EXPECT_EQ(c.size(), 2);
    EXPECT_DOUBLE_EQ(c.apply(static_cast<unsigned char>(255)), 0.5);
    EXPECT_DOUBLE_EQ(c.apply(static_cast<unsigned char>(51)), 0.1);
    EXPECT_EQ(c.x(2), 0.0);
    EXPECT_EQ(c.y(-1), 0.0);

    // Binary search, table walk and copies agree on a curve of uneven points.
    qmrk_GradationCurve s;
    for (int i = 0; i <= 40; ++i)
        s.addPoint(std::pow(i / 40.0, 1.7), std::sqrt(i / 40.0));
    s.fillLut(table, 1001);
    ASSERT_EQ(table.size(), 1001u);
    const qmrk_GradationCurve copy = s;
    for (int i = 0; i <= 1000; ++i) {
        ASSERT_NEAR(table[size_t(i)], s.apply(i / 1000.0), 1e-15) << i;
        ASSERT_EQ(copy.apply(i / 1000.0), s.apply(i / 1000.0));
    }
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.apply(0.7), 0.7);
}

TEST(DcpToneCurve, TablesFilledOnceUnderConcurrentLookups)
{
    qmrk_GradationCurve c;
    c.addPoint(0, 0);
    c.addPoint(0.5, 0.8);
    c.addPoint(1, 1);
    std::vector<std::thread> threads;
    std::vector<double> sums(8, 0.0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int v = 0; v < 65536; v += 7)
                sums[size_t(t)] += c.apply(static_cast<unsigned short>(v));
        });
    for (auto& th : threads)
        th.join();
    for (double s : sums)
        EXPECT_EQ(s, sums[0]);
    EXPECT_DOUBLE_EQ(c.apply(static_cast<unsigned short>(32768)), c.apply(32768.0 / 65535.0));
}

TEST(DcpHueSatMap, IdentityShiftAndSaturationCap)
{
    const C::xyzColor colour = fromHsv(1.3, 0.7, 0.6);
    double h0, s0, v0;
    hsvOf(colour, h0, s0, v0);
    ASSERT_NEAR(h0, 1.3, 1e-9);

    struct Case
    {
        const char* name;
        int hd, sd, vd, encoding;
        double dh, ss, vs;
        double h, s, v; // expected HSV
    } cases[] = {
        {"2.5-D identity", 6, 3, 1, 0, 0, 1, 1, 1.3, 0.7, 0.6},
        {"3-D identity, sRGB value axis", 6, 3, 4, 1, 0, 1, 1, 1.3, 0.7, 0.6},
        {"+60 degrees: one sextant", 6, 3, 1, 0, 60, 1, 1, 2.3, 0.7, 0.6},
        {"-120 degrees wraps below 0", 6, 3, 1, 0, -120, 1, 1, 5.3, 0.7, 0.6},
        {"saturation x 2 is cut at 1", 6, 3, 1, 0, 0, 2, 1, 1.3, 1.0, 0.6},
        {"one hue division", 1, 2, 1, 0, 60, 1, 1, 2.3, 0.7, 0.6},
        // Encoding 1 with a 2.5-D table: the value is scaled without any sRGB step.
        {"2.5-D value x 0.5 with encoding 1", 6, 3, 1, 1, 0, 1, 0.5, 1.3, 0.7, 0.3},
        {"3-D value x 0.5 linear", 6, 3, 4, 0, 0, 1, 0.5, 1.3, 0.7, 0.3},
        {"3-D value x 0.5 in sRGB", 6, 3, 4, 1, 0, 1, 0.5, 1.3, 0.7,
         C::sRGB_Gamma_inverse(0.5 * C::sRGB_Gamma_forward(0.6))},
    };
    for (const Case& c : cases) {
        const std::vector<double> t = uniformTable(c.hd, c.sd, c.vd, c.dh, c.ss, c.vs);
        C::xyzColor x = colour;
        Rn::applyHueSatMap(unsigned(c.hd), unsigned(c.sd), unsigned(c.vd), t.data(), c.encoding, x);
        double h, s, v;
        hsvOf(x, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-9) << c.name;
        EXPECT_NEAR(s, c.s, 1e-9) << c.name;
        EXPECT_NEAR(v, c.v, 1e-9) << c.name;
    }
}

TEST(DcpHueSatMap, InterpolatesBetweenDivisionsAndSurvivesWildEntries)
{
    // Six hue divisions, two saturation divisions; the hue shift rises with the hue index, so a
    // hue halfway between divisions 1 and 2 gets the mean of their shifts (interpolated over
    // saturation too, where both saturation rows are equal).
    std::vector<double> t;
    for (int h = 0; h < 6; ++h)
        for (int s = 0; s < 2; ++s)
            t.insert(t.end(), {6.0 * h, 1.0, 1.0});
    C::xyzColor x = fromHsv(1.5, 0.5, 0.5);
    Rn::applyHueSatMap(6, 2, 1, t.data(), 0, x);
    double h, s, v;
    hsvOf(x, h, s, v);
    EXPECT_NEAR(h, 1.5 + 9.0 / 60.0, 1e-9);

    // Hue 5.5 lies between the last division and the first (the hue wraps round).
    x = fromHsv(5.5, 0.5, 0.5);
    Rn::applyHueSatMap(6, 2, 1, t.data(), 0, x);
    hsvOf(x, h, s, v);
    EXPECT_NEAR(h, 5.5 + 15.0 / 60.0, 1e-9);

    // A shift no addition of 6 can bring back, infinite and NaN inputs: finite results in 0..1.
    const std::vector<double> wild = uniformTable(6, 2, 1, 1e30, 1e30, -1e30);
    for (C::xyzColor c : {fromHsv(1, 0.5, 0.5), C::xyzColor{INFINITY, 0.5, 0.5},
                          C::xyzColor{std::nan(""), 0.2, 0.1}}) {
        Rn::applyHueSatMap(6, 2, 1, wild.data(), 0, c);
        for (double comp : {c.X, c.Y, c.Z}) {
            EXPECT_GE(comp, 0.0);
            EXPECT_LE(comp, 1.0);
        }
    }
    // Dimensions that cannot address a table leave the colour alone.
    C::xyzColor same{0.3, 0.4, 0.5};
    Rn::applyHueSatMap(6, 1, 1, t.data(), 0, same);
    Rn::applyHueSatMap(6, 2, 1, nullptr, 0, same);
    EXPECT_EQ(same.X, 0.3);
    EXPECT_EQ(same.Z, 0.5);
}

TEST(DcpHueSatMap, CreateAndFill)
{
    qmrk_DcpData d;
    EXPECT_EQ(Rn::createHueSatMap(d, 5000), nullptr);
    d.hueSatMapDims = {2, 2, 1};
    EXPECT_EQ(Rn::createHueSatMap(d, 5000), nullptr);
    d.hueSatMapData2 = uniformTable(2, 2, 1, 10, 1, 1);
    double* t = Rn::createHueSatMap(d, 5000);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0], 10.0);
    delete[] t;
    // Both tables: blended by the weight of the first matrix (A and D65 at 4000 K).
    d.hueSatMapData1 = uniformTable(2, 2, 1, 20, 1, 1);
    d.lightSource1 = 17;
    d.lightSource2 = 21;
    t = Rn::createHueSatMap(d, 4000);
    const double w = d.weightFromTemperature(4000);
    EXPECT_NEAR(t[9], w * 20 + (1 - w) * 10, 1e-12);
    delete[] t;
    // Tables of different lengths: the first alone.
    d.hueSatMapData2.resize(3);
    t = Rn::createHueSatMap(d, 4000);
    EXPECT_EQ(t[0], 20.0);
    delete[] t;
    for (const std::vector<int>& bad : {std::vector<int>{0, 2, 1}, std::vector<int>{2, 1, 1},
                                        std::vector<int>{2, 2, 0}, std::vector<int>{2, 2}}) {
        d.hueSatMapDims = bad;
        EXPECT_EQ(Rn::createHueSatMap(d, 4000), nullptr);
    }

    std::vector<double> v(7 * 3, 5.0);
    Rn::fillHueSatMap(v, {2, 2, 2}); // asks for 8 entries, the table holds 7
    EXPECT_EQ(v[18], 0.0);
    EXPECT_EQ(v[19], 1.0);
    EXPECT_EQ(v[20], 1.0);
    double raw[6] = {5, 5, 5, 5, 5, 5};
    Rn::fillHueSatMap(raw, 1, 2, 1);
    EXPECT_EQ(raw[3], 0.0);
    EXPECT_EQ(raw[5], 1.0);
    Rn::fillHueSatMap(nullptr, 1, 2, 1);
}

TEST(DcpRendering, XyzEncoding)
{
    const struct
    {
        double in;
        quint16 out;
    } cases[] = {{1.0, 32768},  {0.0, 0},         {-0.2, 0},           {1.99998, 65535},
                 {2.5, 65535}, {0.5 / 32768, 1}, {0.49 / 32768, 0},  {0.96422, 31596},
                 {NAN, 0},     {INFINITY, 65535}};
    for (const auto& c : cases)
        EXPECT_EQ(Rn::encodeXYZ(c.in), c.out) << c.in;
}

TEST(DcpRendering, DumpsAsDebugLines)
{
    qmrk_GradationCurve c;
    for (int i = 0; i <= 40; ++i)
        c.addPoint(i / 40.0, i / 40.0);
    vxCaptureLog();
    Rn::dumpCurve(c, "tc");
    const QStringList curve = QString::fromStdString(vxCapturedLog()).split('\n', Qt::SkipEmptyParts);
    // 41 points: every 16th (0, 16, 32) and the last.
    ASSERT_EQ(curve.size(), 4);
    EXPECT_EQ(curve[0], "tc[  0.000000] =   0.000000");
    EXPECT_EQ(curve[1], "  [  0.400000] =   0.400000 - approx.slope =   1.000000");
    EXPECT_EQ(curve[3], "  [  1.000000] =   1.000000");

    const double m[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const double v[3] = {0.5, 1, -1};
    vxCaptureLog();
    Rn::dumpMatrix(m, nullptr);
    Rn::dumpVector(v, "v");
    EXPECT_EQ(vxCapturedLog(),
              "matrix =   1.000000   2.000000   3.000000\n"
              "           4.000000   5.000000   6.000000\n"
              "           7.000000   8.000000   9.000000\n"
              "v =   0.500000\n"
              "      1.000000\n"
              "     -1.000000\n");

    std::vector<double> t(3 * 4 * 2 * 1);
    Rn::fillHueSatMap(t, {4, 2, 1});
    vxCaptureLog();
    Rn::dumpHueSatMap(t, {4, 2, 1}, nullptr);
    Rn::dumpHueSatMap(t, {4, 3, 1}, nullptr); // more entries than the table holds: nothing
    const QStringList map = QString::fromStdString(vxCapturedLog()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(map.size(), 1 + 3 * 4 * 3);
    EXPECT_EQ(map[0], "hueSatMap           :   hueDim = 4   satDim = 2   valDim = 1");
    EXPECT_EQ(map[1], "         [ 0, 0, 0] :   hDelta =   0.000000   sScale =   1.000000   vScale =   1.000000");
}
