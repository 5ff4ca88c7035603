/*
 * Builds complete version 2 ICC profiles as byte images with fixed tag positions and hands them to
 * a stream or a buffer; WriteFileReplacing turns what a writer puts in a stream into a file saved
 * in one piece. The scanner and grey builders check their record first. An image is then sized
 * exactly, filled with zeros, and given its header, tag table and tag data by the put helpers here
 * and in IccEncoding. Output starts only when the image is complete, so a refused record leaves
 * the destination untouched. The positions are literals that depend on one another: a tag that
 * grows must move those behind it.
 */
#include "ICC_Templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>


#include "ColorScience/IccSignature.h"
#include "IccEncoding.h"
#include "platform/ColorSyncFolders.h"
#include "platform/FileBeside.h"
#include "platform/PrivateTempFolder.h"

namespace {

constexpr uint32_t kScannerDescRoom = 169;
constexpr uint32_t kGrayDescRoom = 65;
constexpr uint32_t kNullDescRoom = 65;
// Entries of one input or output table, 8192 bytes each; 4096 is also the most a lut16 table may
// have.
constexpr int kTemplateTableEntries = 4096;

bool writableFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

std::string withSlash(const QString& folder)
{
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f.toLocal8Bit().toStdString();
}

// The description within its 256 bytes, cut to the room of a template.
size_t descriptionLength(const PROF_STRUCTURE& p, size_t room)
{
    // strnlen keeps the count inside the array even when the description fills all 256 bytes and
    // has no terminator.
    return utf8CutLength(p.description, std::min<size_t>(room, strnlen(p.description, sizeof p.description)));
}

// The tag count sits at 128 and the 12-byte entries follow from 132, so index 2 lands at 156. The
// index is not checked: the scanner profile's 14 possible entries end at 300, before its first tag
// data at 384.
void putTag(uint8_t* table, int index, const char* sig, uint32_t offset, uint32_t size)
{
    uint8_t* e = table + 132 + 12 * index;
    std::memcpy(e, sig, 4);
    putU32(e + 4, offset);
    putU32(e + 8, size);
}

void putSig(uint8_t* p, uint32_t sig)
{
    putU32(p, sig);
}

// The header fields every template shares: size, 'appl', version 2.0, date, 'acsp', 'APPL',
// D50 and the creator.
void putTemplateHeader(uint8_t* p, uint32_t size, uint32_t cls, uint32_t space, uint32_t pcs)
{
    // Header fields not set here, such as the flags and the rendering intent at 64, keep the zeros
    // the image was created with, so the image must be zero-filled beforehand.
    putU32(p, size);
    std::memcpy(p + 4, "appl", 4);
    putU32(p + 8, 0x02000000u);
    putSig(p + 12, cls);
    putSig(p + 16, space);
    putSig(p + 20, pcs);
    putDate(p + 24);
    std::memcpy(p + 36, "acsp", 4);
    std::memcpy(p + 40, "APPL", 4);
    putHeaderD50(p + 68);
    std::memcpy(p + 80, "qmrk", 4);
}

// What the template fixes for a device space: the input channels, the grid points per channel, the
// bytes of the A2B0 tag, and the image size up to the first text tag, which is 2392 + a2b0Size.
struct ScannerShape
{
    int inputs, points;
    uint32_t a2b0Size, fixedSize;
};

// Decides whether a record fits the template. ICC_Fill_Scanner_CLUT copies tables and curves
// without further checks, so every size and pointer it relies on has to be tested here.
bool scannerShape(const PROF_STRUCTURE& p, ScannerShape* shape)
{
    // a2b0Size is the 52-byte header, the grid and 8192 bytes per table. CMYK: 52 + 17^4 * 6 + 7 *
    // 8192 = 558522; three channels: 52 + 33^3 * 6 + 6 * 8192 = 264826. Changing the points or
    // entries means recomputing both sizes.
    if (p.device_space == iccSignature("CMYK")) *shape = {4, 17, 558522, 560914};
    else if (p.device_space == iccSignature("RGB ") || p.device_space == iccSignature("Lab "))
        *shape = {3, 33, 264826, 267218};
    else return false;
    const CLUT& t = p.luts[0];
    // Six bytes per grid node: three outputs of 16 bits. For CMYK the loop gives 6 * 17^4 =
    // 501126.
    uint64_t gridBytes = 6;
    for (int i = 0; i < shape->inputs; ++i) gridBytes *= uint64_t(shape->points);
    if (t.type != iccSignature("mft2") || t.inputs != shape->inputs || t.outputs != 3 ||
        t.grid_points != shape->points || t.in_table_bytes != 2 * kTemplateTableEntries ||
        t.out_table_bytes != 2 * kTemplateTableEntries || t.grid_bytes != gridBytes || !t.grid || !t.in_tables ||
        !t.out_tables)
        return false;
    for (int i = 0; i < t.inputs; ++i)
        if (!t.in_tables[i]) return false;
    for (int i = 0; i < t.outputs; ++i)
        if (!t.out_tables[i]) return false;
    // One gamma entry per curve, or 256 entries each.
    for (int c = 0; c < 3; ++c)
        if (!p.trc[c] || (p.trc_entries[0] == 1 ? p.trc_entries[c] < 1 : p.trc_entries[c] < 256)) return false;
    return true;
}

// 'curv' of 256 entries: the curve's 8-bit values x 257, so that 255 is 65535 (x 256 would put
// white at L* 99.61). Size 524.
void putCurve256(uint8_t* p, const uint16_t* values)
{
    // Bytes 4 to 7 are reserved and stay at the image's zeros. Values above 255 are held at 255,
    // so 300 also becomes 65535 instead of wrapping.
    std::memcpy(p, "curv", 4);
    putU32(p + 8, 256);
    for (int k = 0; k < 256; ++k) putU16(p + 12 + 2 * k, uint16_t(std::min<uint32_t>(values[k], 255u) * 257u));
}

// Reads 16-bit values in the machine's byte order and writes them big-endian, leaving the source
// unchanged.
void putTable16(uint8_t* p, const void* table, size_t entries)
{
    const auto* v = static_cast<const uint16_t*>(table);
    for (size_t k = 0; k < entries; ++k) putU16(p + 2 * k, v[k]);
}

// A lut16 header: 'mft2', inputs, outputs, grid points, the identity matrix, table entries.
void putLut16Header(uint8_t* p, int inputs, int points, int inEntries, int outEntries)
{
    putLutHeader(p, iccSignature("mft2"), inputs, 3, points);
    putU16(p + 48, uint16_t(inEntries));
    putU16(p + 50, uint16_t(outEntries));
}

// fwrite may only fill the stream's buffer, so the flush is needed for a full disk to show up in
// the result. The file stays open.
bool writeAll(std::FILE* f, const std::vector<uint8_t>& image)
{
    return std::fwrite(image.data(), 1, image.size(), f) == image.size() && std::fflush(f) == 0;
}

} // namespace

std::string getProfilePath(int kind)
{
    // Indexed by kind - 1, so the order of this list is the numbering of the kinds; adding one
    // also means widening the range test below.
    static const vx_platform::QmrkProfileFolder kKinds[] = {
        vx_platform::QmrkProfileFolder::Monitor, vx_platform::QmrkProfileFolder::MonitorEmulation,
        vx_platform::QmrkProfileFolder::Camera, vx_platform::QmrkProfileFolder::Scanner,
        vx_platform::QmrkProfileFolder::Printer, vx_platform::QmrkProfileFolder::ColorSpace,
    };
    const QString icc = vx_platform::colorSyncFolder(vx_platform::ColorSyncDomain::User);
    if (!icc.isEmpty() && kind >= 1 && kind <= 6) {
        const QString sub = icc + QLatin1Char('/') + vx_platform::qmrkProfileSubFolder(kKinds[kind - 1]);
        if (writableFolder(sub)) return withSlash(sub);
    }
    // Reached for a kind outside 1 to 6 too, not only when the sub-folder is absent or read-only.
    if (!icc.isEmpty() && writableFolder(icc)) return withSlash(icc);
    return withSlash(vx_platform::privateTempFolder());
}

// A null name gives an empty path, which Create_ICC_File reports as kIccWriteErr. A name
// containing a slash is taken as a path of its own, even with useFolder.
std::string profileFilePath(const char* name, bool useFolder, int kind)
{
    if (!name) return {};
    if (!useFolder || std::strchr(name, '/')) return name;
    return getProfilePath(kind) + name;
}

short Create_ICC_File(std::FILE** out, const char* name, uint32_t, bool useFolder, int kind)
{
    *out = nullptr;
    const std::string path = profileFilePath(name, useFolder, kind);
    if (path.empty()) return kIccWriteErr;
    *out = std::fopen(path.c_str(), "wb");
    return *out ? 0 : kIccWriteErr;
}

short WriteFileReplacing(const char* path, const std::function<short(std::FILE*)>& write, short openErr)
{
    if (!path || !*path) return openErr;
    // The writers write to a stream; it collects the profile in memory, so that the file is
    // written in one piece whose every write is checked (a stream's buffered writes fail unseen).
    char* data = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    if (!f) return openErr;
    // The guard captures data by reference because the stream sets the pointer only when flushed
    // or closed. It runs at return, after the save, which matters because the QByteArray below
    // refers to this memory without copying it.
    const auto release = qScopeGuard([&data] { std::free(data); });
    // write must leave the stream open, since it is closed here; the identity profile writers
    // close their own stream and so cannot serve as write directly.
    short status = write(f);
    // Closing brings data and size up to date, so it has to come before they are read. It also
    // runs after a failed write, whose own status is then kept.
    if (std::fclose(f) != 0 && status == 0) status = openErr;
    if (status != 0) return status;
    const QByteArray bytes = QByteArray::fromRawData(data, int(size));
    return ProfileSaveStatus(vx_platform::saveFileBeside(QFile::decodeName(path), bytes), openErr);
}

short ProfileSaveStatus(int failure, short err)
{
    return vx_platform::isSaved(failure) ? 0 : err;
}

int newUTF16FromMultiByte(uint16_t** out, const char* text)
{
    if (!out) return 0;
    *out = nullptr;
    if (!text || !*text) return 0;
    const QString s = QString::fromUtf8(text);
    // Counts UTF-16 units, not characters: a character beyond U+FFFF takes two. The array gets no
    // terminator, so callers need the returned count.
    const int n = s.size();
    *out = new uint16_t[size_t(n)];
    std::copy(s.utf16(), s.utf16() + n, *out);
    return n;
}

unsigned long ICC_GetSize_dynamicalText(const char* text)
{
    return textTagSize(text);
}

unsigned long ICC_GetSize_dynamicalPart(PROF_STRUCTURE* profile, const char* copyright, const char* imageInfo,
                                        const char* jobText)
{
    unsigned long size = textTagSize(copyright);
    for (const char* t : {imageInfo, jobText, const_cast<const char*>(profile->target_text)})
        if (t) size += textTagSize(t);
    return size;
}

unsigned long ICC_GetSize_Scanner_CLUT(PROF_STRUCTURE* profile, const char* copyright, const char* imageInfo,
                                       const char* jobText)
{
    const CLUT& t = profile->luts[0];
    // 2444 is the table position 2392 plus the 52-byte lut16 header. The sizes come from the
    // record unchecked, negative ones counting as 0; for a record the template accepts, the sum
    // equals the image size. RGB: 2444 + 24576 + 215622 + 24576 = 267218, plus texts and chad.
    return 2444ul + unsigned(std::max<int>(t.inputs, 0)) * unsigned(std::max<int>(t.in_table_bytes, 0)) +
           t.grid_bytes + unsigned(std::max<int>(t.outputs, 0)) * unsigned(std::max<int>(t.out_table_bytes, 0)) +
           ICC_GetSize_dynamicalPart(profile, copyright, imageInfo, jobText) + (profile->has_chad ? kChadTagSize : 0);
}

short ICC_Fill_Scanner_CLUT(std::vector<uint8_t>* image, PROF_STRUCTURE* profile, const char* copyright,
                            const char* imageInfo, const char* jobText)
{
    const PROF_STRUCTURE& p = *profile;
    ScannerShape shape;
    if (!scannerShape(p, &shape)) return kIccTemplateErr;
    const char* copyrightText = copyright ? copyright : "";
    const unsigned long texts = ICC_GetSize_dynamicalPart(profile, copyrightText, imageInfo, jobText);
    // The zeros matter: gaps between tags, reserved fields and the unused part of gamma curve
    // slots are not written later.
    image->assign(shape.fixedSize + texts + (p.has_chad ? kChadTagSize : 0), 0);
    uint8_t* b = image->data();

    putTemplateHeader(b, uint32_t(image->size()), p.profile_class, p.device_space, p.pcs);
    putU32(b + 56, p.device_attributes[0]);
    putU32(b + 60, p.device_attributes[1]);

    const size_t descLength = descriptionLength(p, kScannerDescRoom);
    // The first curve's count decides for all three. With counts 1, 256, 256 each curve is written
    // as a gamma from its first entry; scannerShape has made sure that enough entries exist either
    // way.
    const bool gamma = p.trc_entries[0] == 1;
    const uint32_t trcSize = gamma ? 14 : 524;
    int tags = 0;
    putTag(b, tags++, "desc", 2124, descTagSize(descLength));
    putTag(b, tags++, "rXYZ", 384, 20);
    putTag(b, tags++, "gXYZ", 404, 20);
    putTag(b, tags++, "bXYZ", 424, 20);
    // The curve slots are 524 bytes apart even when a gamma curve uses only 14 of them, so the
    // later positions do not depend on the curve form.
    putTag(b, tags++, "rTRC", 444, trcSize);
    putTag(b, tags++, "gTRC", 968, trcSize);
    putTag(b, tags++, "bTRC", 1492, trcSize);
    putTag(b, tags++, "wtpt", 2016, 20);
    // From here offset runs through the variable tags behind the tables. Each step adds the size
    // counted into the image above, so after the last tag it equals image->size().
    uint32_t offset = shape.fixedSize;
    putTag(b, tags++, "cprt", offset, textTagSize(copyrightText));
    putTextTag(b + offset, copyrightText);
    offset += textTagSize(copyrightText);
    putTag(b, tags++, "A2B0", 2392, shape.a2b0Size);
    const char* privateTags[3][2] = {{"Exif", imageInfo}, {"wofl", jobText}, {"targ", p.target_text}};
    for (const auto& t : privateTags) {
        // A missing text gets no table entry, while an empty one gets an empty text tag.
        if (!t[1]) continue;
        putTag(b, tags++, t[0], offset, textTagSize(t[1]));
        putTextTag(b + offset, t[1]);
        offset += textTagSize(t[1]);
    }
    // The colours of a light other than D50, as the eye adapted to D50 sees them: the map named.
    if (p.has_chad) {
        putTag(b, tags++, "chad", offset, kChadTagSize);
        putChadTag(b + offset, p.chad);
        offset += kChadTagSize;
    }
    // Written after the optional tags because only now is the count known: 10 without any of them,
    // up to 14 with three texts and chad.
    putU32(b + 128, uint32_t(tags));

    for (int c = 0; c < 3; ++c) {
        putXYZTag(b + 384 + 20 * c, p.colorant[c]);
        uint8_t* curve = b + 444 + 524 * c;
        if (gamma) putGammaCurve(curve, p.trc[c][0]);
        else putCurve256(curve, p.trc[c]);
    }
    putXYZTag(b + 2016, p.media_white);
    putDescTag(b + 2124, p.description, descLength);

    const CLUT& t = p.luts[0];
    putLut16Header(b + 2392, shape.inputs, shape.points, kTemplateTableEntries, kTemplateTableEntries);
    uint8_t* q = b + 2444;
    // lut16 order: all input tables, then the grid, then all output tables. q advances by the
    // record's byte sizes, which scannerShape has matched to the template.
    for (int i = 0; i < t.inputs; ++i, q += t.in_table_bytes) putTable16(q, t.in_tables[i], kTemplateTableEntries);
    putTable16(q, t.grid, t.grid_bytes / 2);
    q += t.grid_bytes;
    for (int i = 0; i < t.outputs; ++i, q += t.out_table_bytes) putTable16(q, t.out_tables[i], kTemplateTableEntries);
    return 0;
}

short ICC_Write_Scanner_CLUT_toFile(std::FILE* file, PROF_STRUCTURE* profile, const char* copyright,
                                    const char* imageInfo, const char* jobText)
{
    std::vector<uint8_t> image;
    const short status = ICC_Fill_Scanner_CLUT(&image, profile, copyright, imageInfo, jobText);
    if (status) return status;
    return file && writeAll(file, image) ? 0 : kIccWriteErr;
}

short ICC_Write_Scanner_CLUT_toBuf(uint8_t* buffer, unsigned long capacity, PROF_STRUCTURE* profile,
                                   const char* copyright, const char* imageInfo, const char* jobText)
{
    std::vector<uint8_t> image;
    const short status = ICC_Fill_Scanner_CLUT(&image, profile, copyright, imageInfo, jobText);
    if (status) return status;
    // capacity is compared with the finished image, so ICC_GetSize_Scanner_CLUT with the same
    // arguments gives a sufficient buffer size.
    if (!buffer || image.size() > capacity) return kIccTemplateErr;
    std::memcpy(buffer, image.data(), image.size());
    return 0;
}

unsigned long ICC_G_GetSize_dynamicalText(const char* text)
{
    return textTagSize(text);
}

unsigned long ICC_G_GetSize_dynamicalPart(PROF_STRUCTURE*, const char* text)
{
    return textTagSize(text);
}

short ICC_Write_Gray(std::FILE* file, PROF_STRUCTURE* profile, const char* copyright)
{
    const PROF_STRUCTURE& p = *profile;
    // Only the first curve is used, and its entries are read as 8-bit values; a single gamma entry
    // is refused here, unlike in the scanner profile.
    if (!p.trc[0] || p.trc_entries[0] < 256) return kIccTemplateErr;
    const char* copyrightText = copyright ? copyright : "";
    const uint32_t cprtSize = textTagSize(copyrightText);
    std::vector<uint8_t> image(1064 + cprtSize + (p.has_chad ? kChadTagSize : 0), 0);
    uint8_t* b = image.data();
    putTemplateHeader(b, uint32_t(image.size()), p.profile_class, p.device_space, p.pcs);
    const size_t descLength = descriptionLength(p, kGrayDescRoom);
    putU32(b + 128, p.has_chad ? 5 : 4);
    putTag(b, 0, "desc", 908, descTagSize(descLength));
    putTag(b, 1, "kTRC", 384, 524);
    putTag(b, 2, "wtpt", 364, 20);
    putTag(b, 3, "cprt", 1064, cprtSize);
    if (p.has_chad) {
        putTag(b, 4, "chad", 1064 + cprtSize, kChadTagSize);
        putChadTag(b + 1064 + cprtSize, p.chad);
    }
    putXYZTag(b + 364, p.media_white);
    putCurve256(b + 384, p.trc[0]);
    putDescTag(b + 908, p.description, descLength);
    putTextTag(b + 1064, copyrightText);
    return file && writeAll(file, image) ? 0 : kIccWriteErr;
}

namespace {

// The identity abstract profiles share their small tags: wtpt at 192, desc at 212 (room for 65
// bytes), cprt at 368 (room for 383), the tables from 760.
constexpr uint32_t kNullCprtRoom = 760 - 368 - 9;

// Takes over file: it is closed on return whatever the result. The same table is stored as A2B0
// and B2A0, since an identity is its own inverse.
short writeNullProfile(std::FILE* file, const char* description, XYZCol white, const char* copyright, bool lab)
{
    struct Closer
    {
        std::FILE* f;
        ~Closer()
        {
            // The result of fclose is not needed for the status, because writeAll has already
            // flushed the stream.
            if (f) std::fclose(f);
        }
    } closer{file};
    const int entries = lab ? kTemplateTableEntries : 2;
    // Header, six tables of 2-byte entries, and a grid of 2^3 nodes with 6 bytes each. Lab: 52 +
    // 49152 + 48 = 49252; XYZ: 52 + 24 + 48 = 124.
    const uint32_t tableSize = 52 + 6 * 2 * uint32_t(entries) + 8 * 6;
    std::vector<uint8_t> image;
    try {
        image.assign(760 + 2 * tableSize, 0);
    } catch (const std::bad_alloc&) {
        return -108;
    }
    uint8_t* b = image.data();
    const uint32_t space = lab ? iccSignature("Lab ") : iccSignature("XYZ ");
    putTemplateHeader(b, uint32_t(image.size()), iccSignature("spac"), space, space);

    const char* desc = description ? description : "";
    const size_t descLength = utf8CutLength(desc, kNullDescRoom);
    const char* cprt = copyright ? copyright : "";
    const std::string cprtText(cprt, utf8CutLength(cprt, kNullCprtRoom));
    putU32(b + 128, 5);
    putTag(b, 0, "desc", 212, descTagSize(descLength));
    putTag(b, 1, "A2B0", 760, tableSize);
    putTag(b, 2, "B2A0", 760 + tableSize, tableSize);
    putTag(b, 3, "wtpt", 192, 20);
    putTag(b, 4, "cprt", 368, textTagSize(cprtText.c_str()));
    const float w[3] = {white.X / 100.0f, white.Y / 100.0f, white.Z / 100.0f};
    putXYZTag(b + 192, w);
    putDescTag(b + 212, desc, descLength);
    putTextTag(b + 368, cprtText.c_str());

    for (uint32_t at : {760u, 760u + tableSize}) {
        uint8_t* t = b + at;
        putLut16Header(t, 3, 2, entries, entries);
        uint8_t* q = t + 52;
        auto ramp = [&](uint8_t* r) {
            // Lab: 0 .. 65535 over the entries, so that the profile is an identity (a ramp of 16 k
            // ends at 65520 and scales every colour by 0.9995 twice).
            for (int k = 0; k < entries; ++k)
                putU16(r + 2 * k, lab ? uint16_t((k * 65535 + (entries - 1) / 2) / (entries - 1)) : uint16_t(k ? 65535 : 0));
        };
        for (int i = 0; i < 3; ++i, q += 2 * entries) ramp(q);
        // The first input varies slowest, as lut16 requires, and every node outputs its own
        // coordinates: corner 1 is 0, 0, 65535 and corner 4 is 65535, 0, 0. Interpolating between
        // these corners returns the input.
        for (int corner = 0; corner < 8; ++corner, q += 6) {
            putU16(q, (corner & 4) ? 65535 : 0);
            putU16(q + 2, (corner & 2) ? 65535 : 0);
            putU16(q + 4, (corner & 1) ? 65535 : 0);
        }
        for (int i = 0; i < 3; ++i, q += 2 * entries) ramp(q);
    }
    return file && writeAll(file, image) ? 0 : kIccWriteErr;
}

} // namespace

short ICC_Write_NullProfile(std::FILE* file, const char* description, XYZCol white, const char* copyright)
{
    return writeNullProfile(file, description, white, copyright, true);
}

short ICC_Write_NullXYZProfile(std::FILE* file, const char* description, XYZCol white, const char* copyright)
{
    return writeNullProfile(file, description, white, copyright, false);
}
