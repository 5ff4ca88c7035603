// Pairing of a device set with a reference set by patch name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlignLabels.h"
#include "CollectData.h"

namespace {

// Record i gets names[i] and the float i as its first device value, so a test can trace a record
// after others are removed. The ASSERT leaves only this helper, so a failed allocation is recorded
// but the calling test runs on.
void setNames(CollectData& set, const std::vector<const char*>& names)
{
    ASSERT_EQ(set.mAllocate(int32_t(names.size())), kPDNoErr);
    for (size_t i = 0; i < names.size(); ++i) {
        PDCopyText(set.colors[i].name, names[i]);
        set.colors[i].device[0] = float(i);  // tells which device record survived
    }
}

std::vector<std::string> namesOf(const CollectData& set)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < set.count; ++i) out.emplace_back(set.colors[i].name);
    return out;
}

} // namespace

TEST(AlignLabels, PairsByName)
{
    struct Case
    {
        std::vector<const char*> device, reference;
        // Tells whether every reference name found a partner; surplus device records are dropped
        // without an error. {A1, A3} against {A1, A2} loses A3, and the 1 record left against 2
        // gives kPDCountsDifferErr.
        short status;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {{"A1", "A2", "X9", "A3"}, {"A1", "A2", "A3"}, kPDNoErr, {"A1", "A2", "A3"}},
        {{"A1", "A2", "A3", "A4"}, {"A1", "A2", "A3"}, kPDNoErr, {"A1", "A2", "A3"}},
        {{"A1", "A3"}, {"A1", "A2"}, kPDCountsDifferErr, {"A1"}},
        {{"B1", "A1"}, {"A1"}, kPDNoErr, {"A1"}},
        // "A01" and "A1" agree: the numbers are compared, not the texts.
        {{"A01", "Z2", "A02"}, {"A1", "A2"}, kPDNoErr, {"A01", "A02"}},
        // Names without a number agree only as whole names: "White" is not "Wax".
        {{"Wax", "White", "Dmin"}, {"White", "Dmin"}, kPDNoErr, {"White", "Dmin"}},
        {{"GS1", "White"}, {"White"}, kPDNoErr, {"White"}},
        {{"W1"}, {"White"}, kPDCountsDifferErr, {}},
        {{"A1"}, {"A1", "A2"}, kPDCountsDifferErr, {"A1"}},
    };
    for (const Case& c : cases) {
        CollectData device, reference;
        setNames(device, c.device);
        setNames(reference, c.reference);
        // The checks below read device itself, not d, so the trimming has to happen in the
        // caller's object, and it does so even when the status is an error.
        CollectData* d = &device;
        CollectData* r = &reference;
        EXPECT_EQ(AlignLabels(&d, &r), c.status) << c.device.size() << " " << c.reference.size();
        EXPECT_EQ(namesOf(device), c.kept);
        EXPECT_EQ(reference.count, int32_t(c.reference.size()));  // the reference set never changes
    }
    CollectData* none = nullptr;
    EXPECT_EQ(AlignLabels(&none, &none), kPDCountsDifferErr);
}

TEST(AlignLabels, KeepsTheRecordsThatStay)
{
    CollectData device, reference;
    setNames(device, {"A1", "A2", "X9", "A3"});
    setNames(reference, {"A1", "A2", "A3"});
    CollectData* d = &device;
    CollectData* r = &reference;
    ASSERT_EQ(AlignLabels(&d, &r), kPDNoErr);
    // A3 started at index 3 and moves to index 2 when X9 goes. The value 3 shows that the device
    // values moved with the name; 2 would be those of X9.
    EXPECT_EQ(device.colors[2].device[0], 3.0f);
    EXPECT_TRUE(PatchNamesAgree("A1", "A 1"));
    EXPECT_FALSE(PatchNamesAgree("A1", "B1"));
    // A name with a number never agrees here with one that lacks it, even when the letters match.
    EXPECT_FALSE(PatchNamesAgree("A1", "A"));
    EXPECT_TRUE(PatchNamesAgree("", ""));
}
