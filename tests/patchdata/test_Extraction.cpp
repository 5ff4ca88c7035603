// Patch extraction, merging and sorting.

#include <gtest/gtest.h>

#include "PatchExtraction.h"
#include "PreparationTestSets.h"

namespace {


CollectData* fresh(std::unique_ptr<CollectData>& holder)
{
    holder = std::make_unique<CollectData>();
    return holder.get();
}

}  // namespace

TEST(Extraction, MergeDataMovesDeviceDataAndColourSpaces)
{
    auto dev = makeSet(kPDSigRGB, 3, kPDSigNone, {{"LC", {10, 20, 30}, {}}, {"GB1", {40, 50, 60}, {}}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {50, 1, 2}}, {"", {}, {60, 3, 4}}});
    ASSERT_EQ(MergeData(dev.get(), ref.get()), 0);
    // The reference's own space moves to the second place; the device space takes the first.
    EXPECT_EQ(ref->colorSpace, kPDSigRGB);
    EXPECT_EQ(ref->colorSpace2, kPDSigLab);
    EXPECT_EQ(ref->channels, 3);
    EXPECT_EQ(ref->colors[1].device[2], 60.0f);
    EXPECT_STREQ(ref->colors[1].control, "GB1");
    EXPECT_EQ(ref->colors[1].lab.L, 60.0f);

    // A second space already set stays.
    auto ref2 = makeSet(kPDSigXYZ, 0, kPDSigLab, {{"", {}, kGrey}, {"", {}, kGrey}});
    ASSERT_EQ(MergeData(dev.get(), ref2.get()), 0);
    EXPECT_EQ(ref2->colorSpace2, kPDSigLab);

    auto shorter = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, kGrey}});
    EXPECT_EQ(MergeData(dev.get(), shorter.get()), kPDCountsDifferErr);
    EXPECT_EQ(shorter->colorSpace, kPDSigLab);
}

// The control spread limit: 52.6 - 50.0 = 2.6 > 2.5 warns (-2); 52.5 - 50.0 = 2.5 does not.
TEST(Extraction, ControlSpread)
{
    struct Case
    {
        float second;
        short status;
    } cases[] = {{52.6f, -2}, {52.5f, 0}};
    for (const Case& c : cases) {
        auto dev = makeSet(kPDSigRGB, 3, kPDSigNone,
                           {{"LC", {200, 200, 200}, {}}, {"N", {1, 2, 3}, {}}, {"LC", {201, 201, 201}, {}}});
        auto ref = makeSet(kPDSigLab, 0, kPDSigNone,
                           {{"", {}, {50.0f, 0, 0}}, {"", {}, {99, 0, 0}}, {"", {}, {c.second, 0, 0}}});
        std::unique_ptr<CollectData> holder;
        CollectData* out = fresh(holder);
        EXPECT_EQ(ExtractControlData(dev.get(), ref.get(), &out), c.status) << c.second;
        ASSERT_EQ(out->count, 2);
        EXPECT_EQ(out->colorSpace, kPDSigRGB);
        EXPECT_EQ(out->colorSpace2, kPDSigLab);
        EXPECT_EQ(out->colors[1].device[0], 201.0f);
        EXPECT_EQ(out->colors[1].sampleId, 1);
        EXPECT_EQ(out->colors[1].lab.L, c.second);
    }
    // No control patch: 0 and an empty output.
    auto dev = makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {1, 2, 3}, {}}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, kGrey}});
    std::unique_ptr<CollectData> holder;
    CollectData* out = fresh(holder);
    EXPECT_EQ(ExtractControlData(dev.get(), ref.get(), &out), 0);
    EXPECT_EQ(out->count, 0);
}

TEST(Extraction, PrimariesInHueOrder)
{
    struct Case
    {
        std::vector<const char*> codes;
        const char* expected;
    } cases[] = {
        // Seven primaries: orange takes its place after red.
        {{"PM", "PB", "PC", "PG", "PY", "PO", "PR"}, "PR PO PY PG PC PB PM"},
        // Six, in any order.
        {{"PC", "PM", "PR", "PB", "PY", "PG"}, "PR PY PG PC PB PM"},
        // Fewer: every letter of the order is looked for, so the three found come out.
        {{"PC", "PB", "PM"}, "PC PB PM"},
        {{"N", "PY", "LC"}, "PY"},
    };
    for (const Case& c : cases) {
        std::vector<TestPatch> patches;
        std::vector<TestPatch> refs;
        for (size_t i = 0; i < c.codes.size(); ++i) {
            patches.push_back({c.codes[i], {float(i), 0, 0}, {}});
            refs.push_back({"", {}, {float(10 + i), 0, 0}});
        }
        auto dev = makeSet(kPDSigRGB, 3, kPDSigNone, patches);
        auto ref = makeSet(kPDSigLab, 0, kPDSigNone, refs);
        std::unique_ptr<CollectData> holder;
        CollectData* out = fresh(holder);
        ASSERT_EQ(ExtractPrimaryData(dev.get(), ref.get(), &out), 0);
        EXPECT_EQ(controlsOf(out), c.expected);
        // Each record keeps the device values and the reference Lab of its position.
        for (int32_t k = 0; k < out->count; ++k)
            EXPECT_EQ(out->colors[k].lab.L, 10.0f + out->colors[k].device[0]);
    }
    // A device space the primaries cannot carry: the record found stays, and the status says so.
    auto dev = makeSet(PDColorSignature(6), 6, kPDSigNone, {{"PR", {1, 2, 3, 4, 5, 6}, {}}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, kGrey}});
    std::unique_ptr<CollectData> holder;
    CollectData* out = fresh(holder);
    EXPECT_EQ(ExtractPrimaryData(dev.get(), ref.get(), &out), kPDUnsupportedDeviceErr);
    EXPECT_EQ(out->count, 1);
}

TEST(Extraction, GreyBalanceCmyScaleAndLightnessOrder)
{
    // "CMY " percent becomes 255 - 2.55 v: paper (0, 0, 0) is 255, solid (100, 100, 100) is 0.
    // L* 50 (A), 50 (C), 60 (B) in that order: the first step swaps A and B -> B, C, A; the
    // second finds C first among the equal 50s and leaves it.
    auto dev = makeSet(kPDSigCMY, 3, kPDSigNone,
                       {{"GB", {0, 0, 0}, {}, "A"}, {"N", {5, 5, 5}, {}}, {"GB", {100, 100, 100}, {}, "C"},
                        {"GB", {40, 40, 40}, {}, "B"}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone,
                       {{"", {}, {50, 0, 0}}, {"", {}, {99, 0, 0}}, {"", {}, {50, 1, 0}}, {"", {}, {60, 0, 0}}});
    std::unique_ptr<CollectData> holder;
    CollectData* out = fresh(holder);
    ASSERT_EQ(ExtractGrayBalScanData(dev.get(), ref.get(), &out, false), 0);
    ASSERT_EQ(out->count, 3);
    EXPECT_STREQ(out->colors[0].name, "B");
    EXPECT_STREQ(out->colors[1].name, "C");
    EXPECT_STREQ(out->colors[2].name, "A");
    EXPECT_FLOAT_EQ(out->colors[2].device[0], 255.0f);
    EXPECT_FLOAT_EQ(out->colors[1].device[1], 0.0f);
    EXPECT_FLOAT_EQ(out->colors[0].device[2], 255.0f - 2.55f * 40.0f);

    // No grey-balance patch and no averages: 0 and an empty set.
    auto none = makeSet(kPDSigRGB, 3, kPDSigNone, {{"N", {1, 1, 1}, {}}});
    auto noneRef = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, kGrey}});
    CollectData* empty = fresh(holder);
    EXPECT_EQ(ExtractGrayBalScanData(none.get(), noneRef.get(), &empty, false), 0);
    EXPECT_EQ(empty->count, 0);
}

// With averages: one "LC" record of the mean of the control patches ((90 + 94) / 2 = 92 L*,
// device (200 + 210) / 2 = 205) sorted among the grey patches by its L*.
TEST(Extraction, GreyBalanceAverages)
{
    auto dev = makeSet(kPDSigRGB, 3, kPDSigNone,
                       {{"LC", {200, 200, 200}, {}}, {"GB", {250, 250, 250}, {}}, {"LC", {210, 210, 210}, {}},
                        {"GB", {20, 20, 20}, {}}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone,
                       {{"", {}, {90, 1, 0}}, {"", {}, {97, 0, 0}}, {"", {}, {94, 0, 1}}, {"", {}, {10, 0, 0}}});
    std::unique_ptr<CollectData> holder;
    CollectData* out = fresh(holder);
    ASSERT_EQ(ExtractGrayBalScanData(dev.get(), ref.get(), &out, true), 0);
    EXPECT_EQ(controlsOf(out), "GB LC GB");
    EXPECT_FLOAT_EQ(out->colors[1].lab.L, 92.0f);
    EXPECT_FLOAT_EQ(out->colors[1].lab.a, 0.5f);
    EXPECT_FLOAT_EQ(out->colors[1].device[0], 205.0f);
}

// Grouped grey balance of one set: group 1 has four patches at a*, b* = (+-1, +-1), all at the
// same distance sqrt(2), so each weighs 1/4 and the neutral patch is their mean; group 2 holds a
// patch exactly at a* = b* = 0, taken as it is. "GB12" is group 12, which has no group 3 to 11
// before it and so is not read (and is not mistaken for group 1).
TEST(Extraction, GroupedGreyBalance)
{
    auto set = makeSet(kPDSigRGB, 3, kPDSigLab,
                       {{"GB1", {100, 100, 100}, {60, -1, -1}},
                        {"GB1", {104, 100, 100}, {62, -1, 1}},
                        {"GB1", {100, 104, 100}, {64, 1, -1}},
                        {"GB1", {100, 100, 104}, {66, 1, 1}},
                        {"GB2", {30, 30, 30}, {30, 0, 0}},
                        {"GB2", {33, 30, 30}, {31, 2, 0}},
                        {"GB12", {250, 250, 250}, {95, 0, 0}},
                        {"MAX", {255, 255, 255}, {98, 0.5f, 0}}});
    std::unique_ptr<CollectData> holder;
    CollectData* out = fresh(holder);
    ASSERT_EQ(ExtractGrayBalScanData(set.get(), &out, false), 0);
    ASSERT_EQ(out->count, 3);
    // Sorted light to dark: MAX (98), group 1 (63), group 2 (30).
    EXPECT_FLOAT_EQ(out->colors[0].lab.L, 98.0f);
    EXPECT_FLOAT_EQ(out->colors[1].lab.L, 63.0f);
    EXPECT_NEAR(out->colors[1].lab.a, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(out->colors[1].device[0], 101.0f);
    EXPECT_FLOAT_EQ(out->colors[1].device[2], 101.0f);
    EXPECT_EQ(out->colors[1].device[3], -1.0f);
    EXPECT_FLOAT_EQ(out->colors[2].device[0], 30.0f);

    // Sorted 54, 51.5, 50: 51.5 lies 2.5 below 54 and stays; 50 lies 1.5 below 51.5 and goes.
    auto close = makeSet(kPDSigRGB, 3, kPDSigLab,
                         {{"GB1", {90, 90, 90}, {50, 0, 0}}, {"GB2", {91, 91, 91}, {51.5f, 0, 0}},
                          {"GB3", {95, 95, 95}, {54, 0, 0}}});
    CollectData* thinned = fresh(holder);
    ASSERT_EQ(ExtractGrayBalScanData(close.get(), &thinned, false), 0);
    ASSERT_EQ(thinned->count, 2);
    EXPECT_FLOAT_EQ(thinned->colors[0].lab.L, 54.0f);
    EXPECT_FLOAT_EQ(thinned->colors[1].lab.L, 51.5f);
}

// Grey balance in groups of g = d * d + 1 records, d half the position of the first neutral one.
// Here the neutral record is at 2, so d = 1 and g = 2: too few for a four-quadrant neighbourhood,
// so each group gives its record nearest to the neutral axis with a* = b* = 0.
TEST(Extraction, GreyBalanceGroupsOfEqualSize)
{
    auto dev = makeSet(kPDSigRGB, 3, kPDSigNone,
                       {{"GB", {10, 20, 30}, {}}, {"GB", {11, 20, 30}, {}}, {"GB", {40, 40, 40}, {}},
                        {"GB", {41, 40, 40}, {}}, {"GB", {50, 51, 52}, {}}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone,
                       {{"", {}, {20, 3, 3}}, {"", {}, {21, 1, 1}}, {"", {}, {40, 0, 0}}, {"", {}, {41, 2, 2}},
                        {"", {}, {60, 5, 5}}});
    std::unique_ptr<CollectData> holder;
    CollectData* out = fresh(holder);
    ASSERT_EQ(ExtractGrayBalData(dev.get(), ref.get(), &out), 0);
    ASSERT_EQ(out->count, 2);  // 5 records / 2
    EXPECT_EQ(out->colors[0].device[0], 11.0f);
    EXPECT_EQ(out->colors[0].lab.L, 21.0f);
    EXPECT_EQ(out->colors[0].lab.a, 0.0f);
    EXPECT_EQ(out->colors[1].device[0], 40.0f);
    EXPECT_EQ(out->colors[1].lab.L, 40.0f);
}

TEST(Extraction, CmykPrimariesSortingAndDeletion)
{
    auto cmyk = makeSet(kPDSigCMYK, 4, kPDSigLab,
                        {{"", {100, 0, 0, 0}, {55, -37, -50}, "cyan"},
                         {"", {0, 100, 100, 0}, {48, 68, 48}, "red"},
                         {"", {0, 100, 100, 1}, {47, 60, 40}, "not red"},
                         {"", {0, 0, 100, 0}, {89, -5, 93}, "yellow"}});
    std::unique_ptr<CollectData> holder;
    CollectData* out = fresh(holder);
    ASSERT_EQ(ExtractPrimaryCMYKData(cmyk.get(), &out), 0);
    ASSERT_EQ(out->count, 3);
    EXPECT_STREQ(out->colors[0].name, "red");
    EXPECT_STREQ(out->colors[1].name, "yellow");
    EXPECT_STREQ(out->colors[2].name, "cyan");
    EXPECT_FLOAT_EQ(out->colors[2].lab.b, -50.0f);
    auto rgb = makeSet(kPDSigRGB, 3, kPDSigLab, {{"", {1, 2, 3}, kGrey}});
    EXPECT_EQ(ExtractPrimaryCMYKData(rgb.get(), &out), kPDUnsupportedErr);

    // Keys R << 16 | G << 8 | B: blue before green before red; "GB" patches dropped.
    auto set = makeSet(kPDSigRGB, 3, kPDSigLab,
                       {{"", {255, 0, 0}, kGrey, "red"}, {"GB", {0, 0, 1}, kGrey, "grey"},
                        {"", {0, 255, 0}, kGrey, "green"}, {"", {0, 0, 255}, kGrey, "blue"}});
    CollectData* s = set.get();
    ASSERT_EQ(SortData(&s), 0);
    ASSERT_EQ(s->count, 3);
    EXPECT_STREQ(s->colors[0].name, "blue");
    EXPECT_STREQ(s->colors[1].name, "green");
    EXPECT_STREQ(s->colors[2].name, "red");
    auto lab = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, kGrey}});
    CollectData* l = lab.get();
    EXPECT_EQ(SortData(&l), kPDUnsupportedErr);

    // Deleting up to the end works; one past it changes nothing.
    auto five = makeSet(kPDSigRGB, 3, kPDSigLab,
                        {{"", {0}, kGrey, "0"}, {"", {1}, kGrey, "1"}, {"", {2}, kGrey, "2"}, {"", {3}, kGrey, "3"},
                         {"", {4}, kGrey, "4"}});
    CollectData* f = five.get();
    EXPECT_EQ(DeleteData(&f, 3, 3), kPDIndexRangeErr);
    EXPECT_EQ(f->count, 5);
    EXPECT_EQ(DeleteData(&f, 1, 2), 0);
    ASSERT_EQ(f->count, 3);
    EXPECT_STREQ(f->colors[1].name, "3");
    EXPECT_EQ(DeleteData(&f, 1, 2), 0);
    EXPECT_EQ(f->count, 1);
}
