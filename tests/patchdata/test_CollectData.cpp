// The patch data set: lifetime, storage, entry access and whole-set conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CollectData.h"
#include "ColorScience/ColorConversions.h"

namespace {

// Makes one record for each control code, named A1, A2 and so on, so that the names show later
// which records survived and in what order. Only the first device value is set, to the record's
// index; the rest stays as mAllocate leaves it.
void fill(CollectData& set, const std::vector<const char*>& controls)
{
    ASSERT_EQ(set.mAllocate(int32_t(controls.size())), kPDNoErr);
    for (size_t i = 0; i < controls.size(); ++i) {
        G_COLOR& c = set.colors[i];
        std::snprintf(c.name, sizeof c.name, "A%zu", i + 1);
        PDCopyText(c.control, controls[i]);
        c.sampleId = int32_t(i);
        c.device[0] = float(i);
    }
}

// Goes by count, so records that a deletion leaves behind the end are not listed.
std::vector<std::string> names(const CollectData& set)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < set.count; ++i) out.emplace_back(set.colors[i].name);
    return out;
}

} // namespace

TEST(CollectData, NewSetIsEmpty)
{
    CollectData set;
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.maxCount, 0);
    EXPECT_EQ(set.colorSpace, PDSignature("    "));
    EXPECT_EQ(set.colorSpace2, kPDSigNone);
    EXPECT_EQ(set.colors, nullptr);
    EXPECT_EQ(set.gamut, nullptr);
    EXPECT_FALSE(set.hasSpectra);
    // -1 stands for "not set", since 0 could be a real value.
    EXPECT_EQ(set.mediaWhite.X, -1.0f);
    EXPECT_EQ(set.mediaBlack.Z, -1.0f);
    EXPECT_EQ(set.normValue, -1.0f);
    EXPECT_EQ(PDColorSignature(6), PDSignature("6CLR"));
    // One channel has no signature of this form, so the answer is the "none" value.
    EXPECT_EQ(PDColorSignature(1), kPDSigNone);
}

// Re-initialising releases the records (leak-checked in the sanitizer build) and resets the set.
TEST(CollectData, InitReleasesWhatTheSetHeld)
{
    CollectData set;
    fill(set, {"N", "N"});
    // The set owns this buffer from here on: mInit releases it, and the test must not.
    set.gamut = static_cast<float*>(std::calloc(CollectData::cGamutRows * CollectData::cGamutColumns, sizeof(float)));
    set.colorSpace = kPDSigRGB;
    set.mInit();
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.colors, nullptr);
    EXPECT_EQ(set.gamut, nullptr);
    EXPECT_EQ(set.colorSpace, kPDSigNone);
    // A negative count is refused with a status instead of reaching the allocation.
    EXPECT_EQ(set.mAllocate(-1), kPDIndexRangeErr);
}

TEST(CollectData, AppendKeepsTheFirstRecords)
{
    CollectData set;
    fill(set, {"N", "N", "N"});
    // The number is the new total, not the number of records to add: 3 records become 5, and the
    // call with 2 below cuts the set to its first two.
    ASSERT_EQ(set.mAppend(5), kPDNoErr);
    EXPECT_EQ(names(set), (std::vector<std::string>{"A1", "A2", "A3", "", ""}));
    // Added records start out zeroed.
    EXPECT_EQ(set.colors[4].device[0], 0.0f);
    ASSERT_EQ(set.mAppend(2), kPDNoErr);
    EXPECT_EQ(names(set), (std::vector<std::string>{"A1", "A2"}));

    CollectData empty;
    ASSERT_EQ(empty.mAppend(5), kPDNoErr);
    EXPECT_EQ(empty.count, 5);
    EXPECT_EQ(empty.mAppend(-1), kPDIndexRangeErr);
    // A refused call leaves the set as it was.
    EXPECT_EQ(empty.count, 5);

    // Growing a spectral set gives the new records record 0's grid.
    CollectData spectral;
    fill(spectral, {"N"});
    // The grid lies in record 0, but this flag is what makes the set a spectral one, so it has to
    // be set before growing.
    spectral.hasSpectra = true;
    spectral.colors[0].spectrum.start = 380;
    spectral.colors[0].spectrum.end = 730;
    spectral.colors[0].spectrum.increment = 10;
    ASSERT_EQ(spectral.mAppend(3), kPDNoErr);
    EXPECT_EQ(spectral.colors[2].spectrum.start, 380);
    EXPECT_EQ(spectral.colors[2].spectrum.end, 730);
    EXPECT_EQ(spectral.colors[2].spectrum.increment, 10);
}

TEST(CollectData, AppendSetCopiesRecordsBehind)
{
    CollectData a, b;
    fill(a, {"N", "LC"});
    fill(b, {"BK"});
    // The flag speaks for the whole set. Once records without spectra are appended it can no
    // longer hold, so it is cleared.
    a.hasSpectra = true;
    ASSERT_EQ(a.mAppend(&b), kPDNoErr);
    EXPECT_FALSE(a.hasSpectra);  // the other set has none
    ASSERT_EQ(a.count, 3);
    EXPECT_STREQ(a.colors[2].control, "BK");
    // Source and target are the same set here. The number of records to copy must be fixed before
    // the set grows, and the source records must be looked up after it, because growing may move
    // them. Three records become six.
    ASSERT_EQ(a.mAppend(&a), kPDNoErr);
    EXPECT_EQ(names(a), (std::vector<std::string>{"A1", "A2", "A1", "A1", "A2", "A1"}));
}

TEST(CollectData, DeleteEntry)
{
    CollectData set;
    fill(set, {"N", "N", "N"});
    EXPECT_EQ(set.mDeleteEntry(3), kPDIndexRangeErr);
    EXPECT_EQ(set.mDeleteEntry(-1), kPDIndexRangeErr);
    EXPECT_EQ(set.count, 3);
    // On success the result is the number of records left, not kPDNoErr; on a bad index it is the
    // error status. The records behind the deleted one move up.
    EXPECT_EQ(set.mDeleteEntry(0), 2);
    EXPECT_EQ(names(set), (std::vector<std::string>{"A2", "A3"}));
    EXPECT_EQ(set.mDeleteEntry(1), 1);  // the last record: only the count drops
    EXPECT_EQ(names(set), (std::vector<std::string>{"A2"}));
    // One record is left, so index 1 is out of range even though memory for it may still exist.
    EXPECT_EQ(set.mCopy_Entry(0, 1), kPDIndexRangeErr);
}

TEST(CollectData, DeleteIgnoredAndClearSelection)
{
    CollectData set;
    // A code that begins with "I" marks a patch to ignore, so both "IN" and "I" go while "N" and
    // "LC" stay.
    fill(set, {"IN", "N", "I", "LC"});
    ASSERT_EQ(set.mDeleteIgnoredEntries(), kPDNoErr);
    EXPECT_EQ(names(set), (std::vector<std::string>{"A2", "A4"}));
    CollectData empty;
    EXPECT_EQ(empty.mDeleteIgnoredEntries(), kPDEmptySetErr);

    CollectData sel;
    fill(sel, {"N", "N", "N", "N", "N"});
    sel.colors[1].flags = G_COLOR::cFlagSelected;
    // The second flag shows that the selection is tested as a bit; comparing the whole value would
    // miss this record.
    sel.colors[3].flags = G_COLOR::cFlagSelected | G_COLOR::cFlagSmoothed;
    ASSERT_EQ(sel.mClearSelection(), kPDNoErr);
    EXPECT_EQ(names(sel), (std::vector<std::string>{"A1", "A3", "A5"}));
    // The remaining records are renumbered: A5 had number 4 and is now at 2.
    EXPECT_EQ(sel.colors[2].sampleId, 2);
    // The capacity shrinks with the count, from 5 to 3.
    EXPECT_EQ(sel.maxCount, 3);
}

TEST(CollectData, CopyIsDeep)
{
    CollectData src, dst;
    fill(src, {"N", "GB1"});
    src.colorSpace = kPDSigRGB;
    src.colorSpace2 = kPDSigLab;
    src.channels = 3;
    src.channels2 = 3;
    src.kLevelCount = 2;
    src.mediaWhite = {90.0f, 95.0f, 80.0f};
    src.gamut = static_cast<float*>(std::calloc(CollectData::cGamutRows * CollectData::cGamutColumns, sizeof(float)));
    src.gamut[7] = 3.5f;
    // The target starts with more records than the source, so the copy has to replace its contents
    // and not just overwrite the first two.
    fill(dst, {"X", "X", "X"});
    ASSERT_EQ(src.mCopy(&dst), kPDNoErr);
    EXPECT_EQ(dst.count, 2);
    EXPECT_NE(dst.colors, src.colors);
    EXPECT_STREQ(dst.colors[1].control, "GB1");
    EXPECT_EQ(dst.colorSpace2, kPDSigLab);
    EXPECT_EQ(dst.kLevelCount, 2);
    EXPECT_EQ(dst.mediaWhite.Y, 95.0f);
    // Each set releases the gamut it holds, so the copy needs a buffer of its own; a shared one
    // would be released twice.
    ASSERT_NE(dst.gamut, nullptr);
    EXPECT_EQ(dst.gamut[7], 3.5f);
}

TEST(CollectData, EntryAccessByColourSpace)
{
    CollectData set;
    fill(set, {"N"});
    set.colors[0].xyz = {41.24f, 21.26f, 1.93f};
    set.colors[0].lab = {50.0f, 10.0f, -20.0f};
    LABCol lab;
    XYZCol xyz;
    set.colorSpace = kPDSigRGB;
    // RGB is a device space and no second space is set, so nothing says which colorimetric field
    // is valid. Reading and writing are refused, although both fields hold numbers.
    EXPECT_EQ(set.mLAB_Entry(0, &lab), kPDNoColorimetryErr);
    EXPECT_EQ(set.mXYZ_Entry(0, &xyz), kPDNoColorimetryErr);
    EXPECT_EQ(set.mPut_LAB_Entry(0, &lab), kPDNoColorimetryErr);

    // The second space decides which field is the source: Lab now comes from the XYZ values, and
    // the stored 50, 10, -20 is passed over.
    set.colorSpace2 = kPDSigXYZ;
    ASSERT_EQ(set.mLAB_Entry(0, &lab), kPDNoErr);
    LABCol want;
    XYZ2Lab(&set.colors[0].xyz, &want);
    // Exact equality is right here because the entry access uses the same conversion as the test.
    EXPECT_EQ(lab.L, want.L);
    EXPECT_EQ(lab.b, want.b);
    EXPECT_EQ(set.mLAB_Entry(1, &lab), kPDIndexRangeErr);

    set.colorSpace2 = kPDSigLab;
    ASSERT_EQ(set.mXYZ_Entry(0, &xyz), kPDNoErr);
    XYZCol wantXYZ;
    Lab2XYZ(&set.colors[0].lab, &wantXYZ);
    EXPECT_EQ(xyz.Y, wantXYZ.Y);

    const LABCol put = {60.0f, 0.0f, 0.0f};
    // Writing Lab also updates XYZ, so the two fields of the record stay in step.
    ASSERT_EQ(set.mPut_LAB_Entry(0, &put), kPDNoErr);
    EXPECT_EQ(set.colors[0].lab.L, 60.0f);
    EXPECT_NEAR(set.colors[0].xyz.Y, 28.123f, 0.001f);  // L* 60: Y = ((60 + 16) / 116)^3 * 100

    const RGBCol rgb = {1.0f, 2.0f, 3.0f};
    set.colors[0].device[3] = 7.0f;
    ASSERT_EQ(set.mPut_RGB_Entry(0, &rgb), kPDNoErr);
    EXPECT_EQ(set.colors[0].device[2], 3.0f);
    // RGB has no fourth channel, so the old 7 is overwritten with -1 and cannot be taken for a
    // black value.
    EXPECT_EQ(set.colors[0].device[3], -1.0f);
    const CMYKCol cmyk = {10.0f, 20.0f, 30.0f, 40.0f};
    // The set is still marked RGB: this call stores the four values without checking the set's
    // space.
    ASSERT_EQ(set.mPut_CMYK_Entry(0, &cmyk), kPDNoErr);
    EXPECT_EQ(set.colors[0].device[3], 40.0f);
}

TEST(CollectData, WholeSetConversions)
{
    CollectData set;
    EXPECT_EQ(set.mLabToXYZ(), kPDEmptySetErr);
    fill(set, {"N", "N"});
    // An L* below zero marks colorimetry that was never read. Record 1 keeps L* 0, which does not
    // stop the conversion further down.
    set.colors[0].lab = {-1.0f, 0.0f, 0.0f};
    EXPECT_EQ(set.mLabToXYZ(), kPDEmptySetErr);  // no Lab read
    set.colors[0].lab = {100.0f, 0.0f, 0.0f};
    ASSERT_EQ(set.mLabToXYZ(), kPDNoErr);
    EXPECT_NEAR(set.colors[0].xyz.X, kD50_X, 1e-3f);
    ASSERT_EQ(set.mXYZToLab(), kPDNoErr);
    EXPECT_NEAR(set.colors[0].lab.L, 100.0f, 1e-3f);

    set.colorSpace = kPDSigCMY;
    set.colors[0].device[0] = 0.0f;
    set.colors[1].device[0] = 100.0f;
    ASSERT_EQ(set.mCMYtoRGB(), kPDNoErr);
    // CMY is in percent and RGB runs to 255, so v becomes 255 - 2.55 v: 0 gives 255 and 100 gives
    // 0.
    EXPECT_FLOAT_EQ(set.colors[0].device[0], 255.0f);
    EXPECT_FLOAT_EQ(set.colors[1].device[0], 0.0f);
    EXPECT_EQ(set.colorSpace, kPDSigRGB);
    // The first call changed the space to RGB, so a second one is refused instead of inverting the
    // values again.
    EXPECT_EQ(set.mCMYtoRGB(), kPDUnsupportedErr);
    ASSERT_EQ(set.mRGBtoCMY(), kPDNoErr);
    EXPECT_NEAR(set.colors[0].device[0], 0.0f, 1e-4f);
    // Going back to CMY sets the unused fourth value to 0, where mPut_RGB_Entry puts -1.
    EXPECT_EQ(set.colors[0].device[3], 0.0f);
}

TEST(CollectData, SpectralConversions)
{
    CollectData set;
    EXPECT_EQ(set.mSpectralToXYZ(), kPDEmptySetErr);
    fill(set, {"N", "N"});
    set.hasSpectra = true;
    for (int i = 0; i < 2; ++i) {
        SPECTRUM& s = set.colors[i].spectrum;
        s.start = 380;
        s.end = 730;
        s.increment = 10;
        for (int k = 0; k < 36; ++k) s.samples[k] = 100.0;
    }
    ASSERT_EQ(set.mSpectralToXYZ(), kPDNoErr);
    EXPECT_NEAR(set.colors[1].lab.L, 100.0f, 0.01f);  // a perfect reflector
    EXPECT_NEAR(set.colors[1].lab.a, 0.0f, 0.05f);
    // Both XYZ and Lab are filled, but the set is marked as XYZ.
    EXPECT_EQ(set.colorSpace, kPDSigXYZ);

    set.colors[1].spectrum.increment = 20;
    // The range must be a whole number of steps: 380 + 17 * 20 = 720, while 730 is not on a 20 nm
    // grid.
    set.colors[1].spectrum.end = 720;
    // Record 0 still has 10 nm steps, and the conversion needs one grid for the whole set.
    EXPECT_EQ(set.mSpectralToXYZ(), kPDUnsupportedErr);
    EXPECT_EQ(set.mSpectralAlign(), kPDUnsupportedErr);  // 20 nm is above 10

    // Two grids, 5 and 10 nm: aligned to the coarser and the common range.
    set.colors[1].spectrum = {400, 700, 5, {}};
    // 400 to 700 in steps of 5 is 61 samples, and each holds its own wavelength, so a sample shows
    // where it was taken from.
    for (int k = 0; k < 61; ++k) set.colors[1].spectrum.samples[k] = 400 + 5 * k;
    ASSERT_EQ(set.mSpectralAlign(), kPDNoErr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(set.colors[i].spectrum.start, 400);
        EXPECT_EQ(set.colors[i].spectrum.end, 700);
        EXPECT_EQ(set.colors[i].spectrum.increment, 10);
    }
    // On the 10 nm grid index 1 is 410 nm, which was index 2 on the 5 nm grid.
    EXPECT_EQ(set.colors[1].spectrum.samples[1], 410.0);
    // The grids agree by now, so the refusal comes from the arguments: null and 0 are not read as
    // the defaults that the call without arguments uses.
    EXPECT_EQ(set.mSpectralToXYZ(nullptr, 0), kPDUnsupportedErr);
}

TEST(CollectData, CountingAndGreyTest)
{
    CollectData set;
    int32_t n = -1;
    EXPECT_EQ(set.mCountPatches(&n), kPDEmptySetErr);
    EXPECT_EQ(set.mNumLC(), 0);
    set.colorSpace = kPDSigRGB;
    // With no record to contradict it, an empty RGB set counts as grey.
    EXPECT_TRUE(set.mIsGrayscale());
    fill(set, {"LC", "LC1", "BK", "IX", "N"});
    ASSERT_EQ(set.mCountPatches(&n), kPDNoErr);
    // "IX" is an ignored patch and is left out of the five.
    EXPECT_EQ(n, 4);
    // The code is matched by its beginning, so "LC1" counts as well as "LC".
    EXPECT_EQ(set.mNumLC(), 2);
    EXPECT_EQ(set.mNumBlacks(), 1);
    for (int i = 0; i < 5; ++i) set.colors[i].device[0] = set.colors[i].device[1] = set.colors[i].device[2] = 9.0f;
    EXPECT_TRUE(set.mIsGrayscale());
    set.colorSpace = kPDSigCMYK;
    // The first three values are still equal, so it is the colour space alone that decides here.
    EXPECT_FALSE(set.mIsGrayscale());
    set.colorSpace = kPDSigRGB;
    // One record with unequal channels, 9, 9 and 9.5, is enough to make the whole set not grey.
    set.colors[4].device[2] = 9.5f;
    EXPECT_FALSE(set.mIsGrayscale());
}
