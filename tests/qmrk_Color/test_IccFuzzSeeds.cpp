// The seed corpus of the ICC profile fuzz target (src/qmrk_Color/fuzz/corpus_icc): small profiles
// of the kinds users bring (matrix/shaper RGB of both versions, grey, Lab, a CMYK table), made
// with LittleCMS and opened through the profile factory. With VX_ICC_SEED_DIR set, the files are
// also written into that folder for the fuzzer.

#include "IccTestProfiles.h"
#include "qmrk_ColorProfileIF.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

QByteArray saveAndClose(cmsHPROFILE h, double version)
{
    cmsSetProfileVersion(h, version);
    const QByteArray bytes = icctest::saveToBytes(h);
    cmsCloseProfile(h);
    return bytes;
}

QByteArray greyProfile(double version)
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE h = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    return saveAndClose(h, version);
}

// A CMYK output profile with a small A2B0 table (2 grid points, the device values as Lab).
QByteArray cmykProfile()
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigCmykData);
    cmsSetPCS(h, cmsSigLabData);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 2, 4, 3, nullptr);
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, clut);
    cmsWriteTag(h, cmsSigAToB0Tag, lut);
    cmsPipelineFree(lut);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", "Seed CMYK");
    cmsWriteTag(h, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return saveAndClose(h, 2.1);
}

std::vector<std::pair<QString, QByteArray>> seedProfiles()
{
    return {
        {"rgb_v2.icc", icctest::makeRgbProfile(2.1)},
        {"rgb_v4.icc", icctest::makeRgbProfile(4.3)},
        {"grey_v2.icc", greyProfile(2.1)},
        {"grey_v4.icc", greyProfile(4.3)},
        {"lab_v2.icc", saveAndClose(cmsCreateLab2Profile(nullptr), 2.1)},
        {"lab_v4.icc", saveAndClose(cmsCreateLab4Profile(nullptr), 4.3)},
        {"cmyk_v2.icc", cmykProfile()},
    };
}

} // namespace

TEST(IccFuzzSeeds, SeedsOpenThroughTheFactory)
{
    const QString dir = qEnvironmentVariable("VX_ICC_SEED_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    for (const auto& seed : seedProfiles()) {
        ASSERT_FALSE(seed.second.isEmpty()) << qPrintable(seed.first);
        std::unique_ptr<qmrk_ColorProfileIF> p(qmrk_ColorProfileIF::createProfile(seed.second));
        ASSERT_TRUE(p) << qPrintable(seed.first);
        EXPECT_FALSE(p->isDCP()) << qPrintable(seed.first);
        if (!dir.isEmpty()) {
            QFile f(dir + "/" + seed.first);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(seed.second);
        }
    }
}
