// The DNG camera-profile writer: directory encoding, the profile of a fitted camera model and the
// grey profile.
#include "DcpProfileWriter.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/DeviceRGB.h"
#include "ICC_CamProf_DATA.h"
#include "ICC_Templates.h"
#include "PowMat.h"
#include "platform/FileBeside.h"
#include "platform/UserFolders.h"

namespace {

// Returned for null options, a missing first model or an unusable path, and handed to
// ProfileSaveStatus as the code for a failed save.
constexpr short kDcpCreateErr = 1001;
constexpr short kDcpWriteErr = 1002;
constexpr short kDcpMemFullErr = -108;
constexpr short kDcpBufferTooSmall = -50;

// Low byte first whatever the host's byte order: 0x1234 is appended as 34 12.
void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

// Overwrites four bytes already present, low byte first. Nothing checks the range, so b must reach
// at least to at + 4; encode sizes its table before calling this.
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// Saturates instead of overflowing: 0.45678 gives 4567, -0.45678 gives -4567, and a value beyond
// the int32 range gives the nearest limit.
int32_t tenThousandths(double v)
{
    const double t = std::trunc(v * 10000.0);
    // The negated comparison also catches NaN, which would otherwise reach the integer cast, where
    // its result is undefined.
    if (!(t >= double(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
    if (t > double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(t);
}

// Points are stored as x, y pairs, so count values give 2 x count floats. The end points are
// pinned to 0 and 1 and y[0] and y[count - 1] are ignored. Callers must pass count >= 2, as 1
// would divide zero by zero; with 3 the x values are 0, 0.5 and 1.
std::vector<float> toneCurvePoints(const float* y, int count)
{
    std::vector<float> points;
    points.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        points.push_back(float(i / double(count - 1)));
        points.push_back(i == 0 ? 0.0f : (i == count - 1 ? 1.0f : y[i]));
    }
    return points;
}

// The private block: maker name, then per text present its name, NUL, the text, NUL.
std::vector<uint8_t> privateBlock(const char* imageInfo, const char* job, const char* target)
{
    // An empty result tells the profile writer to leave the private tag out.
    if (!imageInfo && !job && !target) return {};
    std::string b;
    auto text = [&](const char* s) {
        b.append(s);
        b.push_back('\0');
    };
    text("Quellmarke");
    const char* names[3] = {"Exif", "wofl", "targ"};
    const char* texts[3] = {imageInfo, job, target};
    // Null skips both name and text, while an empty string still writes its name followed by a
    // lone NUL, so readers can keep stepping through name and text in pairs.
    for (int k = 0; k < 3; ++k)
        if (texts[k]) text(names[k]), text(texts[k]);
    return std::vector<uint8_t>(b.begin(), b.end());
}

// The hue/saturation map: identity (colour conversions there and back) or the model's colour
// correction; value index outermost, then hue, then saturation.
std::vector<float> hueSatMap(const DCP_Options& o, PowMat* model, bool identity)
{
    // The model is touched only when identity is false, so an identity map needs no corrections.
    // Each grid point gives three floats: hue shift in degrees, saturation scale, value scale.
    const uint32_t H = o.hue_divisions, S = o.sat_divisions, V = o.value_divisions;
    std::vector<float> map;
    map.reserve(size_t(H) * S * V * 3);
    const bool srgbCurve = identity ? !o.map_encoding_flag : true;
    for (uint32_t v = 0; v < V; ++v)
        for (uint32_t h = 0; h < H; ++h)
            for (uint32_t s = 0; s < S; ++s) {
                // Hue is cyclic, so its steps stop short of 360: 90 divisions run from 0 to 356 by
                // 4. Saturation and value include both ends, 0 and 1. A single division would
                // divide by zero, so saturation then stays at 0 and value at 0.5.
                const HSVCol in = {float(h * 360.0 / H), S > 1 ? float(s / double(S - 1)) : 0.0f,
                                   V == 1 ? 0.5f : float(v / double(V - 1))};
                XYZCol xyz;
                HSVtoXYZ(&in, &xyz, srgbCurve);
                if (!identity) {
                    LABCol lab;
                    XYZ2LabNoLimit(&xyz, &lab);
                    PowMat::Lab2Lab(&lab, &model->corrections);
                    Lab2XYZ(&lab, &xyz);
                }
                HSVCol out;
                XYZtoHSV(&xyz, &out, srgbCurve);
                // With one value plane the map must not change brightness: 0.5 / 0.5 makes the
                // value scale 1.
                if (V == 1) out.V = 0.5f;
                float hueShift = 0.0f, satScale = 1.0f;
                // Greys and black have no usable hue and a zero saturation cannot be a divisor, so
                // they keep shift 0 and scale 1. An identity map keeps them everywhere, free of
                // the rounding of the conversions.
                if (!identity && in.S > 0.0f && in.V > 0.0f) {
                    // The difference is brought into (-180, 180] to turn the short way round: from
                    // 350 to 10 degrees gives -340, which becomes 20.
                    hueShift = out.H - in.H;
                    while (hueShift > 180.0f) hueShift -= 360.0f;
                    while (hueShift <= -180.0f) hueShift += 360.0f;
                    satScale = out.S / in.S;
                }
                map.push_back(hueShift);
                map.push_back(satScale);
                map.push_back(in.V > 0.0f ? out.V / in.V : 1.0f);
            }
    return map;
}

// The file of a profile path: a ".dcp" path is the file and gives the profile name; any other
// path gives its base name, written into the camera-profile folder.
bool dcpTarget(const char* path, QString* file, std::string* name)
{
    if (!path || !*path) return false;
    // The path is read in the local 8-bit encoding, while the profile name leaves as UTF-8 through
    // toStdString.
    const QString p = QString::fromLocal8Bit(path);
    const QFileInfo info(p);
    if (p.endsWith(QStringLiteral(".dcp"), Qt::CaseInsensitive)) {
        *file = p;
        *name = info.fileName().chopped(4).toStdString();
        // A file called just ".dcp" leaves no name and is refused.
        return !name->empty();
    }
    // Only the last suffix goes: "Cam.v2.icc" gives "Cam.v2". A name such as ".icc" has an empty
    // base, so the whole file name is used. The directory of the given path is dropped.
    const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString folder = vx_platform::cameraProfileFolder();
    // A path ending in a slash has no file name, and without a profile folder there is nowhere to
    // write; both fail before the outputs are set.
    if (base.isEmpty() || folder.isEmpty()) return false;
    *file = folder + QLatin1Char('/') + base + QStringLiteral(".dcp");
    *name = base.toStdString();
    return true;
}

} // namespace

// The NUL counts towards the four bytes that fit inside an entry: "Cam" stays inline, a
// four-letter text moves to the data area.
void DcpDirectory::ascii(uint16_t tag, const std::string& text)
{
    std::vector<uint8_t> d(text.begin(), text.end());
    d.push_back(0);
    // Braced initialisers are evaluated left to right, so the size is read before the vector is
    // moved from. The other methods rely on the same order.
    entries_.push_back({tag, kAscii, uint32_t(d.size()), std::move(d)});
}

void DcpDirectory::shortValue(uint16_t tag, uint16_t value)
{
    std::vector<uint8_t> d;
    put16(d, value);
    entries_.push_back({tag, kShort, 1, std::move(d)});
}

void DcpDirectory::longs(uint16_t tag, const std::vector<uint32_t>& values)
{
    std::vector<uint8_t> d;
    for (uint32_t v : values) put32(d, v);
    entries_.push_back({tag, kLong, uint32_t(values.size()), std::move(d)});
}

// The count is that of the fractions, not of the 32-bit halves. A negative numerator goes through
// uint32_t and keeps its two's complement bits. At eight bytes a value, even a single one lies
// outside its entry.
void DcpDirectory::srationals(uint16_t tag, const double* values, int count)
{
    std::vector<uint8_t> d;
    for (int i = 0; i < count; ++i) {
        put32(d, uint32_t(tenThousandths(values[i])));
        put32(d, 10000u);
    }
    entries_.push_back({tag, kSRational, uint32_t(count), std::move(d)});
}

void DcpDirectory::floats(uint16_t tag, const std::vector<float>& values)
{
    std::vector<uint8_t> d;
    for (float f : values) {
        uint32_t bits;
        // Copies the bit pattern, not the number, so that put32 can store the IEEE float in
        // little-endian order on any host.
        std::memcpy(&bits, &f, 4);
        put32(d, bits);
    }
    entries_.push_back({tag, kFloat, uint32_t(values.size()), std::move(d)});
}

void DcpDirectory::bytes(uint16_t tag, const std::vector<uint8_t>& data)
{
    entries_.push_back({tag, kByte, uint32_t(data.size()), data});
}

// Lays out header, entry table and next-directory offset first, then appends the long values and
// patches their offsets into the table. The object is unchanged and can be encoded again.
std::vector<uint8_t> DcpDirectory::encode() const
{
    // Pointers are sorted rather than the entries, which stay in insertion order. The stable sort
    // keeps entries of equal tag in the order they were added; duplicates are not merged.
    std::vector<const Entry*> sorted;
    for (const Entry& e : entries_) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->tag < b->tag; });

    std::vector<uint8_t> out = {'I', 'I', 0x52, 0x43};
    put32(out, 8);
    put16(out, uint16_t(sorted.size()));
    // The table starts at 10, after the 8-byte header and the 2-byte count. With three entries it
    // ends at 46, the next-directory offset at 50, and the first long value starts at 52 after
    // padding.
    const size_t table = out.size();
    // The new bytes are zero, which leaves the unused part of a short inline value zero.
    out.resize(table + 12 * sorted.size());
    put32(out, 0);  // no next directory
    for (size_t i = 0; i < sorted.size(); ++i) {
        const Entry& e = *sorted[i];
        const size_t at = table + 12 * i;
        out[at] = uint8_t(e.tag);
        out[at + 1] = uint8_t(e.tag >> 8);
        out[at + 2] = uint8_t(e.type);
        out[at + 3] = uint8_t(e.type >> 8);
        set32(out, at + 4, e.count);
        // Values this small sit left-justified in the offset field itself; storing an offset for
        // them would make readers take it as the value.
        if (e.data.size() <= 4) {
            std::copy(e.data.begin(), e.data.end(), out.begin() + long(at + 8));
            continue;
        }
        while (out.size() % 4) out.push_back(0);
        // Padding must come before this, since the current size becomes the value's offset. The
        // table is addressed by index because the insert may reallocate the buffer.
        set32(out, at + 8, uint32_t(out.size()));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    while (out.size() % 4) out.push_back(0);
    return out;
}

short DCP_Gray_Create(char* buffer, unsigned* size, const char* model, const char* name, const char* copyright,
                      const float* curve, int count)
{
    if (!buffer || !size) return kDcpBufferTooSmall;
    try {
        DcpDirectory d;
        if (model && *model) d.ascii(kDcpUniqueCameraModel, model);
        // The name is written even when it is null, as an empty string; the other texts are left
        // out when null or empty.
        d.ascii(kDcpProfileName, name ? name : "");
        if (copyright && *copyright) d.ascii(kDcpProfileCopyright, copyright);
        if (curve && count >= 2) d.floats(kDcpToneCurve, toneCurvePoints(curve, count));
        const std::vector<uint8_t> file = d.encode();
        // *size is left as it was, so a caller does not learn the length needed.
        if (file.size() > *size) return kDcpBufferTooSmall;
        std::memcpy(buffer, file.data(), file.size());
        *size = unsigned(file.size());
        return 0;
    } catch (const std::bad_alloc&) {
        return kDcpMemFullErr;
    }
}

short ICC_CamProf_DATA::mWriteDNGProfile(char const* path, char const* model, unsigned int, char const* copyright,
                                         char const* imageInfo, char const* job, PowMat* first, PowMat* second,
                                         DCP_Options* o)
{
    QString file;
    std::string name;
    // dcpTarget runs last, so file and name are resolved only when the options and the first model
    // exist.
    if (!o || !first || !dcpTarget(path, &file, &name)) return kDcpCreateErr;
    // A second model without the flag is ignored, and the flag without a second model gives the
    // single layout.
    const bool dual = second && o->dual_illuminant;
    try {
        constexpr int kToneEntries = 256;
        std::vector<float> tone(kToneEntries), spare(kToneEntries);
        float forward[9] = {}, matrix1[9] = {}, matrix2[9] = {};
        short status = 0;
        // In the dual layout the second model supplies ColorMatrix1 and the first ColorMatrix2, so
        // illuminant1 must describe the second model and illuminant2 the first. Both calls share
        // the forward, tone and gain storage; the first model runs last, so what it writes there
        // is what the tags below use.
        if (dual) {
            status = second->mComputeDNGextras(forward, matrix1, tone.data(), spare.data(), kToneEntries, &o->gain,
                                               o->forward_matrix);
            if (!status)
                status = first->mComputeDNGextras(forward, matrix2, tone.data(), spare.data(), kToneEntries, &o->gain,
                                                  o->forward_matrix);
        } else {
            status = first->mComputeDNGextras(forward, matrix1, tone.data(), spare.data(), kToneEntries, &o->gain,
                                              o->forward_matrix);
        }
        // The model's own error code is passed on; no file has been touched yet.
        if (status) return status;

        // Tags may be added in any order from here on, because encode sorts them.
        DcpDirectory d;
        auto matrixTag = [&](uint16_t tag, const float* m) {
            double v[9];
            std::copy(m, m + 9, v);
            d.srationals(tag, v, 9);
        };
        if (model && *model) d.ascii(kDcpUniqueCameraModel, model);
        matrixTag(kDcpColorMatrix1, matrix1);
        d.shortValue(kDcpCalibrationIlluminant1, uint16_t(o->illuminant1));
        if (dual) {
            matrixTag(kDcpColorMatrix2, matrix2);
            d.shortValue(kDcpCalibrationIlluminant2, uint16_t(o->illuminant2));
        }
        d.ascii(kDcpProfileName, name);
        if (copyright && *copyright) d.ascii(kDcpProfileCopyright, copyright);
        const std::vector<uint8_t> block = privateBlock(imageInfo, job, profile ? profile->target_text : nullptr);
        if (!block.empty()) d.bytes(kDcpPrivateData, block);

        const bool corrected = first->corrections.hueCount >= 1;
        // A zero division count would give an empty map, so all three must be positive. When both
        // apply, the identity map wins over the corrections.
        if (o->hue_sat_map && (o->identity_map || corrected) && o->hue_divisions > 0 && o->sat_divisions > 0
            && o->value_divisions > 0) {
            // The three tags belong together: readers need the dimensions to split the data.
            // Divisions of 90, 30 and 1 give 2700 points and 8100 floats.
            d.longs(kDcpHueSatMapDims, {o->hue_divisions, o->sat_divisions, o->value_divisions});
            d.floats(kDcpHueSatMapData1, hueSatMap(*o, first, o->identity_map));
            d.longs(kDcpHueSatMapEncoding, {o->map_encoding_flag ? 0u : 1u});
        }
        // Supplied values come first and must number 256. Otherwise the dual layout takes the
        // model's tone as it is, and only the single layout applies the gain and clips at 1: a
        // gain of 2 on the straight line at i = 200 gives 1.57, written as 1. toneCurvePoints then
        // pins both ends.
        if (o->tone_curve) {
            std::vector<float> y(kToneEntries);
            for (int i = 0; i < kToneEntries; ++i)
                y[size_t(i)] = o->tone_values ? o->tone_values[i]
                               : dual         ? tone[size_t(i)]
                                              : std::min(1.0f, o->linear_tone ? i * o->gain / 255.0f
                                                                              : o->gain * tone[size_t(i)]);
            d.floats(kDcpToneCurve, toneCurvePoints(y.data(), kToneEntries));
        }
        if (o->forward_matrix && !dual) matrixTag(kDcpForwardMatrix1, forward);
        if (o->exposure_offset > 0.0f) {
            const double offset = o->exposure_offset;
            d.srationals(kDcpBaselineExposureOffset, &offset, 1);
        }
        if (o->black_render) d.longs(kDcpDefaultBlackRender, {1u});

        // Must stay alive until the save returns, as fromRawData below refers to this memory
        // without copying it.
        const std::vector<uint8_t> bytes = d.encode();
        // Written beside the target and renamed over it once complete: a failure leaves no file
        // and an older profile as it was.
        const QByteArray whole = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
        return ProfileSaveStatus(vx_platform::saveFileBeside(file, whole), kDcpCreateErr);
    } catch (const std::bad_alloc&) {
        return kDcpMemFullErr;
    }
}
