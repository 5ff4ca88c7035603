// The five built-in profiles: header, required tags and values against the published data, read
// both through our profile layer and directly by LittleCMS.

#include "IccTestProfiles.h"
#include "qmrk_ColorProfileIF.h"
#include "qmrk_ColorProfile_OSX.h"

#include <gtest/gtest.h>

#include <memory>

using P = qmrk_ColorProfileIF;
using Res = qmrk_ColorResourceIF;
using Ptr = std::unique_ptr<P>;
using icctest::sig;

namespace {

// One row of kProfiles. HeadersTagsAndLittleCms checks it three ways: against the raw header
// bytes, through createProfile and through a LittleCMS handle opened on the same bytes.
struct Expected
{
    Res::eICCProfile id;
    const char* description;
    quint32 cls, space, pcs;
    // Compared with header bytes 8 and 9. The minor revision sits in the high half of byte 9, so 2
    // with 0x20 is version 2.2 and 2 with 0x10 is 2.1.
    quint8 major, minor;
    // A lower bound: the test looks for each of these and lets a profile carry further tags.
    std::vector<quint32> tags;
};

const Expected kProfiles[] = {
    {Res::eLab, "Generic Lab Profile", sig("spac"), sig("Lab "), sig("Lab "), 2, 0x20,
     {sig("desc"), sig("cprt"), sig("wtpt"), sig("A2B0"), sig("B2A0")}},
    {Res::eXYZ, "Generic XYZ Profile", sig("spac"), sig("XYZ "), sig("XYZ "), 2, 0x20,
     {sig("desc"), sig("cprt"), sig("wtpt"), sig("A2B0"), sig("B2A0")}},
    {Res::eAdobeRGB, "Adobe RGB (1998)", sig("mntr"), sig("RGB "), sig("XYZ "), 2, 0x10,
     {sig("desc"), sig("cprt"), sig("wtpt"), sig("bkpt"), sig("rXYZ"), sig("gXYZ"), sig("bXYZ"), sig("rTRC"), sig("gTRC"), sig("bTRC")}},
    {Res::eSRGB, "sRGB IEC61966-2.1", sig("mntr"), sig("RGB "), sig("XYZ "), 2, 0x10,
     {sig("desc"), sig("cprt"), sig("wtpt"), sig("bkpt"), sig("rXYZ"), sig("gXYZ"), sig("bXYZ"), sig("rTRC"), sig("gTRC"),
      sig("bTRC"), sig("lumi"), sig("meas"), sig("view"), sig("tech")}},
    {Res::eZentaRGB, "ZentaRGB", sig("mntr"), sig("RGB "), sig("XYZ "), 2, 0x10,
     {sig("desc"), sig("cprt"), sig("wtpt"), sig("rXYZ"), sig("gXYZ"), sig("bXYZ"), sig("rTRC"), sig("gTRC"), sig("bTRC")}},
};

// An ASSERT here leaves only this helper, so the caller still checks its remaining colorants.
void expectXYZ(const P& p, P::eTagID tag, double X, double Y, double Z, const char* what)
{
    qmrk_ColorimetryIF::xyzColor c;
    int status = -1;
    ASSERT_TRUE(p.getXYZTag(tag, c, &status)) << what;
    EXPECT_EQ(status, 0);
    // The published tables round to six places; LittleCMS's Bradford adaptation differs from
    // the tools that made them by less than 2e-4.
    EXPECT_NEAR(c.X, X, 2e-4) << what;
    EXPECT_NEAR(c.Y, Y, 2e-4) << what;
    EXPECT_NEAR(c.Z, Z, 2e-4) << what;
}

// RGB -> Lab (D50) through the profile's LittleCMS handle, relative colorimetric.
cmsCIELab toLab(const P& p, const double rgb[3])
{
    const auto* icc = dynamic_cast<const qmrk_ColorProfile_OSX*>(&p);
    cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
    cmsHTRANSFORM t = cmsCreateTransform(icc->profileRef()->handle(), TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, 0);
    // Stays at -1 if no transform can be made. Callers expect L near 100 or 50, so a failed
    // transform shows up as a failed comparison.
    cmsCIELab out{-1, -1, -1};
    if (t) {
        // The count is in pixels: one pixel reads three doubles and fills one cmsCIELab.
        cmsDoTransform(t, rgb, &out, 1);
        cmsDeleteTransform(t);
    }
    // Only the Lab profile made here is closed. The source handle still belongs to p, which the
    // ZentaRGB checks pass in twice.
    cmsCloseProfile(lab);
    return out;
}

} // namespace

TEST(BuiltinProfiles, HeadersTagsAndLittleCms)
{
    for (const Expected& e : kProfiles) {
        SCOPED_TRACE(e.description);
        const QByteArray bytes = Res::ICCProfileBuffer(e.id);
        // 132 bytes are the 128-byte header and the 4-byte tag count, so the fixed header offsets
        // read below lie inside the buffer. A failure ends the whole test, including the profiles
        // still to come.
        ASSERT_GE(bytes.size(), 132);
        EXPECT_EQ(icctest::rd32(bytes, 0), quint32(bytes.size())) << "declared size is the file size";
        EXPECT_EQ(icctest::rd32(bytes, 36), sig("acsp"));
        EXPECT_EQ(quint8(bytes[8]), e.major);
        EXPECT_EQ(quint8(bytes[9]), e.minor);
        // Offset 80 is the header's profile creator field.
        EXPECT_EQ(icctest::rd32(bytes, 80), sig("qmrk"));
        EXPECT_EQ(bytes.mid(84, 16), QByteArray(16, '\0')) << "version 2: no profile ID";
        // Every tag lies inside the file, and every required tag is present.
        QVector<quint32> present;
        for (const icctest::TagEntry& t : icctest::tagTable(bytes)) {
            // Widened before adding: in 32 bits an offset of 0xFFFFFFF0 and a size of 0x20 would
            // wrap to 0x10 and pass.
            EXPECT_LE(quint64(t.offset) + t.size, quint64(bytes.size()));
            present << t.sig;
        }
        for (quint32 t : e.tags)
            EXPECT_TRUE(present.contains(t)) << std::hex << t;

        Ptr p(P::createProfile(e.id));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->description(), QString::fromLatin1(e.description));
        EXPECT_EQ(quint32(p->profileClass()), e.cls);
        EXPECT_EQ(quint32(p->dataColorSpace()), e.space);
        EXPECT_EQ(quint32(p->profileConnectionSpace()), e.pcs);

        // LittleCMS on its own reads the same header.
        cmsHPROFILE h = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
        ASSERT_TRUE(h);
        EXPECT_EQ(quint32(cmsGetDeviceClass(h)), e.cls);
        EXPECT_EQ(quint32(cmsGetColorSpace(h)), e.space);
        EXPECT_EQ(quint32(cmsGetPCS(h)), e.pcs);
        // Zeroed, so if LittleCMS writes nothing the comparison sees an empty string and fails.
        char desc[64] = {};
        cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", desc, sizeof desc);
        EXPECT_STREQ(desc, e.description);
        cmsCloseProfile(h);
    }
}

TEST(BuiltinProfiles, ColorantsWhitesAndCurves)
{
    Ptr adobe(P::createAdobeRGBProfile());
    Ptr srgb(P::createSRGBProfile());
    Ptr zenta(P::createZentaRGBProfile());
    ASSERT_TRUE(adobe && srgb && zenta);
    // Colorants are stored adapted to D50, so each profile's three add up to the D50 white: for
    // Adobe X, 0.609741 + 0.205276 + 0.149185 = 0.964202. The white tags of Adobe and sRGB hold
    // the unadapted D65 white instead, while ZentaRGB's own white is D50 and equals its colorant
    // sum.
    expectXYZ(*adobe, P::eTag_redColorant, 0.609741, 0.311111, 0.019470, "Adobe red");
    expectXYZ(*adobe, P::eTag_greenColorant, 0.205276, 0.625671, 0.060867, "Adobe green");
    expectXYZ(*adobe, P::eTag_blueColorant, 0.149185, 0.063217, 0.744568, "Adobe blue");
    expectXYZ(*adobe, P::eTag_mediaWhitePoint, 0.950455, 1.0, 1.089050, "Adobe white");
    expectXYZ(*srgb, P::eTag_redColorant, 0.436066, 0.222488, 0.013916, "sRGB red");
    expectXYZ(*srgb, P::eTag_greenColorant, 0.385147, 0.716873, 0.097076, "sRGB green");
    expectXYZ(*srgb, P::eTag_blueColorant, 0.143066, 0.060608, 0.714096, "sRGB blue");
    expectXYZ(*srgb, P::eTag_mediaWhitePoint, 0.950455, 1.0, 1.089050, "sRGB white");
    expectXYZ(*zenta, P::eTag_redColorant, 0.797668, 0.288040, 0.0, "ZentaRGB red");
    expectXYZ(*zenta, P::eTag_greenColorant, 0.135193, 0.711884, 0.0, "ZentaRGB green");
    expectXYZ(*zenta, P::eTag_blueColorant, 0.031342, 0.000092, 0.824905, "ZentaRGB blue");
    expectXYZ(*zenta, P::eTag_mediaWhitePoint, 0.964203, 1.0, 0.824905, "ZentaRGB white");

    // All three getTRCs calls share these arrays, so the exact sizes 700 and then 1024 also show
    // that a call replaces the earlier curve instead of appending to it.
    std::vector<int> curves[3];
    double gammas[3];
    bool isGamma[3], isLstar[3];
    ASSERT_TRUE(adobe->getTRCs(curves, gammas, isGamma, isLstar));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(isGamma[i]);
        // The denominator is a power of two, so a double holds the value without rounding and an
        // exact comparison is valid.
        EXPECT_EQ(gammas[i], 2.19921875);  // 563 / 256 exactly
        EXPECT_TRUE(curves[i].empty());
    }
    ASSERT_TRUE(zenta->getTRCs(curves, gammas, isGamma, isLstar));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(isLstar[i]) << i;
        EXPECT_FALSE(isGamma[i]);
        ASSERT_EQ(curves[i].size(), 700u);
        // Entry 349: t = 0.49928, f = (t + 0.16) / 1.16 = 0.56835, Y = f^3 = 0.183590 -> 12031.6.
        EXPECT_NEAR(curves[i][349], 12032, 1);
        // The last entry is t = 1, where f = 1.16 / 1.16 = 1 and Y is full scale.
        EXPECT_EQ(curves[i][699], 65535);
    }
    ASSERT_TRUE(srgb->getTRCs(curves, gammas, isGamma, isLstar));
    for (int i = 0; i < 3; ++i) {
        // Guards the index below. Entry 512 stands at 512 / 1023 = 0.50049, where the curve gives
        // about 0.21449. That is 0.00045 above the value for 0.5, within the tolerance of 1e-3.
        ASSERT_EQ(curves[i].size(), 1024u);
        EXPECT_FALSE(isLstar[i]);
        // IEC 61966-2-1 at 0.5: ((0.5 + 0.055) / 1.055)^2.4 = 0.214041 -> entry 511.5 lies between.
        EXPECT_NEAR(curves[i][512] / 65535.0, 0.214041, 1e-3);
    }

    // sRGB white maps to Lab (100, 0, 0); ZentaRGB primaries are where ProPhoto puts them.
    const double white[3] = {1, 1, 1};
    const cmsCIELab w = toLab(*srgb, white);
    EXPECT_NEAR(w.L, 100.0, 0.01);
    EXPECT_NEAR(w.a, 0.0, 0.01);
    EXPECT_NEAR(w.b, 0.0, 0.01);
    const cmsCIELab zw = toLab(*zenta, white);
    EXPECT_NEAR(zw.L, 100.0, 0.01);
    EXPECT_NEAR(zw.a, 0.0, 0.01);
    // ZentaRGB's L* curve: a grey of 0.5 is L* 50.
    const double grey[3] = {0.5, 0.5, 0.5};
    // f = (0.5 + 0.16) / 1.16 = 0.56897 and L* = 116 f - 16 = 50, since the curve is the inverse
    // of the L* formula.
    EXPECT_NEAR(toLab(*zenta, grey).L, 50.0, 0.05);
}

TEST(BuiltinProfiles, ConnectionProfilesAreIdentities)
{
    Ptr lab(P::createLabProfile());
    Ptr xyz(P::createXYZProfile());
    ASSERT_TRUE(lab && xyz);
    const auto* labIcc = dynamic_cast<const qmrk_ColorProfile_OSX*>(lab.get());
    const auto* xyzIcc = dynamic_cast<const qmrk_ColorProfile_OSX*>(xyz.get());
    // The references come from LittleCMS itself, so an error in a built-in profile cannot cancel
    // against the same error on the other side.
    cmsHPROFILE refLab = cmsCreateLab4Profile(cmsD50_xyY());
    cmsHPROFILE refXYZ = cmsCreateXYZProfile();
    // The built-in profile is the source, so its A2B0 tag is what runs. Without optimization
    // LittleCMS does not resample the pipeline into a table, whose interpolation error would add
    // to the differences measured below.
    cmsHTRANSFORM tl = cmsCreateTransform(labIcc->profileRef()->handle(), TYPE_Lab_DBL, refLab, TYPE_Lab_DBL,
                                          INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    cmsHTRANSFORM tx = cmsCreateTransform(xyzIcc->profileRef()->handle(), TYPE_XYZ_DBL, refXYZ, TYPE_XYZ_DBL,
                                          INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    ASSERT_TRUE(tl && tx);
    // Both signs of a* and b* occur, and a dark neutral.
    const cmsCIELab labs[] = {{50, 20, -30}, {90, -60, 70}, {10, 0, 0}};
    for (const cmsCIELab& in : labs) {
        cmsCIELab out;
        cmsDoTransform(tl, &in, &out, 1);
        // Tight enough to catch a mix-up of the version 2 and version 4 Lab encodings, whose L*
        // scales differ by 65535 / 65280: at L* 90 that is 0.35.
        EXPECT_NEAR(out.L, in.L, 0.05);
        EXPECT_NEAR(out.a, in.a, 0.05);
        EXPECT_NEAR(out.b, in.b, 0.05);
    }
    // On a scale where white has Y = 1: the D50 white, then a colour with three different values,
    // so swapped channels would show.
    const cmsCIEXYZ xyzs[] = {{0.9642, 1.0, 0.8249}, {0.2, 0.3, 0.4}};
    for (const cmsCIEXYZ& in : xyzs) {
        cmsCIEXYZ out;
        cmsDoTransform(tx, &in, &out, 1);
        EXPECT_NEAR(out.X, in.X, 1e-3);
        EXPECT_NEAR(out.Y, in.Y, 1e-3);
        EXPECT_NEAR(out.Z, in.Z, 1e-3);
    }
    cmsDeleteTransform(tl);
    cmsDeleteTransform(tx);
    // Just the two references are closed here; lab and xyz keep their own handles.
    cmsCloseProfile(refLab);
    cmsCloseProfile(refXYZ);
}
