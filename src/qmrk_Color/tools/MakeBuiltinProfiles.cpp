// Build-time generator of the five built-in ICC profiles, made with LittleCMS from published data:
//   sRGB:        IEC 61966-2-1 (primaries, D65 white, the piecewise curve as 1024 entries,
//                80 cd/m2 luminance, the reference viewing and measurement conditions)
//   Adobe RGB:   Adobe RGB (1998) Color Image Encoding, 2005 (primaries, D65 white, gamma 563/256)
//   ZentaRGB:    the ProPhoto RGB primaries (ISO 22028-2, ROMM RGB) on D50 with the CIE L* curve
//   Lab, XYZ:    identity tables on the D50 connection spaces (ICC.1)
// Colorants are adapted to D50 with Bradford by LittleCMS, as ICC version 2 display profiles expect.
//
// usage: vx_make_builtin_profiles <output folder>

#include "../LstarCurve.h"

#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A fixed creation date keeps the build reproducible: 2020-01-01 00:00:00.
const unsigned char kDate[12] = {0x07, 0xE4, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};

bool setText(cmsHPROFILE h, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(h, tag, mlu);
    if (mlu)
        cmsMLUfree(mlu);
    return ok;
}

cmsHPROFILE placeholder(cmsProfileClassSignature cls, cmsColorSpaceSignature space,
                        cmsColorSpaceSignature pcs, double version, const char* description)
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    if (!h)
        return nullptr;
    cmsSetProfileVersion(h, version);
    cmsSetDeviceClass(h, cls);
    cmsSetColorSpace(h, space);
    cmsSetPCS(h, pcs);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);
    if (!setText(h, cmsSigProfileDescriptionTag, description)
        || !setText(h, cmsSigCopyrightTag, "Copyright Quellmarke. Made from published colour-space data.")) {
        cmsCloseProfile(h);
        return nullptr;
    }
    return h;
}

// Saves, then fixes the header fields LittleCMS fills from the clock or with its own name.
bool save(cmsHPROFILE h, const std::string& path)
{
    cmsUInt32Number n = 0;
    if (!cmsSaveProfileToMem(h, nullptr, &n) || n < 132)
        return false;
    std::vector<unsigned char> bytes(n);
    if (!cmsSaveProfileToMem(h, bytes.data(), &n))
        return false;
    std::memcpy(&bytes[24], kDate, sizeof kDate);
    const char creator[4] = {'q', 'm', 'r', 'k'};
    std::memcpy(&bytes[80], creator, 4);
    std::memset(&bytes[84], 0, 16);  // version 2: no profile ID
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The Bradford-adapted colorants and media white of an RGB space, as LittleCMS derives them.
bool colorants(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsCIEXYZ out[3])
{
    cmsToneCurve* lin = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {lin, lin, lin};
    cmsHPROFILE tmp = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(lin);
    if (!tmp)
        return false;
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        const auto* c = static_cast<const cmsCIEXYZ*>(cmsReadTag(tmp, tags[i]));
        ok = ok && c;
        if (c)
            out[i] = *c;
    }
    cmsCloseProfile(tmp);
    return ok;
}

bool writeMatrixShaper(cmsHPROFILE h, const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries,
                       cmsToneCurve* trc)
{
    cmsCIEXYZ rgb[3], wtpt, black = {0, 0, 0};
    if (!colorants(white, primaries, rgb))
        return false;
    // Version 2 display profiles carry the display's own white as media white.
    cmsxyY2XYZ(&wtpt, &white);
    return cmsWriteTag(h, cmsSigRedColorantTag, &rgb[0]) && cmsWriteTag(h, cmsSigGreenColorantTag, &rgb[1])
        && cmsWriteTag(h, cmsSigBlueColorantTag, &rgb[2]) && cmsWriteTag(h, cmsSigMediaWhitePointTag, &wtpt)
        && cmsWriteTag(h, cmsSigMediaBlackPointTag, &black) && cmsWriteTag(h, cmsSigRedTRCTag, trc)
        && cmsLinkTag(h, cmsSigGreenTRCTag, cmsSigRedTRCTag) && cmsLinkTag(h, cmsSigBlueTRCTag, cmsSigRedTRCTag);
}

bool makeSRGB(const std::string& dir)
{
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE prim = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    std::vector<cmsUInt16Number> table(1024);
    for (int i = 0; i < 1024; ++i) {
        const double v = i / 1023.0;
        const double lin = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        table[i] = cmsUInt16Number(std::floor(lin * 65535.0 + 0.5));
    }
    cmsToneCurve* trc = cmsBuildTabulatedToneCurve16(nullptr, 1024, table.data());
    cmsHPROFILE h = placeholder(cmsSigDisplayClass, cmsSigRgbData, cmsSigXYZData, 2.1, "sRGB IEC61966-2.1");
    bool ok = h && trc && writeMatrixShaper(h, d65, prim, trc);
    // 80 cd/m2 display white; reference viewing: 64 lux ambient on a D50 surround (IEC 61966-2-1).
    const cmsCIEXYZ lumi = {76.0365, 80.0, 87.1246};
    cmsICCMeasurementConditions meas{};
    meas.Observer = 1;  // CIE 1931 2 degrees
    meas.Geometry = 0;
    meas.Flare = 0.01;
    meas.IlluminantType = 2;  // D65
    cmsICCViewingConditions view{};
    view.IlluminantXYZ = {19.6445, 20.3718, 16.8089};
    view.SurroundXYZ = {3.92889, 4.07439, 3.36179};
    view.IlluminantType = 1;  // D50
    cmsTechnologySignature tech = cmsSigCRTDisplay;
    ok = ok && cmsWriteTag(h, cmsSigLuminanceTag, &lumi) && cmsWriteTag(h, cmsSigMeasurementTag, &meas)
        && cmsWriteTag(h, cmsSigViewingConditionsTag, &view) && cmsWriteTag(h, cmsSigTechnologyTag, &tech)
        && save(h, dir + "/sRGB Profile.icc");
    if (trc)
        cmsFreeToneCurve(trc);
    if (h)
        cmsCloseProfile(h);
    return ok;
}

bool makeAdobeRGB(const std::string& dir)
{
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE prim = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* trc = cmsBuildGamma(nullptr, 563.0 / 256.0);  // stored as the u8Fixed8 563
    cmsHPROFILE h = placeholder(cmsSigDisplayClass, cmsSigRgbData, cmsSigXYZData, 2.1, "Adobe RGB (1998)");
    const bool ok = h && trc && writeMatrixShaper(h, d65, prim, trc) && save(h, dir + "/AdobeRGB1998.icc");
    if (trc)
        cmsFreeToneCurve(trc);
    if (h)
        cmsCloseProfile(h);
    return ok;
}

bool makeZentaRGB(const std::string& dir)
{
    const cmsCIExyYTRIPLE prim = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    // The CIE L* curve in 700 entries; the same expression the profile reader checks against.
    std::vector<cmsUInt16Number> table(700);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = lstarCurveEntry(i, table.size());
    cmsToneCurve* trc = cmsBuildTabulatedToneCurve16(nullptr, 700, table.data());
    cmsHPROFILE h = placeholder(cmsSigDisplayClass, cmsSigRgbData, cmsSigXYZData, 2.1, "ZentaRGB");
    const bool ok = h && trc && writeMatrixShaper(h, *cmsD50_xyY(), prim, trc) && save(h, dir + "/ZentaRGB.icc");
    if (trc)
        cmsFreeToneCurve(trc);
    if (h)
        cmsCloseProfile(h);
    return ok;
}

// An identity lut on a connection space: identity matrix and curves, a 2-point grid.
bool makeIdentity(const std::string& dir, cmsColorSpaceSignature space, bool eightBit,
                  const char* description, const char* file)
{
    cmsHPROFILE h = placeholder(cmsSigColorSpaceClass, space, space, 2.2, description);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    bool ok = h && lut;
    if (ok) {
        static const cmsFloat64Number unity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        cmsUInt16Number grid[2 * 2 * 2 * 3];
        for (int r = 0, k = 0; r < 2; ++r)
            for (int g = 0; g < 2; ++g)
                for (int b = 0; b < 2; ++b) {
                    grid[k++] = cmsUInt16Number(r * 65535);
                    grid[k++] = cmsUInt16Number(g * 65535);
                    grid[k++] = cmsUInt16Number(b * 65535);
                }
        const cmsUInt16Number ends[2] = {0, 65535};
        cmsToneCurve* c = cmsBuildTabulatedToneCurve16(nullptr, 2, ends);
        cmsToneCurve* curves[3] = {c, c, c};
        ok = c && cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, unity, nullptr))
            && cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves))
            && cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 3, grid))
            && cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
        if (c)
            cmsFreeToneCurve(c);
        if (ok && eightBit)
            cmsPipelineSetSaveAs8bitsFlag(lut, TRUE);
        ok = ok && cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ())
            && cmsWriteTag(h, cmsSigAToB0Tag, lut) && cmsLinkTag(h, cmsSigBToA0Tag, cmsSigAToB0Tag)
            && save(h, dir + "/" + file);
    }
    if (lut)
        cmsPipelineFree(lut);
    if (h)
        cmsCloseProfile(h);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = makeIdentity(dir, cmsSigLabData, true, "Generic Lab Profile", "Generic Lab Profile.icc")
                 && makeIdentity(dir, cmsSigXYZData, false, "Generic XYZ Profile", "Generic XYZ Profile.icc")
                 && makeAdobeRGB(dir) && makeSRGB(dir) && makeZentaRGB(dir);
    if (!ok) {
        std::fprintf(stderr, "%s: could not make the built-in profiles\n", argv[0]);
        return 1;
    }
    return 0;
}
