// The CGATS writers of CollectData. Their texts and number formats are what the readers of this
// and other programs expect; they are kept to the character.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CgatsNumberFormat.h"
#include "CollectData.h"
#include "ColorScience/ColorConversions.h"

namespace {

// A text file written through one buffer per line; numbers in the C locale (CgatsNumberFormat.h).
class CgatsWriter
{
public:
    // A failed open leaves file_ null. Callers must test isOpen() before relying on the writer,
    // because close() on a null file reports success as long as no write failed.
    explicit CgatsWriter(const char* path) : file_(std::fopen(path, "w")) {}
    // Takes the stream over (null: none); it is closed with the writer.
    explicit CgatsWriter(FILE* file) : file_(file) {}
    ~CgatsWriter() { close(); }
    // The writer owns its stream, so a copy would close the same FILE twice.
    CgatsWriter(const CgatsWriter&) = delete;
    CgatsWriter& operator=(const CgatsWriter&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    CgatsWriter& text(const char* s)
    {
        line_ += s;
        return *this;
    }
    CgatsWriter& text(const std::string& s)
    {
        line_ += s;
        return *this;
    }
    // "%<width>.<precision>f"
    CgatsWriter& fixed(double v, int width, int precision)
    {
        // Numbers go through appendFixed rather than printf, so a process locale with a decimal
        // comma does not reach the file.
        appendFixed(line_, v, width, precision);
        return *this;
    }
    // "%d"
    CgatsWriter& integer(long v)
    {
        line_ += std::to_string(v);
        return *this;
    }
    // "%04d" and "%04X"
    CgatsWriter& format(const char* fmt, long v)
    {
        // fmt must hold exactly one conversion for a long, such as "%04ld", which turns 7 into
        // 0007. snprintf cuts off anything beyond 31 characters.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, fmt, v);
        line_ += buffer;
        return *this;
    }

    // Writes what was gathered; false when the write fails.
    bool flush()
    {
        if (!file_) return false;
        // A failure is remembered in failed_ and never reset, so every later flush() and close()
        // reports it too. The line is cleared even then, so it is not written again.
        if (!line_.empty() && std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) failed_ = true;
        line_.clear();
        return !failed_;
    }
    // Flushes and closes; false when any write or the close failed.
    bool close()
    {
        if (!file_) return !failed_;
        flush();
        // The C library may still hold buffered data here, so a full disk can show up only in
        // fclose. Setting file_ to null afterwards makes a second close(), including the
        // destructor's, do nothing but return the remembered result.
        if (std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
        return !failed_;
    }

private:
    FILE* file_;
    std::string line_;
    bool failed_ = false;
};

// Samples written of a spectrum: (end - start) / increment + 1 (increment 1 when not above 0),
// never more than the record holds.
int writtenSamples(const SPECTRUM& s)
{
    // From 380 to 730 in steps of 10 this gives 350 / 10 + 1 = 36 samples; an end of 735 gives 36
    // as well, since the division drops the remainder. The subtraction is done in 64 bits so that
    // extreme bounds cannot overflow.
    const int increment = s.increment > 0 ? s.increment : 1;
    if (s.end < s.start) return 0;
    const int64_t n = (int64_t(s.end) - s.start) / increment + 1;
    return int(std::min<int64_t>(n, SPECTRUM::cMaxSamples));
}

// Ends a save. An earlier error wins over a failed close; with no earlier error, a failed write or
// close turns success into kPDFileErr. Leaving it to the destructor would lose that result.
short finish(CgatsWriter& out, short status)
{
    const bool ok = out.close();
    return status != kPDNoErr ? status : ok ? kPDNoErr : kPDFileErr;
}

} // namespace

short CollectData::mSave(const char* path, uint32_t flags, int32_t value, const char* text)
{
    // Tested before fopen, because mode "w" would otherwise create the file or empty an existing
    // one for a set with nothing to write.
    if (count <= 0) return kPDEmptySetErr;
    return mSave(std::fopen(path, "w"), flags, value, text);
}

// The header names and the row values are produced by two separate runs through the same flags in
// the same order. A column added, removed or moved in one must be changed at the same place in the
// other, or the values end up under the wrong names.
short CollectData::mSave(std::FILE* file, uint32_t flags, int32_t value, const char* text)
{
    // Built before the checks so that its destructor closes the caller's stream on the early
    // returns as well.
    CgatsWriter out(file);
    if (count <= 0) return kPDEmptySetErr;
    if (!out.isOpen()) return kPDFileErr;

    // Limits the channel count to what device[] holds, since the loops below index it up to
    // nChannels. With 6 channels and 2 keyword channels, firstKeyword is 4 and the keyword values
    // are device[4] and device[5].
    const int nChannels = std::max(0, std::min<int>(channels, G_COLOR::cMaxChannels));
    // The keyword channels are the last ones; a count read from a file may exceed the channels.
    const int firstKeyword = std::max(0, nChannels - std::max<int>(0, channelNameCount));

    out.text("Reference File\n\nKEYWORD\tCONTROL\nKEYWORD\tSAMPLE_LOC\n");
    if (flags & cSaveKeywordChannels) {
        for (int k = firstKeyword; k < nChannels; ++k) out.text("KEYWORD\t").text(channelNames[k]).text("\n");
        out.text("\n");
    }
    out.text("PATCHES ").integer(count).text("\n\n");
    if (value > 0) out.text("\nBEGIN_COMMENT\n").integer(value).text("\nEND_COMMENT\n");
    if (text) out.text("\n").text(text).text("\n");

    const bool rgbOrCmy = flags & (cSaveRGB | cSaveCMY);
    out.text("\nBEGIN_DATA_FORMAT\n");
    if (flags & cSaveSampleId) out.text("SAMPLE_ID\t");
    if (flags & cSaveSampleLoc) out.text("SAMPLE_LOC\t");
    if (flags & cSaveControl) out.text("CONTROL\t");
    if (flags & cSaveCMYK) out.text("CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\t");
    if (flags & cSaveCMY) out.text("CMY_C\tCMY_M\tCMY_Y\t");
    if (flags & cSaveRGB) out.text("RGB_R\tRGB_G\tRGB_B\t");
    // Extra channels start after the device columns already written: at device[3] with RGB or CMY,
    // at device[4] otherwise, because CMYK_K is device[3]. With 6 channels, RGB gives MCH0, MCH1
    // and MCH2, while CMYK gives MCH1 and MCH2.
    if (flags & cSaveMoreChannels) {
        if (rgbOrCmy && nChannels > 3) out.text("MCH0\t");
        if (nChannels > 4) out.text("MCH1\t");
        if (nChannels >= 6) out.text("MCH2\t");
        if (nChannels >= 7) out.text("MCH3\t");
        if (nChannels > 7) out.text("MCH4\t");
    }
    if (flags & cSaveDE2000) out.text("DE2000\t");
    if (flags & cSaveKeywordChannels)
        for (int k = firstKeyword; k < nChannels; ++k) out.text(channelNames[k]).text("\t");
    if (flags & cSaveSpectra) {
        // Record 0 stands for the whole set: its grid names the columns, and an end of 0 or less
        // drops the spectral columns here and in the rows. The columns line up only when the other
        // records share that grid, which mSpectralAlign brings about.
        const SPECTRUM& s = colors[0].spectrum;
        if (s.end > 0) {
            const int increment = s.increment > 0 ? s.increment : 1;
            // A reversed grid or one of more than 119 samples ends the save with an error. The
            // header gathered so far is still written, so a partial file remains.
            if (s.end < s.start || (int64_t(s.end) - s.start) / increment + 1 > 119) {
                out.flush();
                return finish(out, kPDSpectralGridErr);
            }
            for (int w = s.start; w <= s.end; w += increment) out.text("R_").integer(w).text("\t");
        }
    }
    if (flags & cSaveXYZ) out.text("XYZ_X\tXYZ_Y\tXYZ_Z\t");
    if (flags & cSaveLab) out.text("LAB_L\tLAB_A\tLAB_B\t");
    if (flags & cSaveLCh) out.text("LCH_L\tLCH_C\tLCH_H\t");
    out.text("\nEND_DATA_FORMAT\n\n");
    out.text("BEGIN_DATA\n");
    // The whole header is gathered and written at once, so a write failure stops the save before
    // any row is built.
    if (!out.flush()) return finish(out, kPDFileErr);

    for (int32_t i = 0; i < count; ++i) {
        const G_COLOR& c = colors[i];
        if ((flags & cSaveSkipIgnored) && c.control[0] == 'I') continue;
        if (flags & cSaveSampleId) out.format("%04ld", c.sampleId).text("\t");
        if (flags & cSaveSampleLoc) {
            // The fallback is the one-based position in the set, counting skipped records too: if
            // record 1 is ignored, an unnamed record 2 is still written as 3. strnlen keeps the
            // read inside the field when the name has no terminator.
            if (c.name[0])
                out.text(std::string(c.name, strnlen(c.name, G_COLOR::cNameSize))).text("\t");
            else
                out.integer(long(i) + 1).text("\t");
        }
        if (flags & cSaveControl) {
            const std::string control(c.control, strnlen(c.control, G_COLOR::cControlSize));
            // An empty class is written as "N" without changing the record.
            out.text(control.empty() ? std::string("N") : control).text("\t");
        }
        // The CMYK, CMY and RGB columns all read the same device[] values. The flags choose the
        // names and the number of columns; nothing is converted.
        if (flags & cSaveCMYK)
            for (int k = 0; k < 4; ++k) out.fixed(c.device[k], 5, 2).text("\t");
        if (flags & cSaveCMY)
            for (int k = 0; k < 3; ++k) out.fixed(c.device[k], 5, 2).text("\t");
        if (flags & cSaveRGB)
            for (int k = 0; k < 3; ++k) out.fixed(c.device[k], 5, 2).text("\t");
        if (flags & cSaveMoreChannels)
            for (int k = rgbOrCmy ? 3 : 4; k < nChannels; ++k) out.fixed(c.device[k], 5, 2).text("\t");
        if (flags & cSaveDE2000) out.fixed(c.de2000, 5, 2).text("\t");
        if (flags & cSaveKeywordChannels)
            for (int k = firstKeyword; k < nChannels; ++k) out.fixed(c.device[k], 5, 2).text("\t");
        // Must stay the same condition as in the header, on record 0 and not on c, so that header
        // and rows agree on whether spectral columns exist.
        if ((flags & cSaveSpectra) && colors[0].spectrum.end > 0) {
            const int n = writtenSamples(c.spectrum);
            for (int k = 0; k < n; ++k) out.fixed(c.spectrum.samples[k], 7, 4).text("\t");
        }
        if (flags & cSaveXYZ) out.fixed(c.xyz.X, 6, 3).text("\t").fixed(c.xyz.Y, 6, 3).text("\t").fixed(c.xyz.Z, 6, 3).text("\t");
        if (flags & cSaveLab) out.fixed(c.lab.L, 6, 3).text("\t").fixed(c.lab.a, 6, 3).text("\t").fixed(c.lab.b, 6, 3).text("\t");
        if (flags & cSaveLCh) out.fixed(c.lch.L, 6, 3).text("\t").fixed(c.lch.C, 6, 3).text("\t").fixed(c.lch.H, 6, 3).text("\t");
        out.text("\n");
        if (!out.flush()) return finish(out, kPDFileErr);
    }
    out.text("END_DATA\n");
    return finish(out, kPDNoErr);
}

short CollectData::mSave(const char* path) const
{
    if (count <= 0) return kPDEmptySetErr;
    return mSave(std::fopen(path, "w"));
}

short CollectData::mSave(std::FILE* file) const
{
    CgatsWriter out(file);
    if (count <= 0) return kPDEmptySetErr;
    if (!out.isOpen()) return kPDFileErr;
    out.text("Reference File\n");
    // RGB is tested first, so a set with RGB in colorSpace and Lab in colorSpace2 is saved as RGB.
    // A set with neither RGB nor colorimetry fails after the file was opened, leaving just the
    // title line.
    const bool rgb = colorSpace == kPDSigRGB;
    const bool colorimetric = colorSpace == kPDSigLab || colorSpace == kPDSigXYZ || colorSpace2 == kPDSigLab ||
                              colorSpace2 == kPDSigXYZ;
    if (rgb) {
        out.text("NUMBER_OF_FIELDS\t4\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tRGB_R\tRGB_G\tRGB_B\nEND_DATA_FORMAT\n\n");
    } else if (colorimetric) {
        out.text("NUMBER_OF_FIELDS\t7\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\n"
                 "END_DATA_FORMAT\n\n");
    } else {
        out.flush();
        return finish(out, kPDUnsupportedErr);
    }
    out.text("BEGIN_DATA\n");
    for (int32_t i = 0; i < count; ++i) {
        const G_COLOR& c = colors[i];
        out.text("C").integer(i);
        if (rgb) {
            for (int k = 0; k < 3; ++k) out.text("\t").fixed(c.device[k], 5, 2);
        } else {
            XYZCol xyz;
            const short s = mXYZ_Entry(i, &xyz);
            if (s != kPDNoErr) {
                out.flush();
                return finish(out, s);
            }
            LABCol lab;
            // Lab is computed from the XYZ just read instead of taken from the record, so the two
            // triples in a row agree even if the stored Lab is stale.
            XYZ2Lab(&xyz, &lab);
            const float v[6] = {xyz.X, xyz.Y, xyz.Z, lab.L, lab.a, lab.b};
            for (float x : v) out.text("\t").fixed(x, 5, 2);
        }
        out.text("\n");
        if (!out.flush()) return finish(out, kPDFileErr);
    }
    out.text("END_DATA\n");
    return finish(out, kPDNoErr);
}

short CollectData::mSave(const char* path, bool /*flag*/)
{
    if (count <= 0) return kPDEmptySetErr;
    CgatsWriter out(path);
    if (!out.isOpen()) return kPDFileErr;
    out.text("Reference File\n\nKEYWORD\tSAMPLE_LOC\nKEYWORD\tCONTROL\n");
    out.text("PATCHES ").integer(count).text("\n\n");
    const SPECTRUM& grid = colors[0].spectrum;
    // Decides the layout for every row. Without spectra the 13 fields are 3 identifying columns, 4
    // CMYK and 6 for XYZ and Lab; that number is fixed text and must follow any change to the
    // columns.
    const bool spectra = grid.end > 0;
    if (!spectra) {
        out.text("NUMBER_OF_FIELDS\t13\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_LOC\tCONTROL\tCMYK_C\tCMYK_M\tCMYK_Y\t"
                 "CMYK_K\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\n\n");
    } else {
        out.text("\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_LOC\tCONTROL\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\t");
        const int increment = grid.increment > 0 ? grid.increment : 1;
        // Header and rows both count with writtenSamples, so records on record 0's grid match the
        // header. A grid longer than the record can hold is cut here, where the main writer
        // returns an error.
        const int n = writtenSamples(grid);
        for (int k = 0; k < n; ++k) out.text("R_").integer(long(grid.start) + long(k) * increment).text("\t");
        out.text("XYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\n\n");
    }
    out.text("BEGIN_DATA\n");
    for (int32_t i = 0; i < count; ++i) {
        G_COLOR& c = colors[i];
        // Changes the set itself, so later saves see "N" too. Without spectra an empty class stays
        // empty, and its tabs keep the column in place.
        if (spectra && !c.control[0]) PDCopyText(c.control, "N");
        const std::string name(c.name, strnlen(c.name, G_COLOR::cNameSize));
        const std::string control(c.control, strnlen(c.control, G_COLOR::cControlSize));
        // For i = 26, a named record gets the decimal identifier 27 followed by its name; an
        // unnamed one gets the hexadecimal 001A followed by the zero-based 26.
        if (!name.empty())
            out.integer(long(i) + 1).text("\t").text(name).text("\t").text(control);
        else
            out.format("%04lX", i).text("\t").integer(i).text("\t").text(control);
        // Device values are rounded to whole numbers here, so 49.6 is written as 50 and the
        // fraction does not survive a save and reload.
        for (int k = 0; k < 4; ++k) out.text("\t").fixed(c.device[k], 3, 0);
        if (spectra) {
            out.text("\t");
            const int n = writtenSamples(c.spectrum);
            for (int k = 0; k < n; ++k) out.fixed(c.spectrum.samples[k], 7, 4).text("\t");
            const float v[6] = {c.xyz.X, c.xyz.Y, c.xyz.Z, c.lab.L, c.lab.a, c.lab.b};
            // Each sample already ends with a tab, so the first value takes none; another one
            // would insert an empty column and shift XYZ and Lab.
            for (int k = 0; k < 6; ++k) out.text(k ? "\t" : "").fixed(v[k], 5, 2);
        } else {
            const float v[6] = {c.xyz.X, c.xyz.Y, c.xyz.Z, c.lab.L, c.lab.a, c.lab.b};
            for (float x : v) out.text("\t").fixed(x, 5, 2);
        }
        out.text("\n");
        if (!out.flush()) return finish(out, kPDFileErr);
    }
    out.text("END_DATA\n");
    return finish(out, kPDNoErr);
}
