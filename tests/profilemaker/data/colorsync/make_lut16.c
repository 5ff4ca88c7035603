/* Writes a version 2 RGB output profile whose A2B0 and B2A0 are lut16 ('mft2') tables with
 * distinct tone curves, a 'lumi' tag and a gamma 2.2 TRC profile, both with LittleCMS.
 *   cc make_lut16.c -llcms2 -o make_lut16 && ./make_lut16 lut16.icc trc22.icc */
#include <lcms2.h>
#include <math.h>
#include <stdio.h>

/* Builds two small RGB profiles for tests to read. The program assembles a pipeline of curves,
   grid and curves from the helpers here, stores it under both table tags of the first file, then
   writes a matrix profile with gamma 2.2 curves to the second. A helper curve has 256 samples
   rounded to 16 bits, and the six gammas of the pipeline differ, so a mixed-up channel or stage
   shows. The exit code is 2 without both paths and 1 when a save fails. */
static cmsToneCurve* curve(double gamma)
{
    cmsUInt16Number v[256];
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        const double y = x > 0 ? pow(x, gamma) : 0.0;
        v[i] = (cmsUInt16Number)(y * 65535.0 + 0.5);
    }
    return cmsBuildTabulatedToneCurve16(NULL, 256, v);
}

static cmsInt32Number identityClut(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    (void)cargo;
    out[0] = (cmsUInt16Number)(in[0] * 0.9);                      /* L */
    /* 32896 is 0x8080, the zero of a and b in LittleCMS's 16-bit Lab; a quarter of a channel
       difference is at most 16383, so both stay within 16513 to 49279. */
    out[1] = (cmsUInt16Number)(32896 + (in[0] - in[1]) / 4);      /* a */
    out[2] = (cmsUInt16Number)(32896 + (in[1] - in[2]) / 4);      /* b */
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    cmsHPROFILE p = cmsCreateProfilePlaceholder(NULL);
    /* Set before the tables are written, because below version 4 LittleCMS stores such a pipeline
       as lut16. */
    cmsSetProfileVersion(p, 2.1);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigRgbData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline* a2b = cmsPipelineAlloc(NULL, 3, 3);
    cmsToneCurve* in[3] = {curve(1.8), curve(2.2), curve(2.6)};
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(NULL, 3, in));
    cmsStage* clut = cmsStageAllocCLut16bit(NULL, 5, 3, 3, NULL);
    cmsStageSampleCLut16bit(clut, identityClut, NULL, 0);
    cmsPipelineInsertStage(a2b, cmsAT_END, clut);
    cmsToneCurve* out[3] = {curve(1.0), curve(1.1), curve(0.9)};
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(NULL, 3, out));
    cmsWriteTag(p, cmsSigAToB0Tag, a2b);
    cmsWriteTag(p, cmsSigBToA0Tag, a2b);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsCIEXYZ lumi = {0.0, 160.0, 0.0};
    cmsWriteTag(p, cmsSigLuminanceTag, &lumi);
    cmsMLU* desc = cmsMLUalloc(NULL, 1);
    cmsMLUsetASCII(desc, "en", "US", "vexa lut16 test");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, desc);
    if (!cmsSaveProfileToFile(p, argv[1])) return 1;
    cmsCloseProfile(p);

    cmsCIExyY d50;
    cmsXYZ2xyY(&d50, cmsD50_XYZ());
    cmsCIExyYTRIPLE prim = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* g = cmsBuildGamma(NULL, 2.2);
    cmsToneCurve* g3[3] = {g, g, g};
    cmsHPROFILE t = cmsCreateRGBProfile(&d50, &prim, g3);
    cmsSetProfileVersion(t, 2.1);
    if (!cmsSaveProfileToFile(t, argv[2])) return 1;
    return 0;
}
