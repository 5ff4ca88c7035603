// A patch data set: one G_COLOR per chart patch with the set's colour spaces, channel names and a
// few derived tables. Filled by the CGATS reader (CgatsDataReader.h), written by mSave, paired
// by name (AlignLabels.h) and prepared for fitting by the preparation operations.
//
// A plain record with public fields and member operations; no virtual functions. It owns its
// records and its gamut table; mCopy is the only way to duplicate it. Statuses are those of
// PatchDataCodes.h. A set belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ColorScience/ColorRecords.h"
#include "ColorScience/G_COLOR.h"
#include "ColorScience/Spectrum.h"
#include "PatchDataCodes.h"

class Curves;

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

    // Analysis and adjustment of the whole set (PatchSetAnalysis.cpp). Device values count over
    // the first `channels` channels; comparisons are exact unless a tolerance is named.

    // Gamut table of the device colours: cGamutRows HSL lightness rows (5 % steps) of
    // cGamutColumns hue columns (2 % of the circle), each the saturation in percent of the last
    // colour that fell into it, gaps within a row filled linearly, -1 outside. "CMYK" and "RGB "
    // only (-32765); -108 when the table cannot be allocated.
    short mComputeGamut();
    // How far an RGB colour (0 to 255) lies beyond the table's saturation, in units of 100 %;
    // 0 inside. Without a table *result is -1 and so is the status.
    short mOutOfGamut(const RGBCol* rgb, float* result) const;
    // A copy of the other set's gamut table; -32761 when it has none.
    short mAddGamut(const CollectData* other);
    // Paper white and darkest black of a printed or RGB chart, their Lab and XYZ; the black's
    // device values (C, M, Y, K). The black XYZ becomes mediaBlack. Without a qualifying patch the
    // white L* stays -1 (black 999) and mediaBlack is not changed.
    short mGetMediaWhiteBlack(XYZCol* whiteXYZ, XYZCol* blackXYZ, LABCol* whiteLab, LABCol* blackLab,
                              CMYKCol* blackDevice);
    // Scales the colorimetry (and spectra) so that the media white becomes D50; with average the
    // X and Z factors are averaged with the Y factor. -32761, nothing changed, without a media
    // white above zero in X, Y and Z.
    short mNormalizeToWhite(bool average);
    // The media black's luminance relative to the media white, at D50 chromaticity.
    short mGetBlackOffset(XYZCol* black);
    // Maps black to zero and D50 white onto itself, component by component. -32761, nothing
    // changed, for a black at or beyond the white in any component.
    short mExpandBlack(const XYZCol* black);
    // Maps L* through the inverse of a tone curve.
    short mTranslateL(const Curves* curve);
    // K levels of a CMYK grid sorted by K and the run lengths of the first record of each level.
    short mGetKLevels();
    // Record tests; -32761 for an empty set, -32764 for an index outside the set.
    short mIsWhite(int32_t i, bool* white) const;
    short mIsSingleColor(int32_t i, bool* single, int16_t* which) const;
    short mIsSingleKColor(int32_t i, bool* withK, int16_t* which) const;
    bool mIsEqual(const G_COLOR* color, int32_t i) const;
    bool mExists(const G_COLOR* color, int32_t* index) const;
    // A record within 0.01 of the colour in each of R, G, B.
    bool mRGBexists(const RGBCol* rgb) const;
    // Removes every record whose device values equal an earlier record's, keeping the order.
    short mRemoveDuplicates();
    // Paper, the channel's solid and a pure ramp record of the channel present; -32764 for a
    // channel outside the set.
    short mHaveRamp(int16_t channel, bool* has) const;
    // The same among the records at one K value, K left out of the tests.
    short mHaveKRamp(int16_t channel, float kValue, bool* has) const;
    // Points per axis of a complete, evenly stepped RGB grid (duplicates are removed first);
    // -1 when there is none.
    short mFind3DGrid(int32_t* points);
    // Inserts a white control record ("W") at every n-th position from 0 on, each followed by a
    // black one ("K") with withBlack, the records keeping their order between them; n of 0 adds
    // nothing, n too small to leave room for a record gives -32764.
    short mAddBW_ControlPatches(int32_t n, bool withBlack);

    // CGATS writers (CollectDataSave.cpp). Numbers are written in the C locale whatever the
    // process locale is, so that the reader reads them back.
    //
    // The main writer: columns chosen by the cSave* bits; value above 0 is written as a comment
    // block, text (a complete header line, or null) as an extra header line.
    short mSave(const char* path, uint32_t flags, int32_t value, const char* text);
    // The same onto a stream the caller opened (a file of the private folder, from
    // vx_platform::openPrivateStream); the stream is closed in every case, null gives -1.
    short mSave(std::FILE* file, uint32_t flags, int32_t value, const char* text);
    // The minimal writer: sample identifiers C0, C1, ... with RGB, or XYZ and Lab.
    short mSave(const char* path) const;
    // The same onto a stream the caller opened (a diagnostic file of the private folder, from
    // PatchDiagnosticOpen); the stream is closed in every case, null gives kPDFileErr.
    short mSave(std::FILE* file) const;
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
