// Two-profile colour matching: paths, black-point compensation and its estimate, camera profiles
// as source (colours and images alike), settings that rebuild the worlds, QImage matching, the
// self tests' tables and the image dumps. Expected values come from hand derivations (in the
// comments) and from LittleCMS's own conversions.

#include "DcpTestWriter.h"
#include "vx_test_log.h"
#include "qmrk_ColorImageIF.h"
#include "qmrk_ColorMatch.h"
#include "qmrk_ColorProfileDCP.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QImage>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using P = qmrk_ColorProfileIF;
using M = qmrk_ColorMatchIF;
using C = qmrk_ColorimetryIF;
using R = qmrk_DcpReader;
using WIF = qmrk_ColorWorldIF;

namespace {

std::unique_ptr<P> profile(P* p)
{
    return std::unique_ptr<P>(p);
}

std::unique_ptr<qmrk_ColorMatch> match(const P* src, const P* dst, int intent, double sbp = -1, double dbp = -1)
{
    return std::unique_ptr<qmrk_ColorMatch>(static_cast<qmrk_ColorMatch*>(
        M::createColorMatch(src, dst, WIF::eRenderingIntent(intent), sbp, dbp)));
}

// A camera profile whose colour matrix is 2 x identity: camera RGB renders as half its value in
// XYZ, so a match that took camera RGB for XYZ would be off by a factor of two.
std::unique_ptr<P> cameraProfile(bool withCurve = false)
{
    DcpTestWriter w;
    const double m[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    w.addMatrix(R::eTag_ColorMatrix1, m);
    w.addShort(R::eTag_CalibrationIlluminant1, 23);
    if (withCurve)
        w.addFloats(R::eTag_ProfileToneCurve, {0, 0, 0.5f, 0.7f, 1, 1});
    return profile(P::createProfile(w.bytes()));
}

C::LabColor labOf(double X, double Y, double Z)
{
    const cmsCIEXYZ w{0.96422, 1.0, 0.82521}, xyz{X / 100, Y / 100, Z / 100};
    cmsCIELab lab;
    cmsXYZ2Lab(&w, &lab, &xyz);
    return {lab.L, lab.a, lab.b};
}

quint16 wordAt(const qmrk_ColorImageIF& img, int c, int k)
{
    quint16 w;
    std::memcpy(&w, img.data(0, c, k), 2);
    return w;
}

void setWord(qmrk_ColorImageIF& img, int c, int k, quint16 v)
{
    std::memcpy(img.data(0, c, k), &v, 2);
}

} // namespace

TEST(ColorMatch, BlackPointCompensationCases)
{
    auto srgb = profile(P::createSRGBProfile());
    auto xyz = profile(P::createXYZProfile());
    ASSERT_TRUE(srgb && xyz);
    const C::XYZColor in[2] = {{9.6422, 10, 8.2521}, {96.422, 100, 82.521}};
    C::XYZColor out[2];

    // 0 and 0: k = 1, nothing moves.
    auto m0 = match(srgb.get(), xyz.get(), 4, 0, 0);
    m0->updateMatchWorld();
    EXPECT_EQ(m0->blackPointCompensationScaleFactor(), 1.0);
    ASSERT_TRUE(m0->applyBlackPointCompensation(in, out, 2));
    EXPECT_EQ(out[0].Y, 10.0);

    // Source 10, destination 0: k = 1 / 0.9; Y 10 -> 10/0.9 + (1 - 1/0.9) 100 = 0, Y 100 -> 100.
    auto m1 = match(srgb.get(), xyz.get(), 4, 10, 0);
    m1->updateMatchWorld();
    EXPECT_NEAR(m1->blackPointCompensationScaleFactor(), 1 / 0.9, 1e-15);
    ASSERT_TRUE(m1->applyBlackPointCompensation(in, out, 2));
    EXPECT_NEAR(out[0].Y, 0.0, 1e-12);
    EXPECT_NEAR(out[0].X, 0.0, 1e-12);
    EXPECT_NEAR(out[1].Y, 100.0, 1e-12);
    EXPECT_NEAR(out[1].Z, 82.521, 1e-12);
    // The same on a 16-bit XYZ image (32768 = 100); an 8-bit one is refused.
    std::unique_ptr<qmrk_ColorImageIF> img(qmrk_ColorImageIF::createColorImage(2, 1, P::eColorSpace_XYZ, 16, 3, 0, false));
    setWord(*img, 0, 1, 3277); // Y 10.0006 -> 0.0007, stored as 0.0007 x 327.68 = 0.2 -> 0
    setWord(*img, 1, 1, 32768);
    ASSERT_TRUE(m1->applyBlackPointCompensation(*img));
    EXPECT_EQ(wordAt(*img, 0, 1), 0);
    EXPECT_EQ(wordAt(*img, 1, 1), 32768);
    std::unique_ptr<qmrk_ColorImageIF> img8(qmrk_ColorImageIF::createColorImage(2, 1, P::eColorSpace_XYZ, 8, 3, 0, false));
    EXPECT_FALSE(m1->applyBlackPointCompensation(*img8));

    // A source black point of 100 gives no k: the compensated operations fail, outputs untouched.
    auto m2 = match(srgb.get(), xyz.get(), 4, 100, 0);
    const C::rgbColor grey{0.5, 0.5, 0.5};
    C::XYZColor untouched{-1, -1, -1};
    EXPECT_FALSE(m2->matchColors(&grey, &untouched, 1, false, false));
    EXPECT_EQ(untouched.Y, -1.0);
    EXPECT_EQ(m2->blackPointCompensationScaleFactor(), -1.0);
}

TEST(ColorMatch, EstimatedBlackPoints)
{
    auto lab = profile(P::createLabProfile());
    auto srgb = profile(P::createSRGBProfile());
    auto cam = cameraProfile();
    ASSERT_TRUE(lab && srgb && cam);
    auto m = match(srgb.get(), lab.get(), 1);
    EXPECT_EQ(m->estimateBlackPoint(lab.get()), 0.0);
    EXPECT_EQ(m->estimateBlackPoint(cam.get()), -1.0);
    EXPECT_EQ(m->estimateBlackPoint(nullptr), -1.0);
    const double bp = m->estimateBlackPoint(srgb.get());
    EXPECT_GE(bp, 0.0);
    EXPECT_LT(bp, 0.5);
    // Automatic black points with intent 4 are estimated when the worlds are built.
    auto a = match(srgb.get(), lab.get(), 4, M::c_blackPointComp_auto, M::c_blackPointComp_auto);
    a->updateMatchWorld();
    EXPECT_EQ(a->destinationBlackPointInUse(), 0.0);
    EXPECT_EQ(a->sourceBlackPointInUse(), bp);
}

TEST(ColorMatch, ChecksSpacesAndProfiles)
{
    auto srgb = profile(P::createSRGBProfile());
    auto xyz = profile(P::createXYZProfile());
    auto lab = profile(P::createLabProfile());
    const C::rgbColor rgb{0.2, 0.4, 0.6};
    C::LabColor l{-7, -7, -7};
    // RGB to XYZ match asked for Lab: false, output untouched.
    auto m = match(srgb.get(), xyz.get(), 1);
    EXPECT_FALSE(m->matchColors(&rgb, &l, 1));
    EXPECT_EQ(l.L, -7.0);
    C::XYZColor x;
    EXPECT_FALSE(m->matchColors(&rgb, &x, 0, false, false));
    EXPECT_FALSE(m->matchColors(nullptr, &x, 1, false, false));
    ASSERT_TRUE(m->matchColors(&rgb, &x, 1, false, false));

    // A path that opens no profile: every operation fails; a bad path changes nothing.
    std::unique_ptr<M> bad(M::createColorMatch(QStringLiteral("/nonexistent/x.icc"), lab.get(), WIF::eRenderingIntent(1)));
    EXPECT_FALSE(bad->matchColors(&rgb, &l, 1));
    EXPECT_FALSE(m->setInputProfile(QStringLiteral("/nonexistent/x.icc")));
    C::XYZColor again;
    ASSERT_TRUE(m->matchColors(&rgb, &again, 1, false, false));
    EXPECT_EQ(again.Y, x.Y);
    EXPECT_FALSE(std::unique_ptr<M>(M::createColorMatch())->matchColors(&rgb, &l, 1));
    EXPECT_EQ(std::unique_ptr<M>(M::createColorMatch())->temperature(), 0.0);

    // sRGB (0.2, 0.4, 0.6) to Lab agrees with LittleCMS's own transform of the same profiles.
    auto toLab = match(srgb.get(), lab.get(), 1);
    ASSERT_TRUE(toLab->matchColors(&rgb, &l, 1));
    cmsHPROFILE s = cmsOpenProfileFromMem(srgb->buffer().constData(), cmsUInt32Number(srgb->buffer().size()));
    cmsHPROFILE d = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_DBL, d, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    const double in[3] = {0.2, 0.4, 0.6};
    cmsCIELab ref;
    cmsDoTransform(t, in, &ref, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    cmsCloseProfile(d);
    // The worlds run on 16-bit encodings (a* steps of 1/256); LittleCMS here in double precision.
    EXPECT_NEAR(l.L, ref.L, 0.02);
    EXPECT_NEAR(l.a, ref.a, 0.05);
    EXPECT_NEAR(l.b, ref.b, 0.05);
}

TEST(ColorMatch, SixteenBitLabImagesKeepTheirPrecision)
{
    // A 16-bit Lab image through the built-in Lab profile (the chart view's QA measurement) and on
    // to sRGB (its monitor rendering) agrees with LittleCMS's own double-precision transform of the
    // same profile pair: L* must not fall onto steps of 100 / 255 (70 read back as 69.80).
    auto lab = profile(P::createLabProfile());
    auto srgb = profile(P::createSRGBProfile());
    ASSERT_TRUE(lab && srgb);
    const double colours[][3] = {{70.0, 0.0, 0.0},   {20.0, 0.0, 0.0},     {69.9, 3.4, -20.3},
                                 {45.37, -0.5, 0.5}, {99.95, 55.25, -7.7}, {0.3, -1.1, 2.2}};
    const int n = int(sizeof colours / sizeof colours[0]);
    auto image = [n](P::eColorSpace s) {
        return std::unique_ptr<qmrk_ColorImageIF>(qmrk_ColorImageIF::createColorImage(n, 1, s, 16, 3, 0, false));
    };
    auto source = image(P::eColorSpace_Lab);
    std::vector<double> exact(size_t(n) * 3); // the encoded samples, decoded again
    for (int i = 0; i < n; ++i) {
        const quint16 L = quint16(std::lround(colours[i][0] / 100.0 * 65535.0));
        const quint16 a = quint16(std::lround(colours[i][1] * 256.0 + 32768.0));
        const quint16 b = quint16(std::lround(colours[i][2] * 256.0 + 32768.0));
        setWord(*source, i, 0, L);
        setWord(*source, i, 1, a);
        setWord(*source, i, 2, b);
        exact[size_t(3 * i)] = L * 100.0 / 65535.0;
        exact[size_t(3 * i + 1)] = (a - 32768.0) / 256.0;
        exact[size_t(3 * i + 2)] = (b - 32768.0) / 256.0;
    }
    auto reference = [&](const P& d, cmsUInt32Number outType, int intent, std::vector<double>& out) {
        cmsHPROFILE s = cmsOpenProfileFromMem(lab->buffer().constData(), cmsUInt32Number(lab->buffer().size()));
        cmsHPROFILE o = cmsOpenProfileFromMem(d.buffer().constData(), cmsUInt32Number(d.buffer().size()));
        cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_Lab_DBL, o, outType, cmsUInt32Number(intent), 0);
        ASSERT_TRUE(t);
        out.resize(size_t(n) * 3);
        cmsDoTransform(t, exact.data(), out.data(), cmsUInt32Number(n));
        cmsDeleteTransform(t);
        cmsCloseProfile(s);
        cmsCloseProfile(o);
    };
    for (int intent : {1, 3}) {
        SCOPED_TRACE(intent);
        std::vector<double> ref;
        reference(*lab, TYPE_Lab_DBL, intent, ref);
        auto toLab = match(lab.get(), lab.get(), intent);
        auto measured = image(P::eColorSpace_Lab);
        ASSERT_TRUE(toLab->matchImage(*source, *measured, nullptr));
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(wordAt(*measured, i, 0) * 100.0 / 65535.0, ref[size_t(3 * i)], 0.01) << i;
            EXPECT_NEAR((wordAt(*measured, i, 1) - 32768.0) / 256.0, ref[size_t(3 * i + 1)], 0.01) << i;
            EXPECT_NEAR((wordAt(*measured, i, 2) - 32768.0) / 256.0, ref[size_t(3 * i + 2)], 0.01) << i;
        }
        // The monitor side: one L* step of 100 / 255 moves sRGB by about 1 / 400 in the mid-tones.
        reference(*srgb, TYPE_RGB_DBL, intent, ref);
        auto toRGB = match(lab.get(), srgb.get(), intent);
        auto rgb = image(P::eColorSpace_RGB);
        ASSERT_TRUE(toRGB->matchImage(*source, *rgb, nullptr));
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(wordAt(*rgb, i, k) / 65535.0, std::clamp(ref[size_t(3 * i + k)], 0.0, 1.0), 3e-4) << i;
    }
}

TEST(ColorMatch, ChangingTheIntentRebuildsTheWorlds)
{
    auto srgb = profile(P::createSRGBProfile());
    auto xyz = profile(P::createXYZProfile());
    auto m = match(srgb.get(), xyz.get(), 1, 10, 0);
    const C::rgbColor grey{0.5, 0.5, 0.5};
    C::XYZColor rel, bpc, back;
    ASSERT_TRUE(m->matchColors(&grey, &rel, 1, false, false));
    m->setRenderingIntent(WIF::eRenderingIntent_RelativeColorimetricBPC);
    ASSERT_TRUE(m->matchColors(&grey, &bpc, 1, false, false));
    // Compensation with source 10, destination 0: Y' = Y / 0.9 - 100 / 9.
    EXPECT_NEAR(bpc.Y, rel.Y / 0.9 - 100.0 / 9.0, 0.01);
    m->setRenderingIntent(WIF::eRenderingIntent_RelativeColorimetric);
    ASSERT_TRUE(m->matchColors(&grey, &back, 1, false, false));
    EXPECT_EQ(back.Y, rel.Y);
}

TEST(ColorMatch, CameraProfileSourceRendersColoursAndImagesAlike)
{
    auto cam = cameraProfile();
    auto lab = profile(P::createLabProfile());
    auto xyz = profile(P::createXYZProfile());
    ASSERT_TRUE(cam && lab && xyz);
    // Camera (0.2, 0.3, 0.4) through the colour matrix 2 x identity of D50, as a converter
    // renders it: the camera's neutral under D50 at full scale is the white (Y = 1), so the
    // matrix's scale drops out: XYZ (20, 30, 40) on 0..100.
    const C::rgbColor camRgb{0.2, 0.3, 0.4};
    const C::LabColor expect = labOf(20, 30, 40);

    auto m = match(cam.get(), lab.get(), 1);
    C::LabColor l;
    ASSERT_TRUE(m->matchColors(&camRgb, &l, 1));
    EXPECT_NEAR(l.L, expect.L, 0.02);
    EXPECT_NEAR(l.a, expect.a, 0.05);
    EXPECT_NEAR(l.b, expect.b, 0.05);

    C::XYZColor x;
    auto mx = match(cam.get(), xyz.get(), 1);
    ASSERT_TRUE(mx->matchColors(&camRgb, &x, 1, false, false));
    EXPECT_NEAR(x.X, 20.0, 0.01);
    EXPECT_NEAR(x.Y, 30.0, 0.01);
    EXPECT_NEAR(x.Z, 40.0, 0.01);

    // The same pixel as a 16-bit image gives the same Lab.
    std::unique_ptr<qmrk_ColorImageIF> src(qmrk_ColorImageIF::createColorImage(1, 1, P::eColorSpace_RGB, 16, 3, 0, false));
    std::unique_ptr<qmrk_ColorImageIF> dst(qmrk_ColorImageIF::createColorImage(1, 1, P::eColorSpace_Lab, 16, 3, 0, false));
    setWord(*src, 0, 0, 13107); // 0.2
    setWord(*src, 0, 1, 19661); // 0.3
    setWord(*src, 0, 2, 26214); // 0.4
    ASSERT_TRUE(m->matchImage(*src, *dst, nullptr));
    // Within the steps of the 16-bit XYZ between the stages and of the 16-bit Lab (a* 1/256).
    EXPECT_NEAR(wordAt(*dst, 0, 0) * 100.0 / 65535, l.L, 0.01);
    EXPECT_NEAR((wordAt(*dst, 0, 1) - 32768.0) / 256.0, l.a, 0.02);

    // Intent 4 with a camera profile: no black point can be estimated, so the match is refused;
    // with a given source black point it runs.
    auto m4 = match(cam.get(), lab.get(), 4);
    C::LabColor untouched{-3, -3, -3};
    EXPECT_FALSE(m4->matchColors(&camRgb, &untouched, 1));
    EXPECT_EQ(untouched.L, -3.0);
    EXPECT_FALSE(m4->matchImage(*src, *dst, nullptr));
    auto m4b = match(cam.get(), lab.get(), 4, 0.0);
    ASSERT_TRUE(m4b->matchColors(&camRgb, &l, 1));
    EXPECT_NEAR(l.L, expect.L, 0.02);

    // The temperature goes to the match's own copy of the camera profile.
    m->setTemperature(4200);
    EXPECT_EQ(m->temperature(), 4200.0);
    EXPECT_EQ(cam->temperature(), 0.0);
    // So does the shot white, and the match renders anew with it: the shot's camera values of a
    // white patch render neutral.
    P::ShotWhite shot;
    shot.camera[0] = 0.3, shot.camera[1] = 0.5, shot.camera[2] = 0.4;
    shot.reference[0] = 0.9 * 0.96422, shot.reference[1] = 0.9, shot.reference[2] = 0.9 * 0.82521;
    m->setShotWhite(&shot);
    P::ShotWhite none;
    EXPECT_FALSE(cam->shotWhite(none));
    for (int k = 0; k < 3; ++k) setWord(*src, 0, k, quint16(std::lround(shot.camera[k] * 65535.0)));
    ASSERT_TRUE(m->matchImage(*src, *dst, nullptr));
    EXPECT_NEAR((wordAt(*dst, 0, 1) - 32768.0) / 256.0, 0.0, 0.05);
    EXPECT_NEAR((wordAt(*dst, 0, 2) - 32768.0) / 256.0, 0.0, 0.05);
}

TEST(ColorMatch, CameraProfileImageRendering)
{
    auto grey = [] {
        DcpTestWriter w;
        w.addFloats(R::eTag_ProfileToneCurve, {0, 0, 1, 1});
        return profile(P::createProfile(w.bytes()));
    }();
    auto ident = [] {
        DcpTestWriter w;
        const double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        w.addMatrix(R::eTag_ColorMatrix1, m);
        return profile(P::createProfile(w.bytes()));
    }();
    ASSERT_TRUE(grey && ident);
    const auto* g = dynamic_cast<const qmrk_ColorProfileDCPIF*>(grey.get());
    const auto* i = dynamic_cast<const qmrk_ColorProfileDCPIF*>(ident.get());
    ASSERT_TRUE(g && i);
    auto image = [](P::eColorSpace s, int bits, int ch) {
        return std::unique_ptr<qmrk_ColorImageIF>(qmrk_ColorImageIF::createColorImage(1, 1, s, bits, ch, 0, false));
    };

    // Full scale through an identity matrix and an empty curve: every channel at the raw white
    // level. A converter balances the shot on the matrix's neutral and clips each channel at the
    // white level after it, so full scale renders as the white: D50 at Y 1, where unclipped camera
    // values 1, 1, 1 would give XYZ 1, 1, 1 beyond ProPhoto RGB. D50 lies a hair beyond ProPhoto's
    // blue (the DNG code's matrix), which the converter clips: 31596, 32768, 27037 (rounded).
    auto white = image(P::eColorSpace_RGB, 8, 3);
    std::memset(white->data(0, 0, 0), 255, 3);
    auto out = image(P::eColorSpace_XYZ, 16, 3);
    ASSERT_TRUE(i->matchImage(*white, *out, nullptr));
    {
        const double toProPhoto[3][3] = {{1.3457530096, -0.25560312, -0.0510246682},
                                         {-0.5444259963, 1.5080962194, 0.0204718467},
                                         {0.0, 0.0, 1.2119675456}};
        double back[3][3];
        ASSERT_TRUE(C::invert(toProPhoto, back));
        const double d50[3] = {0.96422, 1.0, 0.82521};
        double rgb[3], expected[3];
        C::mult(toProPhoto, d50, rgb);
        for (double& v : rgb) v = std::min(v, 1.0);
        C::mult(back, rgb, expected);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(wordAt(*out, 0, k), expected[k] * 32768.0, 1.0) << k;
    }
    // Into an 8-bit destination, or into one that is not XYZ: refused.
    auto out8 = image(P::eColorSpace_XYZ, 8, 3);
    EXPECT_FALSE(i->matchImage(*white, *out8, nullptr));
    auto lab16 = image(P::eColorSpace_Lab, 16, 3);
    EXPECT_FALSE(i->matchImage(*white, *lab16, nullptr));

    // Grey profile, sample 255: L* 100, the D50 white x 32768 (31596, 32768, 27040).
    auto g8 = image(P::eColorSpace_Gray, 8, 1);
    *g8->data(0, 0, 0) = 255;
    ASSERT_TRUE(g->matchImage(*g8, *out, nullptr));
    EXPECT_EQ(wordAt(*out, 0, 0), 31596);
    EXPECT_EQ(wordAt(*out, 0, 1), 32768);
    EXPECT_EQ(wordAt(*out, 0, 2), 27040);
    // The grey image is no RGB image for the RGB profile, and vice versa.
    EXPECT_FALSE(i->matchImage(*g8, *out, nullptr));
    EXPECT_FALSE(g->matchImage(*white, *out, nullptr));
    // 12-bit data in words are read on their own full scale (4095 is white).
    auto w12 = image(P::eColorSpace_RGB, 12, 3);
    for (int k = 0; k < 3; ++k)
        setWord(*w12, 0, k, 4095);
    auto out12 = image(P::eColorSpace_XYZ, 16, 3);
    ASSERT_TRUE(i->matchImage(*w12, *out12, nullptr));
    ASSERT_TRUE(i->matchImage(*white, *out, nullptr));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(wordAt(*out12, 0, k), wordAt(*out, 0, k)) << k;
}

TEST(ColorMatch, QImagesMatchedIntoDetachedOutput)
{
    auto srgb = profile(P::createSRGBProfile());
    auto adobe = profile(P::createAdobeRGBProfile());
    auto m = match(srgb.get(), adobe.get(), 1);
    QImage a(2, 1, QImage::Format_ARGB32);
    a.setPixel(0, 0, qRgba(255, 0, 0, 255));
    a.setPixel(1, 0, qRgba(20, 200, 90, 255));
    const QImage shared = a; // shares a's pixels until one of them is written
    ASSERT_TRUE(m->matchImage(a, a));
    EXPECT_EQ(shared.pixel(0, 0), qRgba(255, 0, 0, 255)) << "the shared copy must not change";
    EXPECT_NE(a.pixel(0, 0), shared.pixel(0, 0));
    EXPECT_LT(qRed(a.pixel(0, 0)), 255);
    QImage small(1, 1, QImage::Format_ARGB32);
    EXPECT_FALSE(m->matchImage(a, small));
    QImage indexed(2, 1, QImage::Format_Indexed8);
    EXPECT_FALSE(m->matchImage(indexed, a));
}

TEST(ColorMatch, SelfTestsPrintTheirTables)
{
    QStringList captured;
    {
        vx_LogCapture log;
        M::test();
        M::testBlackPointCompensation();
        M::testCMYK();
        captured = log.lines();
    }
    const QString all = captured.join('\n');
    // The tables are for reading: they go to the test's output too.
    std::printf("%s\n", qPrintable(all));
    EXPECT_TRUE(all.contains("*** qmrk_ColorMatch::testMatchColorsLab ***"));
    EXPECT_TRUE(all.contains("*** qmrk_ColorMatch::testMatchImageLab ***"));
    // White with the Adobe matrix: XYZ (96.40, 100.00, 82.50), L* 100; matched by our worlds.
    const int white = captured.indexOf(QRegularExpression("^ 1:   255.00 255.00 255.00    96.40 100.00  82.50   100.00 .*"));
    ASSERT_GE(white, 0) << qPrintable(all);
    EXPECT_GT(captured[white].size(), 100) << "the matched Lab and deltaE follow";
    EXPECT_TRUE(all.contains("*** qmrk_ColorMatch::testBlackPointCompensation ***"));
    EXPECT_TRUE(all.contains("*** qmrk_ColorMatch::testCMYK ***"));
}

TEST(ColorMatch, ImageDumps)
{
    uchar bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uchar(i);
    QStringList captured;
    {
        vx_LogCapture log;
        qmrk_ColorMatch::dumpImage("img", bytes, 2, 2, 8);
        std::unique_ptr<qmrk_ColorImageIF> w(qmrk_ColorImageIF::createColorImage(1, 1, P::eColorSpace_RGB, 16, 3, 0, false));
        setWord(*w, 0, 0, 0xABCD);
        qmrk_ColorMatch::dumpImage("w", *w);
        qmrk_ColorMatch::dumpImage("none", bytes, 0, 2, 8);
        captured = log.lines();
    }
    ASSERT_EQ(captured.size(), 3);
    EXPECT_EQ(captured[0], "img(0):  00 01 02 03  04 05 06 07");
    EXPECT_EQ(captured[1], "img(1):  08 09 0A 0B  0C 0D 0E 0F");
    EXPECT_EQ(captured[2], "w(0):  ABCD 0000 0000");
}

TEST(ColorMatch, CreateMatchedRendersACameraImage)
{
    // An image of camera values with the camera profile attached, matched into Lab: the pixel
    // (0.2, 0.3, 0.4) renders as XYZ (20, 30, 40) before the Lab conversion.
    auto cam = cameraProfile();
    auto lab = profile(P::createLabProfile());
    std::unique_ptr<qmrk_ColorImageIF> src(qmrk_ColorImageIF::createColorImage(1, 1, P::eColorSpace_RGB, 16, 3, 0, false));
    setWord(*src, 0, 0, 13107);
    setWord(*src, 0, 1, 19661);
    setWord(*src, 0, 2, 26214);
    src->setColorProfile(cam.get());
    std::unique_ptr<qmrk_ColorImageIF> out(src->createMatched(lab.get(), 1, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->colorSpace(), P::eColorSpace_Lab);
    EXPECT_NEAR(wordAt(*out, 0, 0) * 100.0 / 65535, labOf(20, 30, 40).L, 0.02);
    // Intent 4: the camera profile has no black point to estimate, so nothing is made.
    EXPECT_FALSE(std::unique_ptr<qmrk_ColorImageIF>(src->createMatched(lab.get(), 4, nullptr)));
}
