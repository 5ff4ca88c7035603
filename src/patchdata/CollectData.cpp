/*
 * Owns a resizable array of G_COLOR records and an optional gamut table, and copies, filters,
 * converts and counts the records. Both blocks come from malloc or calloc, are released with free
 * and are moved bytewise, so G_COLOR must stay a plain struct without owning members. reserve does
 * the sizing for mAllocate and both forms of mAppend. colorSpace, colorSpace2 and hasSpectra
 * decide whether an entry reader hands out stored colorimetry or computes it; the spectral and the
 * CMY/RGB conversions change the space codes only after the last record is done.
 */
#include "CollectData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/Spectra.h"

namespace {

// Shared by allocation and copy in mCopy, so both work on the same number of bytes.
constexpr size_t kGamutBytes = sizeof(float) * CollectData::cGamutRows * CollectData::cGamutColumns;

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

} // namespace

// Takes a null src as an empty text and looks at no more than size - 1 of its characters, so src
// needs no zero within that range. With size 4, "abcdef" becomes "abc".
void PDCopyText(char* dst, int size, const char* src)
{
    if (size <= 0) return;
    if (!src) src = "";
    const size_t n = strnlen(src, size_t(size - 1));
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Both pointers must be null before mInit runs, because mInit starts by freeing them.
CollectData::CollectData() : colors(nullptr), gamut(nullptr)
{
    mInit();
}

CollectData::~CollectData() { mDispose(); }

void CollectData::mInit()
{
    // Re-initialising a set that still holds records would otherwise lose them.
    mDispose();
    count = 0;
    maxCount = 0;
    colorSpace = kPDSigNone;
    channels = 0;
    colorSpace2 = kPDSigNone;
    channels2 = 0;
    hasSpectra = false;
    std::memset(kLevelStart, 0, sizeof kLevelStart);
    std::memset(kLevelValue, 0, sizeof kLevelValue);
    std::memset(kLevelStep, 0, sizeof kLevelStep);
    kLevelCount = 0;
    mediaWhite = {-1.0f, -1.0f, -1.0f};
    mediaBlack = {-1.0f, -1.0f, -1.0f};
    normValue = -1.0f;
    channelNameCount = 0;
    std::memset(channelNames, 0, sizeof channelNames);
}

// Nulling the pointers makes a second call harmless. The space codes, channels and level tables
// keep their values; mInit is what resets those.
void CollectData::mDispose()
{
    std::free(colors);
    colors = nullptr;
    std::free(gamut);
    gamut = nullptr;
    count = 0;
}

// Gives the array exactly n records, zero-filled beyond the kept ones. With keep and a count of
// 10, n = 4 keeps the first four. An n of 0 leaves a null array.
short CollectData::reserve(int32_t n, bool keep)
{
    if (n < 0) return kPDIndexRangeErr;
    const int32_t kept = keep ? std::max(0, std::min(n, count)) : 0;
    G_COLOR* fresh = nullptr;
    if (n > 0) {
        fresh = static_cast<G_COLOR*>(std::calloc(size_t(n), sizeof(G_COLOR)));
        // Returns before the old array is touched, so a failed resize leaves the set as it was.
        if (!fresh) return kPDMemFullErr;
        if (kept > 0) std::memcpy(fresh, colors, size_t(kept) * sizeof(G_COLOR));
    }
    std::free(colors);
    colors = fresh;
    count = n;
    return kPDNoErr;
}

short CollectData::mAllocate(int32_t n)
{
    if (n < 0) return kPDIndexRangeErr;
    // Frees first, so the old and new arrays are never in memory together. The price is that a
    // failed allocation leaves the set empty, unlike in mAppend.
    std::free(colors);
    colors = nullptr;
    count = 0;
    return reserve(n, false);
}

// n is the new total, not the number to add: with a count of 10, mAppend(15) adds five records and
// mAppend(8) drops two.
short CollectData::mAppend(int32_t n)
{
    const int32_t old = count;
    const short status = reserve(n, true);
    if (status != kPDNoErr) return status;
    // New records are zero-filled and would have a grid with increment 0, so they take over the
    // grid of the first record. A set that was empty has no grid to pass on.
    if (hasSpectra && old > 0 && n > old) {
        for (int32_t i = old; i < n; ++i) {
            colors[i].spectrum.start = colors[0].spectrum.start;
            colors[i].spectrum.end = colors[0].spectrum.end;
            colors[i].spectrum.increment = colors[0].spectrum.increment;
        }
    }
    return kPDNoErr;
}

short CollectData::mAppend(const CollectData* other)
{
    if (!other) return kPDIndexRangeErr;
    // Spectra count for the whole set or not at all. This comes before the test for an empty
    // other, so even appending nothing from a set without spectra clears the flag.
    if (hasSpectra && !other->hasSpectra) hasSpectra = false;
    const int32_t old = count;
    const int32_t added = other->count;
    if (added <= 0) return kPDNoErr;
    // The sum is formed in 64 bits, because old + added could overflow an int32_t.
    if (int64_t(old) + added > INT32_MAX) return kPDMemFullErr;
    const short status = reserve(old + added, true);
    if (status != kPDNoErr) return status;
    // Appending a set to itself copies from the grown array, whose first records are the old ones.
    std::memcpy(colors + old, other == this ? colors : other->colors, size_t(added) * sizeof(G_COLOR));
    short result = kPDNoErr;
    // Brings the appended spectra onto the grid of the first record. The loop goes on after a
    // failure: all records stay appended, and only the result tells that some could not be
    // converted.
    if (hasSpectra) {
        const SPECTRUM& grid = colors[0].spectrum;
        for (int32_t i = old; i < count; ++i) {
            const short s = Spectral2Spectral(&colors[i].spectrum, short(grid.start), short(grid.end),
                                              short(grid.increment));
            if (s != kSpectralOK) result = kPDUnsupportedErr;
        }
    }
    return result;
}

// Returns the new count on success, not a status. The count drops first, so count - i is the
// number of records behind the gap: deleting entry 1 of 5 moves 3. The array is not shrunk.
int32_t CollectData::mDeleteEntry(int32_t i)
{
    if (i < 0 || i >= count) return kPDIndexRangeErr;
    --count;
    if (i < count) std::memmove(colors + i, colors + i + 1, size_t(count - i) * sizeof(G_COLOR));
    return count;
}

short CollectData::mCopy_Entry(int32_t from, int32_t to)
{
    if (from < 0 || from >= count || to < 0 || to >= count) return kPDIndexRangeErr;
    if (from != to) colors[to] = colors[from];
    return kPDNoErr;
}

short CollectData::mCopy(CollectData* dst) const
{
    if (!dst) return kPDIndexRangeErr;
    if (dst == this) return kPDNoErr;
    dst->mDispose();
    if (count > 0) {
        dst->colors = static_cast<G_COLOR*>(std::malloc(size_t(count) * sizeof(G_COLOR)));
        if (!dst->colors) return kPDMemFullErr;
        std::memcpy(dst->colors, colors, size_t(count) * sizeof(G_COLOR));
    }
    if (gamut) {
        // The table is a function of the records, which are now equal: copying it gives what
        // recomputing it on dst would.
        dst->gamut = static_cast<float*>(std::malloc(kGamutBytes));
        if (!dst->gamut) {
            dst->mDispose();
            return kPDMemFullErr;
        }
        std::memcpy(dst->gamut, gamut, kGamutBytes);
    }
    // Set only once both blocks exist, so a copy that runs out of memory leaves dst with no
    // records.
    dst->count = count;
    dst->colorSpace = colorSpace;
    dst->colorSpace2 = colorSpace2;
    dst->channels = channels;
    dst->channels2 = channels2;
    dst->hasSpectra = hasSpectra;
    std::memcpy(dst->kLevelStart, kLevelStart, sizeof kLevelStart);
    std::memcpy(dst->kLevelValue, kLevelValue, sizeof kLevelValue);
    std::memcpy(dst->kLevelStep, kLevelStep, sizeof kLevelStep);
    dst->kLevelCount = kLevelCount;
    dst->mediaWhite = mediaWhite;
    dst->mediaBlack = mediaBlack;
    dst->normValue = normValue;
    return kPDNoErr;
}

// Drops the records whose control text begins with 'I', closing the gaps in order. kept never
// passes i, so no record is overwritten before it has been read.
short CollectData::mDeleteIgnoredEntries()
{
    if (count <= 0) return kPDEmptySetErr;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (colors[i].control[0] == 'I') continue;
        if (kept != i) colors[kept] = colors[i];
        ++kept;
    }
    count = kept;
    return kPDNoErr;
}

// Compacts like mDeleteIgnoredEntries, but goes by the selection flag, renumbers the remaining
// sampleIds from 0 and treats an empty set as success.
short CollectData::mClearSelection()
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (colors[i].flags & G_COLOR::cFlagSelected) continue;
        if (kept != i) colors[kept] = colors[i];
        colors[kept].sampleId = kept;
        ++kept;
    }
    count = kept;
    maxCount = std::max(maxCount, kept);
    return kPDNoErr;
}

short CollectData::mLAB_Entry(int32_t i, LABCol* lab) const
{
    if (i < 0 || i >= count) return kPDIndexRangeErr;
    const G_COLOR& c = colors[i];
    // The first space outranks the second: with XYZ in colorSpace and Lab in colorSpace2, the
    // result is computed from xyz and the stored lab is not used.
    if (hasSpectra || colorSpace == kPDSigLab || (colorSpace != kPDSigXYZ && colorSpace2 == kPDSigLab)) {
        *lab = c.lab;
        return kPDNoErr;
    }
    if (colorSpace == kPDSigXYZ || colorSpace2 == kPDSigXYZ) {
        XYZ2Lab(&c.xyz, lab);
        return kPDNoErr;
    }
    return kPDNoColorimetryErr;
}

short CollectData::mXYZ_Entry(int32_t i, XYZCol* xyz) const
{
    if (i < 0 || i >= count) return kPDIndexRangeErr;
    const G_COLOR& c = colors[i];
    if (hasSpectra || colorSpace == kPDSigXYZ) {
        *xyz = c.xyz;
        return kPDNoErr;
    }
    // Comes before the test for XYZ as second space, so a set with Lab first and XYZ second
    // computes from lab, the mirror of the rule in mLAB_Entry.
    if (colorSpace == kPDSigLab || colorSpace2 == kPDSigLab) {
        Lab2XYZ(&c.lab, xyz);
        return kPDNoErr;
    }
    if (colorSpace2 == kPDSigXYZ) {
        *xyz = c.xyz;
        return kPDNoErr;
    }
    return kPDNoColorimetryErr;
}

short CollectData::mPut_LAB_Entry(int32_t i, const LABCol* lab)
{
    if (i < 0 || i >= count) return kPDIndexRangeErr;
    const bool colorimetric = colorSpace == kPDSigXYZ || colorSpace == kPDSigLab || colorSpace2 == kPDSigXYZ ||
                              colorSpace2 == kPDSigLab;
    if (!hasSpectra && !colorimetric) return kPDNoColorimetryErr;
    colors[i].lab = *lab;
    // Both forms are written, so mLAB_Entry and mXYZ_Entry agree whichever one the set's spaces
    // select. The spectrum stays unchanged.
    Lab2XYZ(lab, &colors[i].xyz);
    return kPDNoErr;
}

short CollectData::mPut_RGB_Entry(int32_t i, const RGBCol* rgb)
{
    if (i < 0 || i >= count) return kPDIndexRangeErr;
    float* d = colors[i].device;
    d[0] = rgb->R;
    d[1] = rgb->G;
    d[2] = rgb->B;
    // Overwrites the fourth value, so no K from an earlier CMYK entry remains. The set's
    // colorSpace is neither tested nor changed.
    d[3] = -1.0f;
    return kPDNoErr;
}

short CollectData::mPut_CMYK_Entry(int32_t i, const CMYKCol* cmyk)
{
    if (i < 0 || i >= count) return kPDIndexRangeErr;
    float* d = colors[i].device;
    d[0] = cmyk->C;
    d[1] = cmyk->M;
    d[2] = cmyk->Y;
    d[3] = cmyk->K;
    return kPDNoErr;
}

short CollectData::mLabToXYZ()
{
    // An L of -1 in the first record stands for missing Lab values; the other records are not
    // tested. mXYZToLab does the same with X.
    if (count <= 0 || colors[0].lab.L == -1.0f) return kPDEmptySetErr;
    for (int32_t i = 0; i < count; ++i) Lab2XYZ(&colors[i].lab, &colors[i].xyz);
    return kPDNoErr;
}

short CollectData::mXYZToLab()
{
    if (count <= 0 || colors[0].xyz.X == -1.0f) return kPDEmptySetErr;
    for (int32_t i = 0; i < count; ++i) XYZ2Lab(&colors[i].xyz, &colors[i].lab);
    return kPDNoErr;
}

namespace {

// The colorimetric space the spectral conversions have filled in.
void markXYZ(CollectData& set)
{
    // A set with a second space keeps its first: RGB with Lab becomes RGB with XYZ. Without a
    // second space, colorSpace itself is replaced.
    if (set.colorSpace2 == kPDSigNone)
        set.colorSpace = kPDSigXYZ;
    else
        set.colorSpace2 = kPDSigXYZ;
}

short spectralStatus(short s) { return s == kSpectralOK ? kPDNoErr : s == kSpectralOutOfMemory ? kPDMemFullErr : kPDUnsupportedErr; }

} // namespace

short CollectData::mSpectralToXYZ()
{
    if (count <= 0 || !hasSpectra) return kPDEmptySetErr;
    for (int32_t i = 0; i < count; ++i) {
        G_COLOR& c = colors[i];
        // Tested record by record, so a differing grid further on stops the run with the earlier
        // records already converted and the space codes unchanged.
        if (c.spectrum.increment != 5 && c.spectrum.increment != 10) return kPDUnsupportedErr;
        const short s = Spectral2XYZLAB(&c.spectrum, &c.xyz, &c.lab);
        if (s != kSpectralOK) return spectralStatus(s);
    }
    markXYZ(*this);
    return kPDNoErr;
}

short CollectData::mSpectralToXYZ(const SPECTRUM* illuminant) { return mSpectralToXYZ(illuminant, kObserver2Degree); }

short CollectData::mSpectralToXYZ(const SPECTRUM* illuminant, short observer)
{
    if (count <= 0 || !hasSpectra) return kPDEmptySetErr;
    if (!illuminant) return kPDUnsupportedErr;
    // observer selects an entry of Observers, so it has to be in range before the first
    // conversion.
    if (observer < 0 || observer >= kObserverCount) return kPDIndexRangeErr;
    for (int32_t i = 0; i < count; ++i) {
        G_COLOR& c = colors[i];
        const short s = Spectral2XYZLAB(&c.spectrum, &c.xyz, &c.lab, illuminant, Observers, observer);
        if (s != kSpectralOK) return spectralStatus(s);
    }
    markXYZ(*this);
    return kPDNoErr;
}

// Cuts all spectra to the range they share, at the coarsest step found: 380 to 730 by 5 and 400 to
// 700 by 10 both become 400 to 700 by 10.
short CollectData::mSpectralAlign()
{
    if (count <= 0) return kPDEmptySetErr;
    if (!hasSpectra) return kPDUnsupportedErr;
    int32_t largestInc = 0, smallestInc = 20, largestStart = 0, smallestEnd = 1000;
    for (int32_t i = 0; i < count; ++i) {
        const SPECTRUM& s = colors[i].spectrum;
        largestInc = std::max(largestInc, s.increment);
        smallestInc = std::min(smallestInc, s.increment);
        largestStart = std::max(largestStart, s.start);
        smallestEnd = std::min(smallestEnd, s.end);
    }
    // Checked after a pass that only reads, so a set refused here has no spectrum changed. A
    // shared range of a single wavelength is still accepted.
    if (smallestInc <= 4 || largestInc > 10 || smallestEnd < largestStart) return kPDUnsupportedErr;
    for (int32_t i = 0; i < count; ++i) {
        const short s = Spectral2Spectral(&colors[i].spectrum, short(largestStart), short(smallestEnd),
                                          short(largestInc));
        if (s != kSpectralOK) return spectralStatus(s);
    }
    return kPDNoErr;
}

short CollectData::mCMYtoRGB()
{
    if (colorSpace != kPDSigCMY) return kPDUnsupportedErr;
    // Maps 0 to 100 onto 255 to 0: a value of 40 becomes 60 * 2.55 = 153. The fourth device value
    // is left alone.
    for (int32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) colors[i].device[k] = (100.0f - colors[i].device[k]) * 2.55f;
    colorSpace = kPDSigRGB;
    return kPDNoErr;
}

short CollectData::mRGBtoCMY()
{
    if (colorSpace != kPDSigRGB) return kPDUnsupportedErr;
    for (int32_t i = 0; i < count; ++i) {
        // The inverse of mCMYtoRGB: 153 / 2.55 is 60, which gives 40 again. The fourth value
        // becomes 0 here.
        for (int k = 0; k < 3; ++k) colors[i].device[k] = 100.0f - colors[i].device[k] / 2.55f;
        colors[i].device[3] = 0.0f;
    }
    colorSpace = kPDSigCMY;
    return kPDNoErr;
}

// Counts what mDeleteIgnoredEntries would keep, without changing the set. *n is not written when
// the set is empty.
short CollectData::mCountPatches(int32_t* n) const
{
    if (count <= 0) return kPDEmptySetErr;
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i)
        if (colors[i].control[0] != 'I') ++k;
    *n = k;
    return kPDNoErr;
}

// Goes by the first two letters, so "LC1" counts as well; an empty set gives 0.
int32_t CollectData::mNumLC() const
{
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i)
        if (startsWith(colors[i].control, "LC")) ++k;
    return k;
}

int32_t CollectData::mNumBlacks() const
{
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i)
        if (startsWith(colors[i].control, "BK")) ++k;
    return k;
}

// Compares the floats exactly, so the slightest difference between channels makes the set
// coloured. An RGB set without records counts as grayscale.
bool CollectData::mIsGrayscale() const
{
    if (colorSpace != kPDSigRGB) return false;
    for (int32_t i = 0; i < count; ++i) {
        const float* d = colors[i].device;
        if (d[0] != d[1] || d[1] != d[2]) return false;
    }
    return true;
}
