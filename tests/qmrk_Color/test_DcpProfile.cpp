// The camera profile behind the profile interface: factories, validity, the interface's answers,
// copies, and the rendering of single pixels.

#include "DcpTestWriter.h"
#include "qmrk_ColorProfileDCP.h"

#include <gtest/gtest.h>

#include "vx_test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

using P = qmrk_ColorProfileIF;
using D = qmrk_ColorProfileDCP;
using R = qmrk_DcpReader;
using Ptr = std::unique_ptr<P>;

namespace {


QByteArray dualProfile(const QByteArray& name)
{
    DcpTestWriter w;
    w.addMatrix(R::eTag_ColorMatrix1, kDcpSampleColorMatrix);
    w.addMatrix(R::eTag_ColorMatrix2, kDcpSampleColorMatrix2);
    w.addShort(R::eTag_CalibrationIlluminant1, 17);
    w.addShort(R::eTag_CalibrationIlluminant2, 21);
    if (!name.isEmpty())
        w.addText(R::eTag_ProfileName, name);
    w.addData(R::eTag_DNGPrivateData, 1, 11, QByteArray("Quellmarke\0", 11));
    return w.bytes();
}


} // namespace

TEST(DcpProfile, BytesFactoryAndInterfaceAnswers)
{
    // Seven bytes or a TIFF header read nothing: no camera profile, although there are bytes.
    for (const QByteArray& b : {QByteArray("IIRC\x08\0\0", 7), QByteArray("II*\0\x08\0\0\0\0\0", 10)}) {
        EXPECT_FALSE(Ptr(D::createProfile(b)));
        EXPECT_EQ(D(b).dataColorSpace(), P::eColorSpace_Gray);
    }
    EXPECT_FALSE(Ptr(D::createProfile(QByteArray())));

    const QByteArray bytes = dualProfile("Cam Standard");
    Ptr p(P::createProfile(bytes)); // through the interface's dispatch ("IIRC")
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isDCP());
    EXPECT_EQ(p->dataColorSpace(), P::eColorSpace_RGB);
    EXPECT_EQ(p->profileConnectionSpace(), P::eColorSpace_XYZ);
    EXPECT_EQ(p->profileClass(), P::eProfileClass_Input);
    EXPECT_EQ(p->description(), "Cam Standard");
    EXPECT_EQ(p->buffer(), bytes);
    EXPECT_TRUE(p->path().isEmpty());
    EXPECT_EQ(p->lightSource1(), 17);
    EXPECT_EQ(p->lightSource2(), 21);
    EXPECT_EQ(p->privateData(), QByteArray("Quellmarke\0", 11));
    EXPECT_EQ(p->temperature(), 0.0);
    p->setTemperature(4000);
    EXPECT_EQ(p->temperature(), 4000.0);
    // (1/4000 - 1/6500) / (1/2850 - 1/6500): standard light A at 2850 K, as raw converters take it.
    EXPECT_NEAR(static_cast<D*>(p.get())->getWeightFromTemperature(), 0.4880, 1e-4);

    // No ICC tag answers.
    double m[3][3];
    P::xyzColor xyz;
    std::vector<int> curve;
    int status = 0;
    EXPECT_FALSE(p->save(QDir::temp().filePath("never.dcp")));
    EXPECT_FALSE(p->getColorants(m));
    EXPECT_FALSE(p->getMatrixTag(P::eTag_chromaticAdaptation, m));
    EXPECT_FALSE(p->getTRCTag(P::eTag_redTRC, curve, nullptr));
    EXPECT_FALSE(p->getXYZTag(P::eTag_mediaWhitePoint, xyz, &status));
    EXPECT_EQ(status, -1);
    status = 0;
    EXPECT_FALSE(p->setXYZTag(P::eTag_mediaWhitePoint, xyz, &status));
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(p->getXYZTag(P::eTag_mediaWhitePoint, xyz, nullptr));
}

TEST(DcpProfile, PathFactoryKeepsNoBytesAndFollowsTheFile)
{
    QTemporaryDir dir;
    const QString named = vxWriteFile(dir.filePath("cam.v2.dcp"), dualProfile("From The File"));
    const QString unnamed = vxWriteFile(dir.filePath("cam.v3.dcp"), dualProfile(QByteArray()));
    Ptr a(P::createProfile(named));
    Ptr b(P::createProfile(unnamed));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->buffer().isEmpty());
    EXPECT_EQ(a->path(), named);
    EXPECT_EQ(a->description(), "From The File");
    EXPECT_EQ(b->description(), "cam.v3"); // the complete base name
    EXPECT_EQ(a->lightSource2(), 21);
    // A big-endian ("MMCR") file opened by path reads like its little-endian twin.
    DcpTestWriter mm(true);
    mm.addMatrix(R::eTag_ColorMatrix1, kDcpSampleColorMatrix);
    mm.addShort(R::eTag_CalibrationIlluminant1, 21);
    mm.addText(R::eTag_ProfileName, "Big endian");
    Ptr big(P::createProfile(vxWriteFile(dir.filePath("mm.dcp"), mm.bytes())));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->description(), "Big endian");
    EXPECT_EQ(big->lightSource1(), 21);
    EXPECT_EQ(big->dataColorSpace(), P::eColorSpace_RGB);
    double m[3][3];
    ASSERT_TRUE(static_cast<D*>(big.get())->getColorMatrix(m));
    EXPECT_NEAR(m[1][2], kDcpSampleColorMatrix[1][2], 1e-12);
    QFile::remove(unnamed);
    EXPECT_FALSE(b->isValid());
    EXPECT_FALSE(Ptr(P::createProfile(unnamed)));
    EXPECT_FALSE(Ptr(P::createProfile(dir.path() + "/folder.dcp"))) << "no file there";
    QDir(dir.path()).mkdir("folder.dcp");
    EXPECT_FALSE(Ptr(P::createProfile(dir.path() + "/folder.dcp"))) << "a folder is no profile";
}

TEST(DcpProfile, CopiesReadAgainAndKeepTheTemperature)
{
    QTemporaryDir dir;
    const QString path = vxWriteFile(dir.filePath("c.dcp"), dualProfile("Copy me"));
    for (bool fromPath : {false, true}) {
        Ptr src(fromPath ? P::createProfile(path) : P::createProfile(dualProfile("Copy me")));
        ASSERT_TRUE(src);
        src->setTemperature(5000);
        src->setExposure(0.7);
        P::ShotWhite shot;
        shot.camera[0] = 0.4, shot.camera[1] = 0.8, shot.camera[2] = 0.5;
        shot.reference[1] = 0.9, shot.hasLight = true, shot.light[0] = shot.light[1] = shot.light[2] = 1.0;
        src->setShotWhite(&shot);
        Ptr copy(P::createProfile(*src));
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->isDCP());
        EXPECT_EQ(copy->temperature(), 5000.0);
        EXPECT_EQ(copy->exposure(), 0.7);
        P::ShotWhite kept;
        ASSERT_TRUE(copy->shotWhite(kept));
        EXPECT_TRUE(kept == shot);
        copy->setShotWhite(nullptr);
        EXPECT_FALSE(copy->shotWhite(kept));
        EXPECT_EQ(copy->path(), src->path());
        EXPECT_EQ(copy->description(), "Copy me");
        double a[3][3], b[3][3];
        ASSERT_TRUE(static_cast<D*>(src.get())->getColorMatrix(a));
        ASSERT_TRUE(static_cast<D*>(copy.get())->getColorMatrix(b));
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(a[i / 3][i % 3], b[i / 3][i % 3]);
    }
    // A camera profile made from an ICC profile has neither path nor bytes: invalid, so null.
    Ptr lab(P::createLabProfile());
    ASSERT_TRUE(lab);
    EXPECT_FALSE(Ptr(D::createProfile(*lab)));
    D fromIcc(*lab);
    EXPECT_FALSE(fromIcc.isValid());
}

TEST(DcpProfile, PixelRendering)
{
    using Rn = qmrk_DcpRendering;
    qmrk_GradationCurve empty, identity;
    identity.addPoint(0, 0);
    identity.addPoint(1, 1);

    // The D50 white through an identity matrix and an empty curve: ProPhoto 1, 1, 1 (within
    // 1e-4: what lies a hair beyond is clipped) and back, 0.96422 x 32768 = 31595.6, 32768,
    // 0.82521 x 32768 = 27040.5.
    Rn::PixelSetup s;
    s.hasMatrix = true;
    qmrk_ColorimetryIF::setUnity(s.cam2xyz);
    s.toneCurve = &empty;
    const double white[3] = {0.96422, 1.0, 0.82521};
    qmrk_ColorimetryIF::xyzColor xyz;
    ASSERT_TRUE(Rn::renderPixel(s, white, 3, xyz));
    EXPECT_NEAR(Rn::encodeXYZ(xyz.X), 31596, 4);
    EXPECT_NEAR(Rn::encodeXYZ(xyz.Y), 32768, 4);
    EXPECT_NEAR(Rn::encodeXYZ(xyz.Z), 27040, 4);
    // A colour beyond ProPhoto (XYZ 1, 1, 1 has red 1.039 and blue 1.212) is clipped to it.
    const double e[3] = {1.0, 1.0, 1.0};
    ASSERT_TRUE(Rn::renderPixel(s, e, 3, xyz));
    const double out[3] = {xyz.X, xyz.Y, xyz.Z};
    double rgb[3];
    Rn::xyzToProPhoto(out, rgb);
    EXPECT_NEAR(rgb[0], 1.0, 1e-9);
    EXPECT_NEAR(rgb[1], -0.5444259963 + 1.5080962194 + 0.0204718467, 1e-9);
    EXPECT_NEAR(rgb[2], 1.0, 1e-9);

    // A grey profile with the curve (0, 0), (1, 1): sample 255 is L* 100, the D50 white:
    // 0.96422 x 32768 = 31595.6, 32768, 0.82521 x 32768 = 27040.5 (rounded half away).
    Rn::PixelSetup g;
    g.toneCurve = &identity;
    const double one[1] = {255 / 255.0};
    ASSERT_TRUE(Rn::renderPixel(g, one, 1, xyz));
    EXPECT_EQ(Rn::encodeXYZ(xyz.X), 31596);
    EXPECT_EQ(Rn::encodeXYZ(xyz.Y), 32768);
    EXPECT_EQ(Rn::encodeXYZ(xyz.Z), 27040);
    // A grey profile without curve, two channels, three channels without a matrix: refused.
    g.toneCurve = &empty;
    EXPECT_FALSE(Rn::renderPixel(g, one, 1, xyz));
    EXPECT_FALSE(Rn::renderPixel(s, white, 2, xyz));
    s.hasMatrix = false;
    EXPECT_FALSE(Rn::renderPixel(s, white, 3, xyz));
}

// A camera profile's tone curve works on linear ProPhoto RGB and keeps the hue: the largest and
// the smallest component go through the curve, the middle one keeps its place between them
// (computed here from the DNG reference code's rule); what lies outside ProPhoto is clipped.
TEST(DcpProfile, TheToneCurveKeepsTheHueInProPhoto)
{
    using Rn = qmrk_DcpRendering;
    qmrk_GradationCurve curve; // x^0.5 in 64 pieces
    for (int i = 0; i <= 64; ++i)
        curve.addPoint(i / 64.0, std::sqrt(i / 64.0));
    Rn::PixelSetup s;
    s.hasMatrix = true;
    s.toneCurve = &curve;
    // The matrix is ProPhoto to XYZ, so camera values are ProPhoto values.
    const double unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
        double column[3];
        Rn::proPhotoToXyz(unit[k], column);
        for (int r = 0; r < 3; ++r) s.cam2xyz[r][k] = column[r];
    }
    const struct
    {
        double rgb[3];
        double expected[3];
    } cases[] = {
        // large, middle, small in every order: middle = f(s) + (f(l) - f(s)) (m - s) / (l - s)
        {{0.64, 0.36, 0.16}, {0.8, 0.4 + 0.4 * 0.2 / 0.48, 0.4}},
        {{0.16, 0.64, 0.36}, {0.4, 0.8, 0.4 + 0.4 * 0.2 / 0.48}},
        {{0.36, 0.16, 0.64}, {0.4 + 0.4 * 0.2 / 0.48, 0.4, 0.8}},
        // two equal, three equal: each through the curve
        {{0.25, 0.25, 0.64}, {0.5, 0.5, 0.8}},
        {{0.49, 0.49, 0.49}, {0.7, 0.7, 0.7}},
        // beyond ProPhoto: clipped to 0 .. 1 before the curve
        {{1.44, -0.2, 0.25}, {1.0, 0.0, 0.25}},
    };
    for (const auto& c : cases) {
        qmrk_ColorimetryIF::xyzColor xyz;
        ASSERT_TRUE(Rn::renderPixel(s, c.rgb, 3, xyz));
        const double out[3] = {xyz.X, xyz.Y, xyz.Z};
        double rgb[3];
        Rn::xyzToProPhoto(out, rgb);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], c.expected[k], 2e-3) << c.rgb[0] << " " << k;
    }
}

// A camera profile renders at its exposure as a raw converter's exposure setting does: linear
// ProPhoto RGB times 2^EV before the tone curve, EV the exposure set plus the baseline exposure
// offset the profile holds. The colour matrix is ProPhoto's own under D50, so camera values are
// ProPhoto values (the camera's neutral under D50 at full scale is the white).
TEST(DcpProfile, TheExposureScalesLinearProPhotoBeforeTheCurve)
{
    using Rn = qmrk_DcpRendering;
    // XYZ (D50) to linear ProPhoto RGB, the DNG reference code's matrix.
    const double toCamera[3][3] = {{1.3457530096, -0.25560312, -0.0510246682},
                                   {-0.5444259963, 1.5080962194, 0.0204718467},
                                   {0.0, 0.0, 1.2119675456}};
    for (const bool withCurve : {false, true})
    for (const double offset : {0.0, 1.0, -0.5}) {
        DcpTestWriter w;
        w.addMatrix(R::eTag_ColorMatrix1, toCamera);
        w.addShort(R::eTag_CalibrationIlluminant1, 23);
        if (withCurve) w.addFloats(R::eTag_ProfileToneCurve, {0, 0, 0.5f, 0.75f, 1, 1});
        if (offset != 0.0)
            w.addData(R::eTag_BaselineExposureOffset, 10, 1,
                      w.u32(quint32(qint32(offset * 100))) + w.u32(100));
        Ptr p(P::createProfile(w.bytes()));
        ASSERT_TRUE(p);
        const double camera[3] = {0.2, 0.1, 0.05};
        for (const double ev : {0.0, 1.0, -1.0}) {
            p->setExposure(ev);
            qmrk_DcpRendering::PixelSetup setup;
            std::unique_ptr<double[]> table;
            ASSERT_TRUE(static_cast<D*>(p.get())->renderSetup(setup, table));
            qmrk_ColorimetryIF::xyzColor xyz;
            ASSERT_TRUE(Rn::renderPixel(setup, camera, 3, xyz));
            const double out[3] = {xyz.X, xyz.Y, xyz.Z};
            double rgb[3];
            Rn::xyzToProPhoto(out, rgb);
            // (0, 0), (0.5, 0.75), (1, 1): 1.5 x below 0.5; hue kept for the middle one.
            auto curve = [&](double v) { return !withCurve ? v : v <= 0.5 ? 1.5 * v : 0.75 + 0.5 * (v - 0.5); };
            const double f = std::exp2(ev + offset);
            const double hi = curve(0.2 * f), lo = curve(0.05 * f);
            const double expected[3] = {hi, lo + (hi - lo) * (0.1 - 0.05) / (0.2 - 0.05), lo};
            // Within the matrix's rationals in the file.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(rgb[k], expected[k], 1e-3) << withCurve << " " << offset << " " << ev << " " << k;
        }
    }
}

// A converter balances a shot on the camera's response to its light, which the raw file records.
// Where the file gives none, the profile estimates it from the chart's white patch as the fit does: the patch's camera values over its own colour as the
// colour matrix predicts it under the light. A patch of any colour, shot by a camera that is the
// profile's matrix, gives the camera's neutral under the light: the matrix times the light's white.
TEST(DcpProfile, TheShotsNeutralComesFromItsWhitePatch)
{
    qmrk_DcpData d;
    qmrk_ColorimetryIF::copy(kDcpSampleColorMatrix, d.colorMatrix1);
    d.lightSource1 = 21;
    const double c[3] = {0.98040, 1.0, 1.18106};  // illuminant C, which has no EXIF code of its own
    double expected[3];
    qmrk_ColorimetryIF::mult(kDcpSampleColorMatrix, c, expected);
    qmrk_ColorimetryIF::mult(1.0 / qmrk_ColorimetryIF::maxV(expected), expected, expected);
    const double d50[3] = {0.96422, 1.0, 0.82521};
    double toC[3][3];
    qmrk_ColorimetryIF::getBradfordMapWhite(d50, c, toC);
    for (const auto& reference : {std::array<double, 3>{0.87, 0.9, 0.74}, std::array<double, 3>{0.8, 0.85, 0.6}}) {
        double seen[3], camera[3], neutral[3];
        qmrk_ColorimetryIF::mult(toC, reference.data(), seen);
        qmrk_ColorimetryIF::mult(kDcpSampleColorMatrix, seen, camera);
        qmrk_ColorimetryIF::mult(0.7, camera, camera);  // the exposure does not count
        ASSERT_TRUE(d.neutralOfShot(5000, camera, reference.data(), c, neutral));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(neutral[k], expected[k], 1e-9) << k;
        // Without the light (that of the tag, D65, is taken) the estimate hardly moves: the light
        // counts only through the patch's own colour.
        ASSERT_TRUE(d.neutralOfShot(5000, camera, reference.data(), nullptr, neutral));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(neutral[k], expected[k], 0.005) << k;
    }
    const double black[3] = {0.0, 0.0, 0.0}, grey[3] = {0.2, 0.2, 0.2};
    double neutral[3];
    EXPECT_FALSE(d.neutralOfShot(5000, black, grey, c, neutral)) << "a black patch names no neutral";

    // The rendering balances on it: the white patch's camera values render neutral.
    const QByteArray bytes = [] {
        DcpTestWriter w;
        w.addMatrix(R::eTag_ColorMatrix1, kDcpSampleColorMatrix);
        w.addShort(R::eTag_CalibrationIlluminant1, 21);
        return w.bytes();
    }();
    D profile(bytes);
    P::ShotWhite shot;
    const double white[3] = {0.9 * d50[0], 0.9, 0.9 * d50[2]};
    double seen[3];
    qmrk_ColorimetryIF::mult(toC, white, seen);
    qmrk_ColorimetryIF::mult(kDcpSampleColorMatrix, seen, shot.camera);
    // Exposed well below the raw white level, where a converter's clip after its white balance
    // leaves the patch as it is.
    qmrk_ColorimetryIF::mult(0.5, shot.camera, shot.camera);
    std::copy(white, white + 3, shot.reference);
    shot.hasLight = true;
    std::copy(c, c + 3, shot.light);
    auto rendered = [&](const double camera[3]) {
        qmrk_DcpRendering::PixelSetup setup;
        std::unique_ptr<double[]> table;
        EXPECT_TRUE(profile.renderSetup(setup, table));
        qmrk_ColorimetryIF::xyzColor xyz;
        EXPECT_TRUE(qmrk_DcpRendering::renderPixel(setup, camera, 3, xyz));
        return std::array<double, 2>{xyz.X / xyz.Y, xyz.Z / xyz.Y};
    };
    const auto tagged = rendered(shot.camera);
    EXPECT_GT(std::fabs(tagged[1] - d50[2]), 0.01) << "balanced on D65, the shot under C is not neutral";
    profile.setShotWhite(&shot);
    const auto balanced = rendered(shot.camera);
    EXPECT_NEAR(balanced[0], d50[0], 1e-6);
    EXPECT_NEAR(balanced[1], d50[2], 1e-6);

    // A pixel at the raw white level in every channel renders neutral, as a converter that reads
    // each channel at its own white level as full scale shows it, also where the decode put the
    // levels below the top of the scale, in each channel a level of its own. (A white at full scale
    // meets ProPhoto RGB's clip at 1 by a rounding: 1e-4 allows for it; a channel held at the wrong
    // level moves the white by 1e-2.)
    constexpr double kStepBelow = 65534.0 / 65535.0;
    for (const auto& levels : {std::array<double, 3>{1.0, 1.0, 1.0}, std::array<double, 3>{kStepBelow, 1.0, kStepBelow},
                               std::array<double, 3>{0.96, 0.95, 0.97}}) {
        std::copy(levels.begin(), levels.end(), shot.rawWhite);
        profile.setShotWhite(&shot);
        const auto clipped = rendered(shot.rawWhite);
        EXPECT_NEAR(clipped[0], d50[0], 1e-4) << levels[0] << " " << levels[2];
        EXPECT_NEAR(clipped[1], d50[2], 1e-4) << levels[0] << " " << levels[2];
    }

    // Where the raw file records the neutral a converter balances on (here the camera's neutral
    // under D65, at any scale), the rendering takes it in place of the white patch's estimate:
    // a grey of that neutral renders neutral, the patch no longer does.
    std::fill(shot.rawWhite, shot.rawWhite + 3, 1.0);
    const double d65[3] = {0.95047, 1.0, 1.08883};
    qmrk_ColorimetryIF::mult(kDcpSampleColorMatrix, d65, shot.neutral);
    qmrk_ColorimetryIF::mult(3.0, shot.neutral, shot.neutral);
    shot.hasNeutral = true;
    profile.setShotWhite(&shot);
    double neutralGrey[3];
    qmrk_ColorimetryIF::mult(0.4 / qmrk_ColorimetryIF::maxV(shot.neutral), shot.neutral, neutralGrey);
    const auto onTheFiles = rendered(neutralGrey);
    EXPECT_NEAR(onTheFiles[0], d50[0], 1e-6);
    EXPECT_NEAR(onTheFiles[1], d50[2], 1e-6);
    EXPECT_GT(std::fabs(rendered(shot.camera)[1] - d50[2]), 0.01) << "the white patch under C is not neutral";
}
