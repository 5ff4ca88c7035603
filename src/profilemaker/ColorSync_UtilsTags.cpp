// Tag readers, device curves, display statistics and inverse display curves of the ColorSync
// bridge. Every count, size and offset read from a tag is checked against the tag's own size
// (64-bit arithmetic) before anything is read through it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/ColorTemperature.h"
#include "ColorScience/Curves.h"
#include "ColorScience/IccSignature.h"
#include "ColorSync_Utils.h"
#include "PolyData.h"
#include "qmrk_Color/qmrk_ColorProfile_OSX.h"

namespace {

// Turns the bytes of ICC tags into curves, tables and matrices and writes device curves back. The
// lut functions fetch a tag by intent through lutTag, let parseLut turn its header into byte
// offsets, and then copy from or into the tag at those offsets. CS_WriteCurvesToProfile adds
// CS_CopyLuts for the change of width and length, and CS_PutCurvesIntoProfCurves prepares the
// record it takes. The display side reads XYZ tags and tone curves and inverts them with invertTRC
// and invert3x3. Nothing is kept between calls; state lives in the profile and the caller's
// records.
constexpr uint32_t kMft1 = iccSignature("mft1");
constexpr uint32_t kMft2 = iccSignature("mft2");

// ICC numbers are big-endian, so they are assembled byte by byte, which works on any host and at
// any alignment. The first byte is widened before the shift because shifting an int by 24 could
// reach its sign bit.
uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t be16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

const uint8_t* bytesOf(const QByteArray& a)
{
    return reinterpret_cast<const uint8_t*>(a.constData());
}

// The result 0 marks a type that is neither of the two lut types; callers test for it before they
// use the width in a size or offset.
int entryBytes(uint32_t lutType)
{
    return lutType == kMft1 ? 1 : (lutType == kMft2 ? 2 : 0);
}

// Where the parts of a lut8 or lut16 tag lie.
struct LutLayout
{
    // All offsets are counted in bytes from the start of the tag, not held as pointers, so they
    // stay valid when the tag's bytes are copied elsewhere. Only a layout for which parseLut
    // returned 0 may be used.
    uint32_t type;
    uint32_t inputs, outputs, grid;
    uint32_t inEntries, outEntries;  // per curve
    uint64_t inCurves, clut, clutBytes, outCurves;
};

// kCSTagSize for another type, counts of 0, fewer than 2 grid points or curve entries, or parts
// that do not fit in the tag.
short parseLut(const QByteArray& tag, LutLayout* l)
{
    const uint64_t size = uint64_t(tag.size());
    if (size < 48) return kCSTagSize;
    const uint8_t* d = bytesOf(tag);
    l->type = be32(d);
    const int bytes = entryBytes(l->type);
    if (!bytes) return kCSTagSize;
    l->inputs = d[8];
    l->outputs = d[9];
    l->grid = d[10];
    if (l->inputs == 0 || l->outputs == 0 || l->grid < 2) return kCSTagSize;
    if (l->type == kMft1) {
        l->inEntries = l->outEntries = 256;
        l->inCurves = 48;
    } else {
        // An 'mft2' header is four bytes longer, holding the two entry counts, so the size is
        // tested again before they are read.
        if (size < 52) return kCSTagSize;
        l->inEntries = be16(d + 48);
        l->outEntries = be16(d + 50);
        if (l->inEntries < 2 || l->outEntries < 2) return kCSTagSize;
        l->inCurves = 52;
    }
    // g^i points, stopping as soon as they cannot fit.
    uint64_t points = 1;
    for (uint32_t k = 0; k < l->inputs; ++k) {
        points *= l->grid;
        // A grid point takes at least one byte, so more points than bytes can never fit. Leaving
        // here also keeps the product small: up to 255 inputs of up to 255 points would overflow
        // 64 bits if multiplied out.
        if (points > size) return kCSTagSize;
    }
    l->clut = l->inCurves + uint64_t(l->inputs) * l->inEntries * bytes;
    l->clutBytes = points * l->outputs * bytes;
    l->outCurves = l->clut + l->clutBytes;
    const uint64_t end = l->outCurves + uint64_t(l->outputs) * l->outEntries * bytes;
    // Larger tags are accepted, since bytes after the last output curve, such as padding, do no
    // harm.
    return end <= size ? short(0) : kCSTagSize;
}

// The intent indexes a table of four, so callers must have ruled out values above 3. Intent 3,
// absolute colorimetric, shares the tags of intent 1 because the lut format has no tag of its own
// for it.
uint32_t lutTag(bool a2b, uint32_t intent)
{
    static const char* const a2bTags[] = {"A2B0", "A2B1", "A2B2", "A2B1"};
    static const char* const b2aTags[] = {"B2A0", "B2A1", "B2A2", "B2A1"};
    const char* s = (a2b ? a2bTags : b2aTags)[intent];
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8)
         | uint8_t(s[3]);
}

// An XYZ tag of one value (s15Fixed16). 2 missing, 3 of another size or type.
short readXYZ(const CSProfile* p, uint32_t tag, double v[3])
{
    QByteArray t;
    if (p->element(tag, &t) != 0) return kCSTagMissing;
    // 20 bytes are the 4-byte type, 4 reserved bytes and three 4-byte numbers.
    if (t.size() != 20 || be32(bytesOf(t)) != iccSignature("XYZ ")) return kCSTagSize;
    // The cast to a signed type comes before the division so that negative components survive. For
    // example 0x0000F6D6 is 63190 / 65536, about 0.9642.
    for (int k = 0; k < 3; ++k) v[k] = int32_t(be32(bytesOf(t) + 8 + 4 * k)) / 65536.0;
    return 0;
}

// The pseudo-inverse of a 3 x 3 matrix, row by row, through the polynomial model's inversion.
short invert3x3(const double in[9], double out[9])
{
    short status = 0;
    PolyData model(1, &status);
    if (status) return status;
    MATRIX* m = model.mMatrixAllocate(3, 3, &status);
    if (status) {
        model.mMatrixDispose(m);
        return status;
    }
    for (int i = 0; i < 9; ++i) m->data[i / 3][i % 3] = in[i];
    status = model.mGetInverseMatrix(m);
    if (!status)
        for (int i = 0; i < 9; ++i) out[i] = m->data[i / 3][i % 3];
    model.mMatrixDispose(m);
    return status;
}

// One tone curve inverted into levels 0..255 of channel c of the table.
short invertTRC(const QByteArray& tag, int c, float* gamma, uint8_t* table)
{
    const uint64_t size = uint64_t(tag.size());
    if (size < 12 || be32(bytesOf(tag)) != iccSignature("curv")) return kCSTagSize;
    const uint8_t* d = bytesOf(tag);
    const uint64_t count = be32(d + 8);
    if (12 + 2 * count > size) return kCSTagSize;
    if (count == 1) {
        // The high byte is the whole part and the low byte counts 256ths: 0x0233 is 2 + 51 / 256,
        // about 2.2.
        const float g = d[12] + d[13] / 256.0f;  // u8Fixed8Number
        if (!(g > 0.0f)) return kCSBadCurve;
        *gamma = g;
        table[c] = 0;
        // Level 0 is set apart and the rest follow the inverse power. With gamma 2.2, level 128
        // gives 0.5^(1/2.2) * 255, about 186.
        for (int i = 1; i < 256; ++i)
            table[4 * i + c] = uint8_t(int(std::pow(i / 256.0, 1.0 / g) * 255.0 + 0.5));
        return 0;
    }
    if (count != 256) return kCSBadCurve;
    // Each output level gets the first input that reaches it; levels the curve never reaches
    // from below get the next input that does, those above its top the last input.
    int previous = -1;
    // previous is the highest level filled so far, and an entry below it is skipped, which keeps
    // the inverse from running backwards where the curve dips. If entry 0 rounds to 0 and entry 1
    // to 3, level 0 gets 0 and levels 1 to 3 get 1.
    for (int i = 0; i < 256; ++i) {
        const int e = int(be16(d + 12 + 2 * i) / 65535.0 * 255.0 + 0.5);
        if (e < previous) continue;
        for (int level = previous + 1; level <= e; ++level) table[4 * level + c] = uint8_t(i);
        previous = std::max(previous, e);
    }
    for (int level = previous + 1; level < 256; ++level) table[4 * level + c] = 255;
    return 0;
}

} // namespace

// Meant to be called twice: first with *size 0, where buffer may be null, then with a buffer of
// the reported size and *size unchanged.
short CS_ProfReadTagIntoPtr(const CSProfile* profile, uint32_t tag, void* buffer, uint32_t* size)
{
    if (!profile) return kCSNoProfile;
    if (!size) return short(vx_platform::csParamErr);
    uint32_t tagSize = 0;
    if (profile->elementSize(tag, &tagSize) != 0) return kCSTagMissing;
    if (*size == 0) {
        *size = tagSize;
        return 0;
    }
    if (*size != tagSize) return kCSTagSize;
    if (!buffer) return short(vx_platform::csParamErr);
    QByteArray data;
    if (const int rc = profile->element(tag, &data)) return short(rc);
    std::memcpy(buffer, data.constData(), size_t(data.size()));
    return 0;
}

// name is assigned only after the type and length checks pass, so it keeps its old value on
// failure.
short CS_GetRealProfileName(const CSProfile* profile, std::string* name)
{
    if (!profile || !name) return kCSNoProfile;
    QByteArray tag;
    if (profile->element(iccSignature("desc"), &tag) != 0) return kCSTagMissing;
    if (tag.size() < 12 || be32(bytesOf(tag)) != iccSignature("desc")) return kCSTagSize;
    const uint64_t count = be32(bytesOf(tag) + 8);
    // The sum is done in 64 bits because a count near 2^32 would wrap in 32 bits and pass the
    // test.
    if (12 + count > uint64_t(tag.size())) return kCSTagSize;
    std::string text(tag.constData() + 12, size_t(count));
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (text.size() > 255) text.resize(255);
    *name = text;
    return 0;
}

// *found is cleared first and set last, so the record may be used only when it is true; a status
// of 0 alone can also mean that there was no tag or no record to fill.
short CS_ReadCurvesFromProfile(const CSProfile* profile, uint32_t intent, bool fromA2B, ProfCurves* curves,
                               bool* found, uint32_t* size)
{
    if (found) *found = false;
    if (!profile) return kCSNoProfile;
    if (intent > 3 || !curves) return 0;
    QByteArray tag;
    if (profile->element(lutTag(fromA2B, intent), &tag) != 0) return 0;
    LutLayout l;
    if (const short rc = parseLut(tag, &l)) return rc;
    const int bytes = entryBytes(l.type);
    curves->colorSpace = profile->header().dataColorSpace;
    curves->lutType = l.type;
    // The device side of a lut is the input of an A2B tag and the output of a B2A tag, so both
    // choices yield one curve per device channel.
    curves->channels = fromA2B ? l.inputs : l.outputs;
    curves->entries = fromA2B ? l.inEntries : l.outEntries;
    const uint64_t start = fromA2B ? l.inCurves : l.outCurves;
    const uint64_t n = uint64_t(curves->channels) * curves->entries * bytes;
    try {
        curves->data.assign(bytesOf(tag) + start, bytesOf(tag) + start + n);
    } catch (const std::bad_alloc&) {
        return kCSMemFull;
    }
    curves->dataBytes = uint32_t(n);
    if (found) *found = true;
    // The five 32-bit fields count 20 bytes: three 16-bit curves of 256 entries give 20 + 1536 =
    // 1556.
    if (size) *size = uint32_t(5 * sizeof(uint32_t) + n);
    return 0;
}

// The header is set before the curves are checked, so an error about the curves comes back with
// the intent already changed in the open profile. One update at the end covers the header and both
// tags; earlier failures return without it.
short CS_WriteCurvesToProfile(CSProfile* profile, uint32_t intent, bool toA2B, const ProfCurves* curves)
{
    if (!profile) return kCSNoProfile;
    vx_platform::ColorSyncHeader h = profile->header();
    h.renderingIntent = intent;
    if (const int rc = profile->setHeader(h)) return short(rc);
    if (intent > 3) return short(profile->update());
    if (!curves) return short(vx_platform::csParamErr);
    const int bytes = entryBytes(curves->lutType);
    if (!bytes || curves->data.size() != uint64_t(curves->channels) * curves->entries * bytes
        || curves->entries < 2)
        return kCSTagSize;
    // Edits a private copy of one tag and hands it back whole through setElement. A tag the
    // profile lacks is skipped with 0, so a profile with only one direction still succeeds.
    auto copyInto = [&](uint32_t sig, bool input) -> short {
        QByteArray tag;
        if (profile->element(sig, &tag) != 0) return 0;
        LutLayout l;
        if (const short rc = parseLut(tag, &l)) return rc;
        // The non-const data() detaches the Qt byte array, so writing through d cannot alter
        // another array that shares its bytes.
        uint8_t* d = reinterpret_cast<uint8_t*>(tag.data());
        const short rc = CS_CopyLuts(curves->channels, curves->lutType, curves->entries, curves->data.data(),
                                     input ? l.inputs : l.outputs, l.type, input ? l.inEntries : l.outEntries,
                                     d + (input ? l.inCurves : l.outCurves));
        if (rc) return rc;
        return short(profile->setElement(sig, tag));
    };
    if (toA2B)
        if (const short rc = copyInto(lutTag(true, intent), true)) return rc;
    if (const short rc = copyInto(lutTag(false, intent), false)) return rc;
    return short(profile->update());
}

// Reads through get, which puts values on the working scale, resamples there and narrows last, so
// widening happens before interpolation and keeps the in-between steps. Equal lengths are copied
// entry by entry.
short CS_CopyLuts(uint32_t sourceChannels, uint32_t sourceType, uint32_t sourceEntries, const uint8_t* source,
                  uint32_t destinationChannels, uint32_t destinationType, uint32_t destinationEntries,
                  uint8_t* destination)
{
    if (sourceChannels != destinationChannels) return 1;
    const int sb = entryBytes(sourceType), db = entryBytes(destinationType);
    const uint32_t n = sourceEntries, m = destinationEntries;
    if (!sb || !db || n == 0 || m == 0 || (!source && n) || !destination) return kCSTagSize;
    // Resampled on the finer of the two scales.
    const bool wide = sb == 2 || db == 2;
    for (uint32_t ch = 0; ch < sourceChannels; ++ch) {
        const uint8_t* s = source + uint64_t(ch) * n * sb;
        uint8_t* d = destination + uint64_t(ch) * m * db;
        auto get = [&](uint32_t k) -> long {
            if (sb == 2) return be16(s + 2 * k);
            return wide ? long(s[k]) * 257 : long(s[k]);
        };
        for (uint32_t j = 0; j < m; ++j) {
            long v;
            if (n == m) {
                v = get(j);
            } else if (n > m) {
                // Shortening picks entries at a fixed stride without averaging: from 1024 to 256
                // entries it takes 0, 4, 8 and so on.
                v = get(std::min<uint64_t>(uint64_t(j) * (n / m), n - 1));
            } else {
                const uint32_t f = m / n;
                const uint32_t k = j / f;
                if (k >= n) {
                    v = get(n - 1);  // the rest when m is not a multiple of n
                } else {
                    const long a = get(k), b = get(std::min(k + 1, n - 1));
                    // Lengthening from 256 to 1024 gives f = 4, so j = 5 lies a quarter of the way
                    // from entry 1 to entry 2. After the last source entry both neighbours are the
                    // same and the curve stays flat.
                    v = a + (b - a) * long(j % f) / long(f);
                }
            }
            if (db == 2)
                put16(d + 2 * j, uint16_t(v));
            else
                d[j] = uint8_t(wide ? v >> 8 : v);
        }
    }
    return 0;
}

short CS_ReadA2BxFromProfile(const CSProfile* profile, uint32_t intent, CSLutRecord* record)
{
    if (!profile || !record) return kCSNoProfile;
    if (intent > 3) return kCSFileErr;
    // From the intent's tag down to A2B0.
    const uint32_t first = intent == 3 ? 1 : intent;
    QByteArray tag;
    bool found = false;
    // Intent 2 tries A2B2, A2B1, A2B0 and intent 3 starts at A2B1. The search stops at the first
    // tag present; if that one is malformed, its status is returned without trying the next.
    for (int k = int(first); k >= 0 && !found; --k) found = profile->element(lutTag(true, uint32_t(k)), &tag) == 0;
    if (!found) return kCSFileErr;
    LutLayout l;
    if (const short rc = parseLut(tag, &l)) return rc;
    const int bytes = entryBytes(l.type);
    record->lutType = l.type;
    record->inputs = int16_t(l.inputs);
    record->outputs = int16_t(l.outputs);
    // The field is a signed 16-bit number, so 32767 here means that many bytes or more, as with a
    // 16-bit curve of 16384 entries or above.
    record->inputCurveBytes = int16_t(std::min<uint32_t>(l.inEntries * bytes, 32767));
    record->outputCurveBytes = int16_t(std::min<uint32_t>(l.outEntries * bytes, 32767));
    record->gridPoints = int16_t(l.grid);
    try {
        record->clut.assign(bytesOf(tag) + l.clut, bytesOf(tag) + l.clut + l.clutBytes);
    } catch (const std::bad_alloc&) {
        return kCSMemFull;
    }
    return 0;
}

// *out is set only on success, and the caller then owns the curve and must delete it. Until
// release the unique_ptr frees it on the failure path.
short CS_ScaleCurves(const Curves* curve, Curves** out, long entries)
{
    if (!curve || !out) return kCSNoProfile;
    short status = 0;
    std::unique_ptr<Curves> c(new Curves(0, -1.0f, entries, &status));
    if (status) return status;
    c->mControls(curve->controlX, curve->controlY, curve->controlCount);
    *out = c.release();
    return 0;
}

// Works channel by channel in place, so when a later curve fails, the channels before it are
// already rewritten. With compose the stored value becomes the position looked up in the new
// curve, giving new(old(j)); each entry depends only on itself, so no second buffer is needed.
short CS_PutCurvesIntoProfCurves(Curves** curves, uint32_t count, ProfCurves* record, bool compose)
{
    if (!record) return kCSTagMissing;
    if (!curves || count < record->channels) return kCSTooFewCurves;
    const int bytes = entryBytes(record->lutType);
    const uint32_t e = record->entries;
    if (!bytes || e < 2 || record->data.size() != uint64_t(record->channels) * e * bytes) return kCSTagSize;
    for (uint32_t k = 0; k < record->channels; ++k) {
        Curves* scaled = nullptr;
        if (const short rc = CS_ScaleCurves(curves[k], &scaled, long(e))) return rc;
        const std::unique_ptr<Curves> owner(scaled);
        uint8_t* d = record->data.data() + uint64_t(k) * e * bytes;
        for (uint32_t j = 0; j < e; ++j) {
            if (bytes == 1) {
                const uint32_t at = compose ? std::min<uint32_t>(d[j], e - 1) : j;
                d[j] = uint8_t(scaled->table16[at] & 0xFF);
                continue;
            }
            double x = j;
            // Brings the old 16-bit value onto the curve's index scale 0..e - 1. With 256 entries
            // the divisor is 257, so 32896 becomes 128, and the next line scales the result back
            // by the same factor.
            if (compose) x = std::min<double>(e - 1, be16(d + 2 * j) / (65535.0 / (e - 1)));
            const double v = scaled->mInterpolate(float(x)) * 65535.0 / (e - 1);
            put16(d + 2 * j, uint16_t(std::clamp(v, 0.0, 65535.0)));
        }
    }
    return 0;
}

double CS_Interpolate_1D_LUT(double x, const uint16_t* table, uint16_t count, uint32_t)
{
    if (count == 0 || !table) return 0.0;
    // Written as a negated comparison so that a NaN also becomes 0 and never reaches the
    // conversion to an index.
    if (!(x > 0.0)) x = 0.0;
    if (x >= count - 1) return table[count - 1];
    const long a = long(x);
    const double t = x - double(a);
    // At x = 2.25 with table[2] = 100 and table[3] = 200 this gives 0.75 * 100 + 0.25 * 200 = 125.
    return (1.0 - t) * table[a] + t * table[std::min<long>(a + 1, count - 1)];
}

short CS_IlluminantCode(float T)
{
    return T <= 3500 ? 1 : T <= 4500 ? 8 : T <= 5250 ? 4 : T <= 6000 ? 5 : T <= 7000 ? 6 : 7;
}

// Fills the outputs in stages: temperature and illuminant first, then the curves, then the matrix.
// A missing tone curve therefore returns 2 with the first two already valid.
short CS_ComputeLUTs(const CSProfile* profile, float gammas[3], short* illuminant, float matrix[9],
                     uint8_t table[1024], float* temperature)
{
    if (!profile) return kCSNoProfile;
    if (!gammas || !illuminant || !matrix || !table || !temperature) return short(vx_platform::csParamErr);
    gammas[0] = gammas[1] = gammas[2] = 1.0f;
    // Without a usable 'lumi' tag the temperature stays at 5000 K, which gives illuminant code 4.
    // The sum must be positive because chromaticities are X and Y divided by it.
    float T = 5000.0f;
    double lumi[3];
    if (readXYZ(profile, iccSignature("lumi"), lumi) == 0 && lumi[0] + lumi[1] + lumi[2] > 0.0) {
        float x, y, Y;
        XYZ2xyY(float(lumi[0]), float(lumi[1]), float(lumi[2]), &x, &y, &Y);
        xy2Kbb(x, y, &T);
    }
    *temperature = T;
    *illuminant = CS_IlluminantCode(T);
    const uint32_t trc[3] = {iccSignature("rTRC"), iccSignature("gTRC"), iccSignature("bTRC")};
    for (int c = 0; c < 3; ++c) {
        QByteArray tag;
        if (profile->element(trc[c], &tag) != 0) return kCSTagMissing;
        if (const short rc = invertTRC(tag, c, &gammas[c], table)) return rc;
    }
    // Each colorant fills a row, not a column, so the inverse is applied to a row vector: channel
    // c is the sum of XYZ component i times matrix[3 * i + c].
    double m[9] = {}, inv[9];
    const uint32_t colorants[3] = {iccSignature("rXYZ"), iccSignature("gXYZ"), iccSignature("bXYZ")};
    if (const short rc = readXYZ(profile, colorants[0], m)) return rc;
    readXYZ(profile, colorants[1], m + 3);
    readXYZ(profile, colorants[2], m + 6);
    if (const short rc = invert3x3(m, inv)) return rc;
    for (int i = 0; i < 9; ++i) matrix[i] = float(inv[i]);
    return 0;
}

short CS_GetProfStats(const CSProfile* profile, XYZCol* white, float chromaticity[2], XYZCol* red, XYZCol* green,
                      XYZCol* blue, float* chad, bool* hasB2A0)
{
    if (hasB2A0) *hasB2A0 = false;
    if (!profile) return kCSNoProfile;
    auto colorant = [&](uint32_t sig, XYZCol* out) {
        double v[3];
        if (out && readXYZ(profile, sig, v) == 0) *out = {float(v[0]), float(v[1]), float(v[2])};
    };
    colorant(iccSignature("rXYZ"), red);
    colorant(iccSignature("gXYZ"), green);
    colorant(iccSignature("bXYZ"), blue);
    // chad gets the identity matrix when the tag is missing or has another layout; the valid size
    // is 8 header bytes plus nine 4-byte numbers. The local copy is also what the white is rebuilt
    // with below.
    double adaptation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (chad) {
        QByteArray t;
        if (profile->element(iccSignature("chad"), &t) == 0 && t.size() == 44
            && be32(bytesOf(t)) == iccSignature("sf32"))
            for (int i = 0; i < 9; ++i) adaptation[i] = int32_t(be32(bytesOf(t) + 8 + 4 * i)) / 65536.0;
        for (int i = 0; i < 9; ++i) chad[i] = float(adaptation[i]);
    }
    if (hasB2A0) *hasB2A0 = profile->elementExists(iccSignature("B2A0"));
    double W[3] = {};
    readXYZ(profile, iccSignature("wtpt"), W);
    double lumi[3];
    const bool hasLumi = profile->elementExists(iccSignature("lumi"));
    if (hasLumi) {
        // A 'lumi' tag that is present but unreadable ends the call with its status, handing out
        // the media white instead. Colorants, chad and hasB2A0 are filled by then.
        if (const short rc = readXYZ(profile, iccSignature("lumi"), lumi)) {
            if (white) *white = {float(W[0]), float(W[1]), float(W[2])};
            return rc;
        }
    }
    // Rebuilding the white needs the adaptation, so without chad the call ends here and white is
    // not written.
    if (!chad || !white) return 0;
    double Wout[3] = {W[0], W[1], W[2]};
    if (hasLumi) std::copy(lumi, lumi + 3, Wout);
    // A 'lumi' tag often carries only Y. With an identity adaptation, a media white of 0.9642, 1,
    // 0.8249 and a luminance of 0, 120, 0, the result is about 115.7, 120, 99.0.
    if (Wout[0] == 0.0 || Wout[2] == 0.0) {
        // X and Z from the luminance and the media white brought back through the adaptation.
        double inv[9];
        if (const short rc = invert3x3(adaptation, inv)) return rc;
        double v[3];
        for (int i = 0; i < 3; ++i) v[i] = inv[3 * i] * W[0] + inv[3 * i + 1] * W[1] + inv[3 * i + 2] * W[2];
        Wout[0] = Wout[1] * v[0];
        Wout[2] = Wout[1] * v[2];
        if (chromaticity) {
            float x, y, Y;
            XYZ2xyY(float(Wout[0]), float(Wout[1]), float(Wout[2]), &x, &y, &Y);
            chromaticity[0] = x;
            chromaticity[1] = y;
        }
    }
    *white = {float(Wout[0]), float(Wout[1]), float(Wout[2])};
    return 0;
}

short CS_GetProfStats(uint32_t displayId, XYZCol* white, float chromaticity[2], XYZCol* red, XYZCol* green,
                      XYZCol* blue, float* chad, bool* hasB2A0)
{
    if (hasB2A0) *hasB2A0 = false;
    // The profile is owned here and released on return; the results are plain numbers that do not
    // refer to it. If none is obtained, the null pointer makes the other form return 1.
    const std::unique_ptr<CSProfile> display = qmrk_ColorProfile_OSX::getMonitorProfileRefFromId(displayId);
    return CS_GetProfStats(display.get(), white, chromaticity, red, green, blue, chad, hasB2A0);
}
