// Normalisation of reference data to the chart's white patch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "vx_test_log.h"
#include "PreparationTestSets.h"
#include "WhiteNormalisation.h"

namespace {

// The profile computation's default record: one common XYZ factor to a white of L* 100.
DATA_FLAGS defaultFlags()
{
    DATA_FLAGS f;
    std::memset(&f, 0, sizeof(f));
    f.map_white_maintain_hue = 1;
    f.map_in_XYZ = 1;
    f.white_L = 100.0f;
    f.white_device[0] = f.white_device[1] = f.white_device[2] = 255.0f;
    return f;
}

// Y / 100 of a neutral L*: ((L + 16) / 116)^3 above the linear segment.
double relY(double L)
{
    const double f = (L + 16.0) / 116.0;
    return f * f * f;
}

// An RGB device set and an XYZ reference set: white (90, 98, 80) at device 250, a grey, a
// black, and a lighter patch marked ignored ("IN") that must never be chosen as the white.
struct RgbPair
{
    std::unique_ptr<CollectData> dev = makeSet(kPDSigRGB, 3, kPDSigNone,
                                               {{"N", {250, 250, 250}, {}},
                                                {"N", {128, 128, 128}, {}},
                                                {"N", {10, 10, 10}, {}},
                                                {"IN", {255, 255, 255}, {}}});
    std::unique_ptr<CollectData> ref =
        makeXYZSet({{90, 98, 80}, {20, 21, 17}, {1, 1, 1}, {95, 99, 85}}, {"N", "N", "N", "IN"});
    CollectData* d = dev.get();
    CollectData* r = ref.get();
};

bool sameRecords(const CollectData* a, const CollectData* b)
{
    return a->count == b->count && std::memcmp(a->colors, b->colors, sizeof(G_COLOR) * size_t(a->count)) == 0;
}

}  // namespace

// Default record: s = (96.422 / 90, 100 / 98, 82.521 / 80); one common factor, the smallest,
// 100 / 98. Every reference XYZ (the ignored patch's too) is multiplied by it, and the media
// white is D50 / s = (96.422 * 0.98, 98, 82.521 * 0.98).
TEST(WhiteNormalisation, DefaultScalesEveryXYZByOneFactor)
{
    RgbPair p;
    DATA_FLAGS f = defaultFlags();
    vxCaptureLog();
    ASSERT_EQ(LinData(&p.d, &p.r, &f), 0);
    // Lab of (90, 98, 80) under D50: L* = 116 * 0.98^(1/3) - 16 = 99.22,
    // a* = 500 * ((90 / 96.422)^(1/3) - 0.98^(1/3)) = -8.00, b* = 200 * (0.98^(1/3) - (80 / 82.521)^(1/3)) = 0.72.
    EXPECT_EQ(vxCapturedLog(),
              "white RGB = 250.00, 250.00, 250.00, Lab = 99.22, -8.00,  0.72\n");
    const float k = 100.0f / 98.0f;
    const XYZCol before[] = {{90, 98, 80}, {20, 21, 17}, {1, 1, 1}, {95, 99, 85}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.r->colors[i].xyz.X, before[i].X * k, 2e-3f) << i;
        EXPECT_NEAR(p.r->colors[i].xyz.Y, before[i].Y * k, 2e-3f) << i;
        EXPECT_NEAR(p.r->colors[i].xyz.Z, before[i].Z * k, 2e-3f) << i;
    }
    EXPECT_NEAR(f.white_XYZ[0], 96.422f * 0.98f, 2e-3f);
    EXPECT_NEAR(f.white_XYZ[1], 98.0f, 2e-3f);
    EXPECT_NEAR(f.white_XYZ[2], 82.521f * 0.98f, 2e-3f);
    EXPECT_NEAR(f.black_XYZ[1], 1.0f, 1e-3f);
    EXPECT_EQ(f.white_device[0], 250.0f);
    // The device values are not touched without map_device_values.
    EXPECT_EQ(p.d->colors[0].device[0], 250.0f);
}

// Hue not maintained: each component has its own factor, so the white patch becomes D50 and the
// media white is the white patch itself.
TEST(WhiteNormalisation, PerComponentFactors)
{
    RgbPair p;
    DATA_FLAGS f = defaultFlags();
    f.map_white_maintain_hue = 0;
    vxCaptureLog();
    ASSERT_EQ(LinData(&p.d, &p.r, &f), 0);
    vxCapturedLog();
    EXPECT_NEAR(p.r->colors[0].xyz.X, 96.422f, 2e-3f);
    EXPECT_NEAR(p.r->colors[0].xyz.Y, 100.0f, 2e-3f);
    EXPECT_NEAR(p.r->colors[0].xyz.Z, 82.521f, 2e-3f);
    EXPECT_NEAR(f.white_XYZ[0], 90.0f, 2e-3f);
    EXPECT_NEAR(f.white_XYZ[1], 98.0f, 2e-3f);
    EXPECT_NEAR(f.white_XYZ[2], 80.0f, 2e-3f);
}

// A shot that clipped the chart's white: the pair holds the grey, the black and a yellow, now the
// lightest patch, and the records clipped (the white at device 255, a red) are given beside it.
// The white is the clipped one lighter than every patch left: the reference is scaled by it as in
// the pair of the unclipped shot (per component and with the hue kept, at the targets L* 100 and
// 98), the media white is the same and the white's device values are the clipped record's. A
// clipped record no lighter than the lightest patch left, or one ignored, names no white: the
// search's stands.
TEST(WhiteNormalisation, AClippedWhiteIsTheChartsWhite)
{
    const std::vector<XYZCol> left = {{20, 21, 17}, {1, 1, 1}, {70, 75, 15}};
    auto pairOf = [](const std::vector<XYZCol>& xyz, const std::vector<float>& devices) {
        std::vector<TestPatch> patches;
        for (float v : devices) patches.push_back({"N", {v, v, v}, {}});
        return std::make_pair(makeSet(kPDSigRGB, 3, kPDSigNone, patches), makeXYZSet(xyz));
    };
    auto clippedOf = [](const std::vector<XYZCol>& xyz, const std::vector<const char*>& controls) {
        auto c = makeXYZSet(xyz, controls);
        for (int32_t j = 0; j < c->count; ++j) std::fill(c->colors[j].device, c->colors[j].device + 3, 255.0f);
        return c;
    };
    for (const float target : {100.0f, 98.0f})
        for (const bool keepHue : {false, true}) {
            SCOPED_TRACE(std::string(keepHue ? "hue kept, L* " : "per component, L* ") + std::to_string(target));
            DATA_FLAGS f = defaultFlags(), g = defaultFlags();
            f.map_white_maintain_hue = g.map_white_maintain_hue = keepHue;
            f.white_L = g.white_L = target;
            auto [d, r] = pairOf(left, {128, 10, 240});
            auto [ud, ur] = pairOf({{90, 98, 80}, left[0], left[1], left[2]}, {250, 128, 10, 240});
            const auto clipped = clippedOf({{40, 25, 5}, {90, 98, 80}}, {"N", "N"});
            CollectData *pd = d.get(), *pr = r.get(), *pud = ud.get(), *pur = ur.get();
            vxCaptureLog();
            ASSERT_EQ(LinData(&pd, &pr, &f, clipped.get()), 0);
            ASSERT_EQ(LinData(&pud, &pur, &g), 0);
            vxCapturedLog();
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(r->colors[i].xyz.X, ur->colors[i + 1].xyz.X, 2e-3f) << i;
                EXPECT_NEAR(r->colors[i].xyz.Y, ur->colors[i + 1].xyz.Y, 2e-3f) << i;
                EXPECT_NEAR(r->colors[i].xyz.Z, ur->colors[i + 1].xyz.Z, 2e-3f) << i;
            }
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(f.white_XYZ[c], g.white_XYZ[c], 5e-3f) << c;
            EXPECT_NEAR(f.white_XYZ[1], 98.0f / relY(target), 5e-3f) << "the white's, not the yellow's";
            EXPECT_EQ(f.white_device[0], 255.0f) << "the clipped white's device values";
        }
    for (const char* control : {"N", "IN"}) {
        SCOPED_TRACE(control);
        auto [d, r] = pairOf(left, {128, 10, 240});
        auto [sd, sr] = pairOf(left, {128, 10, 240});
        // Darker than the yellow, or ignored.
        const auto clipped = clippedOf({{40, 25, 5}, {90, 98, 80}}, {"N", control});
        if (std::string(control) == "N") clipped->colors[1].xyz = {50, 60, 10};
        DATA_FLAGS f = defaultFlags(), g = defaultFlags();
        CollectData *pd = d.get(), *pr = r.get(), *psd = sd.get(), *psr = sr.get();
        vxCaptureLog();
        ASSERT_EQ(LinData(&pd, &pr, &f, clipped.get()), 0);
        ASSERT_EQ(LinData(&psd, &psr, &g), 0);
        vxCapturedLog();
        EXPECT_TRUE(sameRecords(r.get(), sr.get()));
        EXPECT_EQ(std::memcmp(f.white_XYZ, g.white_XYZ, sizeof(f.white_XYZ)), 0);
        EXPECT_EQ(f.white_device[0], 240.0f);
    }
}

// Device values scaled so that the white's largest channel reaches white_device[1] * 255: with a
// target of 1 and a white at 250, g = 255 / 250, written into both sets.
TEST(WhiteNormalisation, DeviceValuesToTheTarget)
{
    RgbPair p;
    DATA_FLAGS f = defaultFlags();
    f.map_device_values = 1;
    f.white_device[0] = f.white_device[1] = f.white_device[2] = 1.0f;
    vxCaptureLog();
    ASSERT_EQ(LinData(&p.d, &p.r, &f), 0);
    vxCapturedLog();
    EXPECT_FLOAT_EQ(p.d->colors[0].device[0], 255.0f);
    EXPECT_FLOAT_EQ(p.r->colors[0].device[2], 255.0f);
    EXPECT_FLOAT_EQ(p.d->colors[1].device[1], 128.0f * 255.0f / 250.0f);
    // The white patch's device values as found go back into the record.
    EXPECT_EQ(f.white_device[0], 250.0f);
}

// Fixed white patch: the white is taken as device 249 with L* 98 and scaled to a target of 98,
// so W = T = XYZ of L* 98 and the common factor is 1: the Lab set keeps its other patches, the
// white patch reads L* 98, and the media white is D50.
TEST(WhiteNormalisation, FixedWhitePatch)
{
    auto dev = makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {240, 240, 240}, {}}, {"N", {100, 100, 100}, {}}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {95, 1, 1}}, {"", {}, {40, 5, -5}}});
    CollectData* d = dev.get();
    CollectData* r = ref.get();
    DATA_FLAGS f = defaultFlags();
    f.fixed_white_patch = 1;
    vxCaptureLog();
    ASSERT_EQ(LinData(&d, &r, &f), 0);
    vxCapturedLog();
    EXPECT_EQ(d->colors[0].device[0], 249.0f);
    EXPECT_NEAR(r->colors[0].lab.L, 98.0f, 1e-3f);
    EXPECT_NEAR(r->colors[1].lab.L, 40.0f, 1e-3f);
    EXPECT_NEAR(r->colors[1].lab.b, -5.0f, 1e-3f);
    EXPECT_NEAR(f.white_XYZ[0], 96.422f, 1e-3f);
    EXPECT_NEAR(f.white_XYZ[1], 100.0f, 1e-3f);
}

// CMYK: the white is the last patch without ink (L* 90) although an inked patch is lighter
// (L* 97). All patches are neutral, so XYZ = D50 * Yr with Yr = relY(L*): W = D50 * Yw; the first
// factor 1 / Yw makes P = D50 * Yw; the lightest patch M = D50 * Ym gives r = Ym / Yw and the
// final factor T / (P * r) = 1 / Ym, so the lightest patch reaches Y = 100, the white patch
// 100 * Yw / Ym, and the media white is D50 * r / s = D50 * Ym^2 / Yw.
TEST(WhiteNormalisation, CmykWhiteIsTheLastPatchWithoutInk)
{
    auto dev = makeSet(kPDSigCMYK, 4, kPDSigNone,
                       {{"N", {0, 0, 0, 0}, {}}, {"N", {5, 0, 0, 0}, {}}, {"N", {0, 0, 0, 0}, {}},
                        {"N", {100, 100, 100, 100}, {}}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone,
                       {{"", {}, {95, 0, 0}}, {"", {}, {97, 0, 0}}, {"", {}, {90, 0, 0}}, {"", {}, {10, 0, 0}}});
    CollectData* d = dev.get();
    CollectData* r = ref.get();
    DATA_FLAGS f = defaultFlags();
    vxCaptureLog();
    ASSERT_EQ(LinData(&d, &r, &f), 0);
    vxCapturedLog();
    const double Yw = relY(90), Ym = relY(97);
    EXPECT_NEAR(r->colors[1].xyz.Y, 100.0, 1e-3);
    EXPECT_NEAR(r->colors[2].xyz.Y, 100.0 * Yw / Ym, 1e-3);
    EXPECT_NEAR(f.white_XYZ[1], 100.0 * Ym * Ym / Yw, 1e-3);
    EXPECT_NEAR(f.white_XYZ[0], 96.422 * Ym * Ym / Yw, 1e-3);
    EXPECT_NEAR(f.black_XYZ[1], 100.0 * relY(10), 1e-3);
}

// Lightness only: every L* times 100 / 95, whether the set holds Lab or XYZ.
TEST(WhiteNormalisation, LightnessOnly)
{
    for (uint32_t space : {kPDSigLab, kPDSigXYZ}) {
        auto dev = makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {255, 255, 255}, {}}, {"N", {100, 100, 100}, {}}});
        auto ref = makeSet(space, 0, kPDSigNone, {{"", {}, {95, 0, 0}}, {"", {}, {50, 10, -5}}});
        CollectData* d = dev.get();
        CollectData* r = ref.get();
        DATA_FLAGS f = defaultFlags();
        f.map_in_XYZ = 0;
        f.map_in_LAB = 1;
        vxCaptureLog();
        ASSERT_EQ(LinData(&d, &r, &f), 0);
        vxCapturedLog();
        LABCol lab;
        r->mLAB_Entry(0, &lab);
        EXPECT_NEAR(lab.L, 100.0f, 1e-3f);
        r->mLAB_Entry(1, &lab);
        EXPECT_NEAR(lab.L, 50.0f * 100.0f / 95.0f, 2e-3f);
        EXPECT_NEAR(lab.a, 10.0f, 2e-3f);
    }
}

// The neutral form divides by the white relative to D50 and maps the white's device values onto
// the targets (255): both sets carry 255 afterwards.
TEST(WhiteNormalisation, NeutralFormMapsTheDeviceWhite)
{
    auto dev = makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {250, 240, 230}, {}}, {"N", {125, 120, 115}, {}}});
    auto ref = makeXYZSet({{90, 98, 80}, {45, 49, 40}});
    CollectData* d = dev.get();
    CollectData* r = ref.get();
    DATA_FLAGS f = defaultFlags();
    vxCaptureLog();
    ASSERT_EQ(LinData_neutral(&d, &r, &f), 0);
    EXPECT_NE(vxCapturedLog().find("map RGB, whiteRGB = 250.00,240.00,230.00"), std::string::npos);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(d->colors[0].device[c], 255.0f);
        EXPECT_FLOAT_EQ(r->colors[0].device[c], 255.0f);
    }
    EXPECT_FLOAT_EQ(d->colors[1].device[0], 127.5f);
    EXPECT_NEAR(r->colors[0].xyz.X, 96.422f, 2e-3f);
    EXPECT_NEAR(r->colors[1].xyz.Y, 50.0f, 2e-3f);
    // w = (90 / 96.422, 0.98, 80 / 82.521); white_XYZ = w * 100 / g with g = 255 / 250 for X.
    EXPECT_NEAR(f.white_XYZ[0], 90.0f / 96.422f * 100.0f * 250.0f / 255.0f, 2e-3f);
    EXPECT_EQ(f.white_device[0], 255.0f);  // targets are read, not written
}

// Refusals: nothing may be scaled by a non-finite factor, and a refused call changes nothing.
TEST(WhiteNormalisation, RefusesWhatItCannotScale)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<CollectData> dev;
        std::unique_ptr<CollectData> ref;
        DATA_FLAGS flags;
        bool neutral;
        short status;
    };
    DATA_FLAGS deviceMap = defaultFlags();
    deviceMap.map_device_values = 1;
    std::vector<Case> cases;
    cases.push_back({"no patch lighter than L* 0", makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {9, 9, 9}, {}}}),
                     makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {0, 0, 0}}}), defaultFlags(), false, kPDNoWhiteErr});
    cases.push_back({"CMYK without a patch free of ink",
                     makeSet(kPDSigCMYK, 4, kPDSigNone, {{"N", {1, 0, 0, 0}, {}}, {"N", {50, 50, 50, 50}, {}}}),
                     makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {95, 0, 0}}, {"", {}, {30, 0, 0}}}), defaultFlags(),
                     false, kPDNoWhiteErr});
    cases.push_back({"device white of zero", makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {0, 0, 0}, {}}, {"N", {0, 0, 0}, {}}}),
                     makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {95, 0, 0}}, {"", {}, {30, 0, 0}}}), deviceMap, false,
                     kPDNoWhiteErr});
    cases.push_back({"neutral form, a device channel of zero",
                     makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {250, 0, 250}, {}}}),
                     makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {95, 0, 0}}}), defaultFlags(), true, kPDNoWhiteErr});
    cases.push_back({"counts differ", makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {250, 250, 250}, {}}}),
                     makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {95, 0, 0}}, {"", {}, {30, 0, 0}}}), defaultFlags(),
                     false, kPDCountsDifferErr});
    cases.push_back({"two-channel device set", makeSet(PDColorSignature(2), 2, kPDSigNone, {{"N", {0, 0}, {}}}),
                     makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {95, 0, 0}}}), defaultFlags(), false,
                     kPDUnsupportedErr});
    for (Case& c : cases) {
        auto devBefore = copyOf(c.dev.get());
        auto refBefore = copyOf(c.ref.get());
        CollectData* d = c.dev.get();
        CollectData* r = c.ref.get();
        vxCaptureLog();
        const short s = c.neutral ? LinData_neutral(&d, &r, &c.flags) : LinData(&d, &r, &c.flags);
        vxCapturedLog();
        EXPECT_EQ(s, c.status) << c.what;
        EXPECT_TRUE(sameRecords(d, devBefore.get())) << c.what;
        EXPECT_TRUE(sameRecords(r, refBefore.get())) << c.what;
    }
}

// The two added white points: (Lw + 100) / 2 with half the white's a*, b*, then (100, 0, 0); the
// device records added beside them carry the white patch's device values, not zeros.
TEST(WhiteNormalisation, AddedWhitePointsPairWithTheWhiteDevice)
{
    auto dev = makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {240, 241, 242}, {}}, {"N", {20, 20, 20}, {}}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {90, 2, -4}}, {"", {}, {20, 0, 0}}});
    CollectData* d = dev.get();
    CollectData* r = ref.get();
    DATA_FLAGS f = defaultFlags();
    f.add_white_points = 1;
    f.map_white_maintain_hue = 0;  // per component: the white patch lands on D50 exactly
    vxCaptureLog();
    ASSERT_EQ(LinData(&d, &r, &f), 0);
    vxCapturedLog();
    ASSERT_EQ(d->count, 4);
    ASSERT_EQ(r->count, 4);
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(d->colors[i].device[0], 240.0f);
        EXPECT_EQ(d->colors[i].device[2], 242.0f);
    }
    // Both added points are scaled like every other patch, so the white patch (now D50) stays
    // the reference for them: the full white (100, 0, 0) scaled by D50 / W lies above it.
    EXPECT_NEAR(r->colors[0].xyz.Y, 100.0f, 2e-3f);
    XYZCol w;
    Lab2XYZ(90.0f, 2.0f, -4.0f, &w.X, &w.Y, &w.Z);
    XYZCol half;
    Lab2XYZ(95.0f, 1.0f, -2.0f, &half.X, &half.Y, &half.Z);
    EXPECT_NEAR(r->colors[2].xyz.Y, half.Y * 100.0f / w.Y, 2e-3f);
    EXPECT_NEAR(r->colors[3].xyz.Y, 100.0f * 100.0f / w.Y, 2e-2f);
}

// A black offset on a set holding XYZ never leaves a negative component: the patch darker than
// the black (an ignored one) is limited at 0. With a Lab set it may go below 0.
TEST(WhiteNormalisation, BlackOffsetKeepsXYZNonNegative)
{
    RgbPair p;
    p.r->colors[3].xyz = {0.2f, 0.2f, 0.2f};
    DATA_FLAGS f = defaultFlags();
    f.map_black_maintain_hue = 1;
    vxCaptureLog();
    ASSERT_EQ(LinData(&p.d, &p.r, &f), 0);
    vxCapturedLog();
    for (int i = 0; i < p.r->count; ++i) {
        EXPECT_GE(p.r->colors[i].xyz.X, 0.0f);
        EXPECT_GE(p.r->colors[i].xyz.Y, 0.0f);
        EXPECT_GE(p.r->colors[i].xyz.Z, 0.0f);
    }
    EXPECT_EQ(p.r->colors[3].xyz.Y, 0.0f);
}

// One set: the white reaches Y = 100 and, with the black compensation, the black reaches 0 and
// normValue keeps the scaled black's L*.
TEST(WhiteNormalisation, OneSetWithBlackCompensation)
{
    auto set = makeXYZSet({{90, 98, 80}, {30, 31, 25}, {2, 2, 2}});
    set->colorSpace = kPDSigRGB;
    set->channels = 3;
    set->colorSpace2 = kPDSigXYZ;
    const float dev[3][3] = {{250, 250, 250}, {128, 128, 128}, {5, 5, 5}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(set->colors[i].device, dev[i], sizeof(dev[i]));
    CollectData* s = set.get();
    DATA_FLAGS f = defaultFlags();
    f.map_black_maintain_hue = 1;
    ASSERT_EQ(LinData(&s, &f), 0);
    EXPECT_NEAR(s->colors[0].xyz.Y, 100.0f, 2e-3f);
    EXPECT_NEAR(s->colors[2].xyz.Y, 0.0f, 1e-3f);
    // The black after the common factor 100 / 98: Y = 2 * 100 / 98 = 2.0408, L* = 15.69.
    XYZCol b = {2.0f * 100.0f / 98.0f, 2.0f * 100.0f / 98.0f, 2.0f * 100.0f / 98.0f};
    LABCol bl;
    XYZ2Lab(&b, &bl);
    EXPECT_NEAR(s->normValue, bl.L, 2e-3f);
    EXPECT_NEAR(s->mediaWhite.Y, 98.0f, 2e-3f);
    EXPECT_EQ(s->mediaBlack.X, f.black_XYZ[0]);
}

// The shading check: control patches with a flat second device value give a flat spline, so
// every position 10 y + x of the second set gets that value as its fourth device value.
TEST(WhiteNormalisation, ShadingCheckOfAFlatChart)
{
    std::vector<TestPatch> first(100, TestPatch{"N", {0, 50, 0, 0}, {}});
    const int extra[] = {0, 3, 6, 9, 13, 30, 33, 36, 39, 60, 63, 66, 69, 96};  // 14 + the 6 fixed ones
    for (int k : extra)
        first[size_t(k)].control = "LC";
    std::vector<TestPatch> second(104, TestPatch{"N", {0, 25, 0, 0}, {}});
    second[13].control = "LC";
    auto a = makeSet(kPDSigCMYK, 4, kPDSigNone, first);
    auto b = makeSet(kPDSigCMYK, 4, kPDSigNone, second);
    vxCaptureLog();
    ASSERT_EQ(ShadeData(a.get(), b.get()), 0);
    EXPECT_EQ(vxCapturedLog(), "Shading deviation 13 =  0.50\n");
    EXPECT_EQ(a->count, 20);
    EXPECT_EQ(a->colors[0].device[3], 25.0f);
    for (int at : {0, 13, 57, 103})
        EXPECT_NEAR(b->colors[at].device[3], 50.0f, 1e-4f) << at;
}
