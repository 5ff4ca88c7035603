// A patch data set: one G_COLOR per chart patch with the set's colour spaces, channel names and a
// few derived tables. Filled by the CGATS reader (CgatsDataReader.h), written by mSave, paired
// by name (AlignLabels.h) and prepared for fitting by the preparation operations.
//
// A plain record with public fields and member operations; no virtual functions. It owns its
// records and its gamut table; mCopy is the only way to duplicate it. Statuses are those of
// PatchDataCodes.h. A set belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "ColorScience/ColorRecords.h"
#include "ColorScience/Spectrum.h"
#include "G_COLOR.h"
#include "PatchDataCodes.h"

struct CollectData
{
    static constexpr int cGamutRows = 21;
    static constexpr int cGamutColumns = 51;
    static constexpr int cMaxKLevels = 100;
    static constexpr int cMaxChannelNames = 18;
    static constexpr int cChannelNameSize = 64;

    // Column bits of the main writer mSave(path, flags, value, text).
    static constexpr uint32_t cSaveSampleLoc = 0x1;
    static constexpr uint32_t cSaveSampleId = 0x2;
    static constexpr uint32_t cSaveSpectra = 0x4;
    static constexpr uint32_t cSaveXYZ = 0x8;
    static constexpr uint32_t cSaveLab = 0x10;
    static constexpr uint32_t cSaveRGB = 0x20;
    static constexpr uint32_t cSaveCMYK = 0x40;
    static constexpr uint32_t cSaveCMY = 0x80;
    static constexpr uint32_t cSaveMoreChannels = 0x100;
    static constexpr uint32_t cSaveLCh = 0x200;
    static constexpr uint32_t cSaveControl = 0x400;
    static constexpr uint32_t cSaveDE2000 = 0x800;
    static constexpr uint32_t cSaveKeywordChannels = 0x1000;
    static constexpr uint32_t cSaveSkipIgnored = 0x2000;

    CollectData();
    ~CollectData();
    CollectData(const CollectData&) = delete;
    CollectData& operator=(const CollectData&) = delete;

    // Lifetime and storage.

    // Back to the state of a new set; releases the records and the gamut table it held.
    void mInit();
    // Releases the records and the gamut table.
    void mDispose();
    // n empty records (every number 0, every text empty); releases any records held before.
    // -32764 for n below 0, -108 when memory runs out (the set is then empty).
    short mAllocate(int32_t n);
    // Resizes to n records keeping the first min(n, count); added records are empty and, when
    // the set has spectra, get record 0's grid. -32764 for n below 0, -108 (set unchanged).
    short mAppend(int32_t n);
    // Appends copies of the other set's records; with spectra on both sides each appended
    // spectrum is reduced to record 0's grid, with spectra only here the set loses its spectra.
    short mAppend(const CollectData* other);
    // Removes record i keeping the order; the new count, or -32764 when i is out of range.
    int32_t mDeleteEntry(int32_t i);
    short mCopy_Entry(int32_t from, int32_t to);
    // Deep copy into dst (records, colour spaces, channel counts, spectra flag, gamut table,
    // K levels, media values, normValue); maxCount and the channel names stay dst's own.
    short mCopy(CollectData* dst) const;
    // Removes the records whose class code begins with 'I'. -32761 for an empty set.
    short mDeleteIgnoredEntries();
    // Removes the selected records and renumbers the rest 0, 1, 2, ...
    short mClearSelection();

    // Entry access; -32764 when i is out of range.
    short mLAB_Entry(int32_t i, LABCol* lab) const;
    short mXYZ_Entry(int32_t i, XYZCol* xyz) const;
    short mPut_LAB_Entry(int32_t i, const LABCol* lab);
    short mPut_RGB_Entry(int32_t i, const RGBCol* rgb);
    short mPut_CMYK_Entry(int32_t i, const CMYKCol* cmyk);

    // Whole-set conversions (D50).
    short mLabToXYZ();
    short mXYZToLab();
    // Under D50 and the 2-degree observer; spectra at 5 or 10 nm only.
    short mSpectralToXYZ();
    short mSpectralToXYZ(const SPECTRUM* illuminant);
    // observer: 0 the 2-degree, 1 the 10-degree observer (else -32764).
    short mSpectralToXYZ(const SPECTRUM* illuminant, short observer);
    // Brings every spectrum to one grid: the largest start, the smallest end, the largest
    // increment.
    short mSpectralAlign();
    short mCMYtoRGB();
    short mRGBtoCMY();

    // Counting and tests.
    short mCountPatches(int32_t* n) const;
    int32_t mNumLC() const;
    int32_t mNumBlacks() const;
    bool mIsGrayscale() const;

    // CGATS writers (CollectDataSave.cpp). Numbers are written in the C locale whatever the
    // process locale is, so that the reader reads them back.
    //
    // The main writer: columns chosen by the cSave* bits; value above 0 is written as a comment
    // block, text (a complete header line, or null) as an extra header line.
    short mSave(const char* path, uint32_t flags, int32_t value, const char* text);
    // The minimal writer: sample identifiers C0, C1, ... with RGB, or XYZ and Lab.
    short mSave(const char* path) const;
    // The CMYK, XYZ and Lab writer, with spectra when record 0 has a spectrum. The flag has no
    // effect. Sets an empty class code to "N" when writing spectra.
    short mSave(const char* path, bool flag);

    int32_t count;
    int32_t maxCount;
    uint32_t colorSpace;
    int16_t channels;
    uint32_t colorSpace2;
    int16_t channels2;
    bool hasSpectra;
    // The records, allocated with the C allocator by mAllocate and mAppend; never assign an
    // array of your own.
    G_COLOR* colors;
    // cGamutRows x cGamutColumns floats, row by row, allocated with the C allocator, or null.
    float* gamut;
    int32_t kLevelStart[cMaxKLevels];
    float kLevelValue[cMaxKLevels];
    int16_t kLevelStep[cMaxKLevels];
    int16_t kLevelCount;
    XYZCol mediaWhite;
    XYZCol mediaBlack;
    float normValue;
    // Extra keyword columns declared in the file read; they are the last channels.
    int16_t channelNameCount;
    char channelNames[cMaxChannelNames][cChannelNameSize];

private:
    short reserve(int32_t n, bool keep);
};

// Bounded copy of a text into a fixed field: at most size - 1 characters, always terminated.
void PDCopyText(char* dst, int size, const char* src);
template <int N>
inline void PDCopyText(char (&dst)[N], const char* src)
{
    PDCopyText(dst, N, src);
}
