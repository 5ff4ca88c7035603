// The general ICC writer: a completed PROF_STRUCTURE as an input-device profile of version 2.0
// (textDescription, colorants and tone curves) or 4.3 ('mluc' texts, MD5 profile ID), built in
// one growing buffer and written to a file (beside the target, then renamed) or a caller's buffer.
#include "ICC_ProfileWriter.h"

#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ColorScience/IccSignature.h"
#include "ICC_CamProf_DATA.h"
#include "ICC_Templates.h"
#include "IccEncoding.h"
#include "platform/FileBeside.h"

namespace {

constexpr short kNoErr = 0;
constexpr short kMemFullErr = -108;
constexpr short kTooManyTagsErr = -32757;
// Table entries reserved beside those counted in extra by mWriteProfile. The table is sized before
// any tag is added and cannot grow, so a new tag must fit this number or be counted there.
constexpr int kBaseTags = 19;

// Twelve bytes of header and two per entry, padded to a multiple of 4: 256 entries take 524 bytes,
// one entry 14 + 2 = 16, none 12.
uint32_t curveSize(uint32_t count)
{
    return 12u + 2u * count + ((count & 1u) ? 2u : 0u);
}

// The destination must have curveSize(count) bytes. The count decides the meaning: one entry is a
// gamma, more are samples, and none is the ICC identity curve, for which entries is not read and
// may be null.
void putCurve(uint8_t* p, uint32_t count, const uint16_t* entries)
{
    std::memset(p, 0, curveSize(count));
    std::memcpy(p, "curv", 4);
    putU32(p + 8, count);
    if (count == 1) {
        // The gamma as u8Fixed8Number; a fraction that rounds to 256 carries into the integer.
        putGammaCurve(p, entries[0]);
        return;
    }
    for (uint32_t k = 0; k < count; ++k) putU16(p + 12 + 2 * k, entries[k]);
}

// Number of 16-bit or 8-bit values in a grid: 32 points, 3 inputs and 3 outputs give 98304.
uint64_t gridEntries(int points, int inputs, int outputs)
{
    uint64_t n = uint64_t(std::max(outputs, 0));
    for (int i = 0; i < inputs; ++i) n *= uint64_t(std::max(points, 0));
    return n;
}

// A count of zero passes even with a null list.
bool curvesPresent(uint16_t* const* curves, int count)
{
    if (count > 0 && !curves) return false;
    for (int i = 0; i < count; ++i)
        if (!curves[i]) return false;
    return true;
}

// Decides whether CreateCLUT_mAB can read the table without meeting a null pointer or running past
// the grid. The channel limits are tested before gridEntries, so its loop runs at most 15 times.
bool mabUsable(const CLUT_mAB& t)
{
    return t.inputs >= 1 && t.inputs <= 15 && t.outputs >= 1 && t.outputs <= 15 && t.grid_points >= 2 &&
           t.grid && t.grid_bytes >= 0 && uint64_t(t.grid_bytes) >= gridEntries(t.grid_points, t.inputs, t.outputs) * 2 &&
           curvesPresent(t.b_curves, t.outputs) && curvesPresent(t.m_curves, t.outputs) &&
           curvesPresent(t.a_curves, t.inputs);
}

// Any type other than 'mft1' is treated as the 16-bit form, as in CLUTSize and CreateCLUT; the
// three must agree. The 8-bit form has no entry counts in the tag, so its tables must be exactly
// 256 bytes.
bool clutUsable(const CLUT& t)
{
    const bool wide = t.type != iccSignature("mft1");
    if (t.inputs < 1 || t.inputs > 15 || t.outputs < 1 || t.outputs > 15 || t.grid_points < 2 || !t.grid ||
        uint64_t(t.grid_bytes) < gridEntries(t.grid_points, t.inputs, t.outputs) * (wide ? 2u : 1u) ||
        (!wide && (t.in_table_bytes != 256 || t.out_table_bytes != 256)) || t.in_table_bytes < 0 ||
        t.out_table_bytes < 0 || (t.inputs && !t.in_tables) || (t.outputs && !t.out_tables))
        return false;
    // A 16-bit input table of fewer than two entries is not written, so its pointer may be null.
    const bool inUsed = !wide || t.in_table_bytes >= 4;
    for (int i = 0; i < t.inputs; ++i)
        if (inUsed && !t.in_tables[i]) return false;
    for (int i = 0; i < t.outputs; ++i)
        if ((!wide || t.out_table_bytes >= 2) && !t.out_tables[i]) return false;
    return true;
}

// A growing profile image with a tag table of a fixed number of entries.
class ProfileImage
{
public:
    // 128 bytes of header, 4 for the tag count and 12 per entry. All start at zero, so header
    // fields that are not set and unused entries stay zero.
    ProfileImage(int capacity) : capacity_(capacity), bytes_(size_t(132 + 12 * capacity), 0) {}

    uint8_t* header() { return bytes_.data(); }
    std::vector<uint8_t>& bytes() { return bytes_; }
    int count() const { return count_; }

    // Room for a tag of `size` bytes (rounded up to 4) at the end, entered in the table; null
    // when the table is full.
    uint8_t* addTag(const char* sig, uint32_t size)
    {
        // The table records the rounded size, padding included. The table's end is a multiple of
        // 4, so each tag starts on one too.
        const uint32_t rounded = roundUp4(size);
        const size_t offset = bytes_.size();
        // Growing the vector may move it, so pointers from header() or an earlier addTag are no
        // longer valid after this line.
        bytes_.resize(offset + rounded, 0);
        return enter(sig, uint32_t(offset), rounded) ? bytes_.data() + offset : nullptr;
    }
    // An entry that repeats the offset and size of an earlier one.
    bool share(const char* sig, const char* with)
    {
        // count_ can run past capacity_ once an entry was refused, so both limit the search.
        for (int i = 0; i < count_ && i < capacity_; ++i) {
            const uint8_t* e = bytes_.data() + 132 + 12 * i;
            // Offset and size are read back as big-endian numbers, the order putU32 is matched
            // with here.
            if (std::memcmp(e, with, 4) == 0)
                return enter(sig, uint32_t(e[4]) << 24 | uint32_t(e[5]) << 16 | uint32_t(e[6]) << 8 | e[7],
                             uint32_t(e[8]) << 24 | uint32_t(e[9]) << 16 | uint32_t(e[10]) << 8 | e[11]);
        }
        return false;
    }

private:
    // A refused entry is still counted, so count() above the capacity shows how a full table was
    // overrun.
    bool enter(const char* sig, uint32_t offset, uint32_t size)
    {
        if (count_ >= capacity_) {
            ++count_;
            return false;
        }
        uint8_t* e = bytes_.data() + 132 + 12 * count_++;
        std::memcpy(e, sig, 4);
        putU32(e + 4, offset);
        putU32(e + 8, size);
        return true;
    }

    int capacity_;
    int count_ = 0;
    std::vector<uint8_t> bytes_;
};

} // namespace

// Counts UTF-16 units, not bytes: a four-letter word with one accented letter is 5 bytes in UTF-8
// but 4 units, so 28 + 8 = 36 bytes. Null text counts as empty. The result must match the length
// CreateMluc works out, since this is the room reserved for it.
uint32_t MlucSize(const char* text)
{
    const int units = text ? QString::fromUtf8(text).size() : 0;
    return roundUp4(28u + 2u * uint32_t(units));
}

// Clears and fills as many bytes as it reports in size; the caller provides them beforehand, by
// MlucSize.
void CreateMluc(char* text, char* dest, unsigned int* size)
{
    uint16_t* units = nullptr;
    const int n = newUTF16FromMultiByte(&units, text);
    auto* p = reinterpret_cast<uint8_t*>(dest);
    *size = roundUp4(28u + 2u * uint32_t(n));
    std::memset(p, 0, *size);
    std::memcpy(p, "mluc", 4);
    // One record of 12 bytes follows the 16-byte head, so the text starts at 28. Its length is
    // stored in bytes, two per unit.
    putU32(p + 8, 1);
    putU32(p + 12, 12);
    std::memcpy(p + 16, "enUS", 4);
    putU32(p + 20, 2u * uint32_t(n));
    putU32(p + 24, 28);
    for (int i = 0; i < n; ++i) putU16(p + 28 + 2 * i, units[i]);
    // The converted text is an array this function has to release.
    delete[] units;
}

uint32_t TRCSize(unsigned int count)
{
    return curveSize(count);
}

void CreateTRC(char* dest, unsigned int count, unsigned short* entries, unsigned int* size)
{
    putCurve(reinterpret_cast<uint8_t*>(dest), count, entries);
    *size = curveSize(count);
}

// Must add up the same parts as CreateCLUT_mAB writes. For 3 inputs, 3 outputs, 32 points and
// 256-entry curves: 32 + 6 x 524 + 48 + (20 + 196608) + 3 x 524 = 201424 bytes.
uint32_t CLUT_mABSize(const CLUT_mAB* t)
{
    const uint32_t bm = curveSize(uint32_t(std::max<int>(t->bm_curve_bytes, 0) / 2));
    const uint32_t a = curveSize(uint32_t(std::max<int>(t->a_curve_bytes, 0) / 2));
    const uint32_t grid = roundUp4(20u + uint32_t(std::max(t->grid_bytes, 0) / 2) * 2u);
    return 32u + 2u * uint32_t(std::max<int>(t->outputs, 0)) * bm + 48u + grid + uint32_t(std::max<int>(t->inputs, 0)) * a;
}

// The destination needs CLUT_mABSize bytes. For an unusable table it is left untouched, size is 0
// and kIccTemplateErr comes back. The table itself is only read.
short CreateCLUT_mAB(CLUT_mAB* t, char* dest, unsigned int* size)
{
    *size = 0;
    if (!mabUsable(*t)) return kIccTemplateErr;
    auto* p = reinterpret_cast<uint8_t*>(dest);
    const uint32_t total = CLUT_mABSize(t);
    std::memset(p, 0, total);
    std::memcpy(p, "mAB ", 4);
    p[8] = uint8_t(t->inputs);
    p[9] = uint8_t(t->outputs);
    const uint32_t bmCount = uint32_t(t->bm_curve_bytes / 2), aCount = uint32_t(t->a_curve_bytes / 2);
    uint32_t at = 32;
    // Writes one curve per channel and moves the position on by the padded size, which keeps each
    // curve on a multiple of 4.
    auto curves = [&](uint16_t* const* list, int n, uint32_t count) {
        for (int i = 0; i < n; ++i) {
            putCurve(p + at, count, list[i]);
            at += curveSize(count);
        }
    };
    // Offsets count from the start of the tag. For the RGB table of 32 points and 256-entry curves
    // they are 32 for B, 1604 for the matrix, 1652 for M, 3224 for the grid and 199852 for A.
    putU32(p + 12, at);  // B curves
    curves(t->b_curves, t->outputs, bmCount);
    putU32(p + 16, at);  // matrix
    // Nine matrix values, then three offsets, 4 bytes each: the 48 bytes added to the position
    // below.
    for (int i = 0; i < 9; ++i) putU32(p + at + 4 * i, uint32_t(toS15Fixed16(t->matrix[i])));
    for (int i = 0; i < 3; ++i) putU32(p + at + 36 + 4 * i, uint32_t(toS15Fixed16(t->offsets[i])));
    at += 48;
    putU32(p + 20, at);  // M curves
    curves(t->m_curves, t->outputs, bmCount);
    putU32(p + 24, at);  // grid
    // The grid's head has 16 bytes for points per input, of which the unused ones stay zero, then
    // the value width in bytes. The values begin at 20.
    for (int i = 0; i < t->inputs; ++i) p[at + i] = uint8_t(t->grid_points);
    p[at + 16] = 2;
    const uint32_t entries = uint32_t(t->grid_bytes / 2);
    for (uint32_t k = 0; k < entries; ++k) putU16(p + at + 20 + 2 * k, t->grid[k]);
    at += roundUp4(20u + 2u * entries);
    putU32(p + 28, at);  // A curves
    curves(t->a_curves, t->inputs, aCount);
    *size = total;
    return kNoErr;
}

// The 16-bit form has 52 bytes before its tables, 4 more than the 8-bit form, for the two entry
// counts. For RGB with 32 points and 256-entry tables: 52 + 1536 + 196608 + 1536 = 199732 bytes,
// or 48 + 768 + 98304 + 768 = 99888 in 8 bits.
uint32_t CLUTSize(const CLUT* t)
{
    const bool wide = t->type != iccSignature("mft1");
    uint64_t n = wide ? 52 : 48;
    // Input tables below two entries add nothing, matching the test in CreateCLUT.
    const int inBytes = wide && t->in_table_bytes < 4 ? 0 : std::max<int>(t->in_table_bytes, 0);
    n += uint64_t(std::max<int>(t->inputs, 0)) * uint64_t(wide ? inBytes / 2 * 2 : inBytes);
    n += wide ? t->grid_bytes / 2 * 2 : t->grid_bytes;
    const int outBytes = std::max<int>(t->out_table_bytes, 0);
    n += uint64_t(std::max<int>(t->outputs, 0)) * uint64_t(wide ? outBytes / 2 * 2 : outBytes);
    return roundUp4(uint32_t(n));
}

// Writes head, input tables, grid and output tables in that order, with q moving through the tag.
// The destination needs CLUTSize bytes; an unusable table leaves it untouched and size 0.
short CreateCLUT(CLUT* t, char* dest, unsigned int* size)
{
    *size = 0;
    if (!clutUsable(*t)) return kIccTemplateErr;
    auto* p = reinterpret_cast<uint8_t*>(dest);
    const uint32_t total = CLUTSize(t);
    std::memset(p, 0, total);
    const bool wide = t->type != iccSignature("mft1");
    putLutHeader(p, wide ? iccSignature("mft2") : iccSignature("mft1"), t->inputs, t->outputs, t->grid_points);
    uint8_t* q = p + 48;
    // The 16-bit values go through putU16 one by one, while 8-bit tables have no byte order and
    // can be copied whole.
    auto table16 = [&](const void* table, int entries) {
        const auto* v = static_cast<const uint16_t*>(table);
        for (int k = 0; k < entries; ++k, q += 2) putU16(q, v[k]);
    };
    auto table8 = [&](const void* table, uint32_t bytes) {
        std::memcpy(q, table, bytes);
        q += bytes;
    };
    if (wide) {
        const int inEntries = t->in_table_bytes / 2, outEntries = t->out_table_bytes / 2;
        putU16(q, uint16_t(inEntries));
        putU16(q + 2, uint16_t(outEntries));
        q += 4;
        if (inEntries >= 2)
            for (int i = 0; i < t->inputs; ++i) table16(t->in_tables[i], inEntries);
        table16(t->grid, int(t->grid_bytes / 2));
        for (int i = 0; i < t->outputs; ++i) table16(t->out_tables[i], outEntries);
    } else {
        for (int i = 0; i < t->inputs; ++i) table8(t->in_tables[i], 256);
        table8(t->grid, t->grid_bytes);
        for (int i = 0; i < t->outputs; ++i) table8(t->out_tables[i], 256);
    }
    *size = total;
    return kNoErr;
}

MD5Context::MD5Context() = default;
MD5Context::~MD5Context() = default;

// Has to come before MD5Update, which uses the hash made here. Calling it again drops the old
// state and starts afresh.
void MD5Init(MD5Context* context)
{
    context->hash.reset(new QCryptographicHash(QCryptographicHash::Md5));
}

void MD5Update(MD5Context* context, const unsigned char* data, unsigned long length)
{
    context->hash->addData(reinterpret_cast<const char*>(data), int(length));
}

// Releases the hash after reading it, so the context needs MD5Init before further use.
void MD5Final(unsigned char digest[16], MD5Context* context)
{
    const QByteArray result = context->hash->result();
    std::memcpy(digest, result.constData(), 16);
    context->hash.reset();
}

void ICC_CamProf_DATA::Lab2Lab(LABCol* lab, ColorCorrStruct* corr)
{
    CorrectLab(lab, corr, false);
}

// Reserves the tag table, appends the tags, then fills in size, count and profile ID, and only
// then hands the image over. Problems with tables or a full tag table are collected on the way and
// reported before any output is made.
short ICC_CamProf_DATA::mWriteProfile(char const* path, unsigned int creator, char* copyright, char const* imageInfo,
                                      char const* jobText, bool matrix_only, bool with_p1mx, bool version4,
                                      unsigned char* buffer, unsigned long* capacity)
{
    // The file is written beside the target and renamed over it once complete: a failed write
    // leaves the previous profile.
    std::string target;
    if (!buffer) {
        // Resolved before the build, so a path that gives no file name fails early. With a buffer
        // the path is not used.
        target = profileFilePath(path, true, 3);
        if (target.empty()) return kIccWriteErr;
    }

    const PROF_STRUCTURE& p = *profile;
    // One entry for each tag that depends on the record or the flags; the sum of booleans is their
    // number. It has to be known now, as the table's size fixes where the first tag starts.
    const int extra =
        (make_and_model.manufacturer != 0) + (p.target_text != nullptr) + with_p1mx + version4 + p.has_chad;
    try {
        ProfileImage image(kBaseTags + extra);
        // Valid only until the first tag is added, so the header fields are set before that; later
        // writes fetch the pointer again.
        uint8_t* h = image.header();
        putU32(h + 4, iccSignature("appl"));
        putU32(h + 8, version4 ? 0x04300000u : 0x02000000u);
        putU32(h + 12, iccSignature("scnr"));
        putU32(h + 16, p.device_space);
        // Without tables, colours come from colorants and curves, which work in XYZ whatever
        // connection space the record names.
        putU32(h + 20, matrix_only ? iccSignature("XYZ ") : p.pcs);
        putDate(h + 24);
        putU32(h + 36, iccSignature("acsp"));
        putU32(h + 40, iccSignature("APPL"));
        putHeaderD50(h + 68);
        putU32(h + 80, creator);

        bool full = false;
        // A full table is remembered instead of ending the build; the caller of this lambda just
        // skips writing, and the flag is tested after all tags.
        auto tag = [&](const char* sig, uint32_t size) {
            uint8_t* at = image.addTag(sig, size);
            if (!at) full = true;
            return at;
        };
        auto textTag = [&](const char* sig, const char* text) {
            if (uint8_t* at = tag(sig, textTagSize(text))) putTextTag(at, text);
        };
        auto mlucTag = [&](const char* sig, const char* text) {
            unsigned int size = 0;
            if (uint8_t* at = tag(sig, MlucSize(text))) CreateMluc(const_cast<char*>(text), reinterpret_cast<char*>(at), &size);
        };

        // The description within its 256 bytes, whether or not they hold a NUL.
        const std::string description(p.description, strnlen(p.description, sizeof p.description));
        const char* copyrightText = copyright ? copyright : "";
        if (version4) {
            mlucTag("desc", description.c_str());
        } else if (uint8_t* at = tag("desc", descTagSize(description.size()))) {
            putDescTag(at, description.c_str(), description.size());
        }
        if (make_and_model.manufacturer != 0) {
            // Four fields follow the 8-byte head and end at 24; the other bytes up to 40 stay zero
            // from addTag.
            if (uint8_t* at = tag("mmod", 40)) {
                std::memcpy(at, "mmod", 4);
                putU32(at + 8, make_and_model.manufacturer);
                putU32(at + 12, make_and_model.model);
                putU32(at + 16, make_and_model.serial_number);
                putU32(at + 20, make_and_model.manufacture_date);
            }
        }
        if (p.target_text) textTag("targ", p.target_text);
        if (version4) mlucTag("cprt", copyrightText);
        else textTag("cprt", copyrightText);
        if (imageInfo) textTag("Exif", imageInfo);
        if (jobText) textTag("wofl", jobText);
        if (uint8_t* at = tag("wtpt", 20)) putXYZTag(at, p.media_white);
        if (uint8_t* at = tag("bkpt", 20)) putXYZTag(at, p.media_black);
        // The colours of a light other than D50 are in the connection space as the eye adapted to
        // D50 sees them; the tag says by which map, in either version.
        if (p.has_chad)
            if (uint8_t* at = tag("chad", kChadTagSize)) putChadTag(at, p.chad);
        if (!version4) {
            const char* colorants[3] = {"rXYZ", "gXYZ", "bXYZ"};
            for (int c = 0; c < 3; ++c)
                if (uint8_t* at = tag(colorants[c], 20)) putXYZTag(at, p.colorant[c]);
            const char* curves[3] = {"rTRC", "gTRC", "bTRC"};
            for (int c = 0; c < 3; ++c) {
                // A missing curve is written with no entries, which readers take as the identity.
                const uint32_t count = p.trc[c] ? p.trc_entries[c] : 0;
                if (uint8_t* at = tag(curves[c], curveSize(count))) putCurve(at, count, p.trc[c]);
            }
        }
        short status = kNoErr;
        if (!matrix_only) {
            unsigned int size = 0;
            // An unusable table sets the status and adds no tag. The const_cast only suits the
            // signature: CreateCLUT_mAB does not change the table.
            auto mabTag = [&](const char* sig, const CLUT_mAB& t) {
                if (!mabUsable(t)) status = kIccTemplateErr;
                else if (uint8_t* at = tag(sig, CLUT_mABSize(&t)))
                    CreateCLUT_mAB(const_cast<CLUT_mAB*>(&t), reinterpret_cast<char*>(at), &size);
            };
            auto lutTag = [&](const char* sig, const CLUT& t) {
                if (!clutUsable(t)) status = kIccTemplateErr;
                else if (uint8_t* at = tag(sig, CLUTSize(&t)))
                    CreateCLUT(const_cast<CLUT*>(&t), reinterpret_cast<char*>(at), &size);
            };
            // In the lut form, luts[0] gets its grid in mAllocate only when marked present;
            // without a grid the table counts as unusable.
            if (p.a2b0_is_mab) mabTag("A2B0", p.a2b0_mab);
            else lutTag("A2B0", p.luts[0]);
            // A separate lutAtoB table comes first, then luts[2] if present. Otherwise A2B1 points
            // at the data of A2B0, which costs one entry and no further bytes, so A2B0 has to be
            // added before.
            if (p.a2b1_is_mab) mabTag("A2B1", p.a2b1_mab);
            else if (p.luts[2].present) lutTag("A2B1", p.luts[2]);
            else if (!image.share("A2B1", "A2B0")) full = true;
            if (with_p1mx) {
                if (uint8_t* at = tag("P1MX", 48)) {
                    std::memcpy(at, "data", 4);
                    putU32(at + 8, 0x00010000u);
                    for (int i = 0; i < 9; ++i) {
                        uint32_t bits;
                        // The floats are stored as their bit patterns in big-endian order, not as
                        // fixed-point numbers; 12 + 9 x 4 gives the 48 bytes.
                        std::memcpy(&bits, &p.p1mx_matrix[i], 4);
                        putU32(at + 12 + 4 * i, bits);
                    }
                }
            }
        }
        // Tested before the tag count: an unusable A2B0 also makes the sharing of A2B1 fail and
        // sets full, which would otherwise hide the real cause.
        if (status) return status;
        if (full || image.count() > kBaseTags + extra) return kTooManyTagsErr;

        std::vector<uint8_t>& bytes = image.bytes();
        // Size and tag count are known only now, and both must be in place before the MD5 below
        // covers them.
        putU32(bytes.data(), uint32_t(bytes.size()));
        putU32(bytes.data() + 128, uint32_t(image.count()));
        if (version4) {
            // ICC.1:2010 profile ID: MD5 of the profile with flags, rendering intent and ID zero
            // (flags and intent are 0 here already).
            MD5Context md5;
            MD5Init(&md5);
            // The ID field at 84 is still zero at this point. The digest is written after the hash
            // is taken, and no byte may change from then on or the ID no longer matches.
            MD5Update(&md5, bytes.data(), bytes.size());
            MD5Final(bytes.data() + 84, &md5);
        }

        if (buffer) {
            // A profile that does not fit leaves the buffer and capacity as they were; capacity is
            // set to the length only after the copy.
            if (!capacity || bytes.size() > *capacity) return kIccTemplateErr;
            std::memcpy(buffer, bytes.data(), bytes.size());
            *capacity = bytes.size();
            return kNoErr;
        }
        // Wraps the bytes without copying them, so the vector must outlive this array; both last
        // until the return.
        const QByteArray whole = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
        return ProfileSaveStatus(vx_platform::saveFileBeside(QString::fromLocal8Bit(target.c_str()), whole), kIccWriteErr);
    } catch (const std::bad_alloc&) {
        // Running out of memory while the image grows ends here; the caller's buffer has not been
        // written, as the copy comes after the build.
        return kMemFullErr;
    }
}
