// Readers of what chart images carry beside their pixels: the ICC profile embedded in a JPEG's
// APP2 chunks, make and model, and the EXIF exposure facts of JPEG and TIFF files.
//
// Every count, offset and length comes from the file: each is checked against the buffer or file
// size with 64-bit sums before anything is read, and an entry or value that lies outside is
// passed over.

#include "Image.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kTagMake = 271;
constexpr uint16_t kTagModel = 272;
constexpr uint16_t kTagExifIfd = 34665;
constexpr uint16_t kTagExposureTime = 33434;
constexpr uint16_t kTagFNumber = 33437;
constexpr uint16_t kTagIsoSpeed = 34855;
constexpr uint16_t kTagShutterSpeed = 37377;
constexpr uint16_t kTagAperture = 37378;
constexpr uint16_t kTagFocalLength = 37386;
constexpr uint16_t kTypeAscii = 2;
// A directory entry is 2 bytes of tag, 2 of type, 4 of count and 4 of value or offset. The 64-bit
// type also makes products such as i * kEntryBytes 64-bit sums, which the bounds checks below rely
// on.
constexpr uint64_t kEntryBytes = 12;

uint16_t read16(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

// The bytes are widened to uint32_t before the shift; as plain int, a top byte of 0x80 or more
// shifted by 24 would overflow.
uint32_t read32(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The EXIF field a rational tag fills, or null for another tag.
ExifInfo::Rational* rationalField(ExifInfo* exif, uint16_t tag)
{
    switch (tag) {
    case kTagExposureTime:
        return &exif->exposureTime;
    case kTagFNumber:
        return &exif->fNumber;
    case kTagShutterSpeed:
        return &exif->shutterSpeed;
    case kTagAperture:
        return &exif->aperture;
    case kTagFocalLength:
        return &exif->focalLength;
    default:
        return nullptr;
    }
}

// One directory entry as both EXIF readers use it.
struct Entry
{
    // value and valueField are two views of the same last four bytes of an entry: value decodes
    // them as one 32-bit number, usually an offset, while valueField keeps them in file order for
    // data stored in place. valueField points into the caller's buffer, so an Entry is good for as
    // long as that buffer lives.
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
    const unsigned char* valueField;
};

Entry entryAt(const unsigned char* p, bool bigEndian)
{
    return Entry{read16(p, bigEndian), read16(p + 2, bigEndian), read32(p + 4, bigEndian),
                 read32(p + 8, bigEndian), p + 8};
}

// Stores an EXIF directory entry of count 1 whose rational value has been read into pair, or
// the ISO speed held in the entry itself.
template <typename ReadPair>
void storeExifEntry(ExifInfo* exif, const Entry& e, bool bigEndian, ReadPair readPair)
{
    // A count other than 1 would mean several values, and the fields of ExifInfo filled here hold
    // one each.
    if (e.count != 1)
        return;
    if (e.tag == kTagIsoSpeed) {
        // A 16-bit value occupies the first two bytes of the value field in either byte order. ISO
        // 400 in a big-endian file is 01 90 00 00: read16 gives 400, whereas e.value would be
        // 0x01900000.
        exif->isoSpeed = read16(e.valueField, bigEndian);
        return;
    }
    // readPair is where the buffer and file readers differ: it gets the offset of the 8-byte pair
    // and does its own range check. When the pair cannot be read, the field keeps what it held.
    if (ExifInfo::Rational* field = rationalField(exif, e.tag))
        readPair(e.value, field);
}

void getRationals(const unsigned char* buffer, bool bigEndian, unsigned int count,
                  ExifInfo::Rational* result)
{
    for (unsigned int i = 0; i < count; ++i, buffer += 8) {
        // The cast keeps the sign of signed rationals: FF FF FF FE becomes -2. A denominator of
        // zero is stored as found, so a user of the pair has to test it before dividing.
        result[i].numerator = int32_t(read32(buffer, bigEndian));
        result[i].denominator = int32_t(read32(buffer + 4, bigEndian));
    }
}

bool getRationalsFromFile(QFile* file, qint64 offset, bool bigEndian, unsigned int count,
                          ExifInfo::Rational* result)
{
    if (!file || !result || offset < 0 || !file->seek(offset))
        return false;
    for (unsigned int i = 0; i < count; ++i) {
        unsigned char pair[8];
        // Each pair is read whole before it is stored, so a short read leaves result[i] untouched,
        // though pairs before it have already been written. The file position is moved in either
        // case.
        if (file->read(reinterpret_cast<char*>(pair), 8) != 8)
            return false;
        getRationals(pair, bigEndian, 1, &result[i]);
    }
    return true;
}

} // namespace

bool Image::getStringFromTiffBuf(const unsigned char* text, unsigned int length, QString* result)
{
    if (!text || !result)
        return false;
    // The text may lack its NUL, so the search is bounded by length: "Canon" plus NUL with length
    // 6 gives n = 5, and five letters with length 5 and no NUL give 5 as well. Length 0 yields an
    // empty string and still returns true.
    const void* end = std::memchr(text, 0, length);
    const size_t n = end ? size_t(static_cast<const unsigned char*>(end) - text) : length;
    *result = QString::fromLatin1(reinterpret_cast<const char*>(text), int(n));
    return true;
}

bool Image::getRationalFromTiffBuf(const unsigned char* buffer, bool bigEndian, unsigned int count,
                                   ExifInfo::Rational* result)
{
    if (!buffer || !result)
        return false;
    getRationals(buffer, bigEndian, count, result);
    return true;
}

bool Image::getSRationalFromTiffBuf(const unsigned char* buffer, bool bigEndian, unsigned int count,
                                    ExifInfo::Rational* result)
{
    // Signed and unsigned pairs share one reader, since getRationals stores both as int32_t.
    return getRationalFromTiffBuf(buffer, bigEndian, count, result);
}

bool Image::getRationalFromTiffFile(QFile* file, qint64 offset, bool bigEndian, unsigned int count,
                                    ExifInfo::Rational* result)
{
    return getRationalsFromFile(file, offset, bigEndian, count, result);
}

bool Image::getSRationalFromTiffFile(QFile* file, qint64 offset, bool bigEndian, unsigned int count,
                                     ExifInfo::Rational* result)
{
    return getRationalsFromFile(file, offset, bigEndian, count, result);
}

// offset and the value offsets inside the entries all count from the start of buffer, where the
// TIFF header stands, not from the directory. Returns false only when the entry count itself
// cannot be read; a directory cut short still returns true with the entries that fit.
bool Image::loadExifFromIfdBuffer(ExifInfo* exif, const unsigned char* buffer, unsigned long offset,
                                  unsigned long length, bool bigEndian)
{
    if (!exif || !buffer || uint64_t(offset) + 2 > length)
        return false;
    const unsigned n = read16(buffer + offset, bigEndian);
    for (unsigned i = 0; i < n; ++i) {
        const uint64_t at = uint64_t(offset) + 2 + i * kEntryBytes;
        // With offset 8, the third entry (i = 2) starts at 8 + 2 + 24 = 34 and needs length to be
        // at least 46. Later entries lie further on, so the first that does not fit ends the loop.
        if (at + kEntryBytes > length)
            break;
        storeExifEntry(exif, entryAt(buffer + at, bigEndian), bigEndian,
                       [&](uint32_t valueOffset, ExifInfo::Rational* field) {
                           // The pair takes 8 bytes, and the sum is made in 64 bits because an
                           // offset near 4 GB would wrap in 32 and pass the test.
                           if (uint64_t(valueOffset) + 8 <= length)
                               getRationals(buffer + valueOffset, bigEndian, 1, field);
                       });
    }
    return true;
}

bool Image::loadExifFromTiffBuffer(ExifInfo* exif, const unsigned char* buffer, unsigned long length,
                                   QString* make, QString* model)
{
    if (!exif || !buffer || length < 8)
        return false;
    bool bigEndian;
    if (buffer[0] == 'I' && buffer[1] == 'I')
        bigEndian = false;
    else if (buffer[0] == 'M' && buffer[1] == 'M')
        bigEndian = true;
    else
        return false;
    // 42 is the fixed number that follows the byte order mark in a TIFF header; reading it in the
    // chosen order also confirms that order.
    if (read16(buffer + 2, bigEndian) != 42)
        return false;
    const uint64_t first = read32(buffer + 4, bigEndian);
    // The header was valid, so this counts as success with nothing filled in.
    if (first + 2 > length)
        return true;
    const unsigned n = read16(buffer + first, bigEndian);
    for (unsigned i = 0; i < n; ++i) {
        const uint64_t at = first + 2 + i * kEntryBytes;
        if (at + kEntryBytes > length)
            break;
        const Entry e = entryAt(buffer + at, bigEndian);
        if (e.tag == kTagExifIfd) {
            // The result is ignored so that a bad EXIF directory does not keep make and model from
            // being read. The call does not follow further directory links, so an offset pointing
            // back at this directory cannot cause a loop.
            loadExifFromIfdBuffer(exif, buffer, e.value, length, bigEndian);
            continue;
        }
        QString* text = e.tag == kTagModel ? model : e.tag == kTagMake ? make : nullptr;
        if (!text || e.count == 0 || e.type != kTypeAscii)
            continue;
        // Up to four bytes lie in the entry itself, longer texts at the offset it holds; of a
        // long one the first kMaxCameraTextBytes bytes are taken.
        if (e.count <= 4)
            getStringFromTiffBuf(e.valueField, e.count, text);
        else if (uint64_t(e.value) + e.count <= length)
            getStringFromTiffBuf(buffer + e.value, std::min<uint32_t>(e.count, kMaxCameraTextBytes), text);
    }
    return true;
}

bool Image::loadExifFromTiffFile(ExifInfo* exif, QFile* file, unsigned long offset, bool bigEndian)
{
    if (!exif || !file || !file->seek(qint64(offset)))
        return false;
    unsigned char countBytes[2];
    if (file->read(reinterpret_cast<char*>(countBytes), 2) != 2)
        return false;
    // The whole directory in one piece, however many entries it has (up to 65535).
    const uint64_t bytes = 2 + read16(countBytes, bigEndian) * kEntryBytes;
    // The first read consumed the count, so the file is set back to offset and the count is read
    // again as part of the directory; this is why the entries below start at 2. The size test
    // comes before the read, and unlike the buffer reader this one rejects a directory that is cut
    // short as a whole.
    if (uint64_t(offset) + bytes > uint64_t(file->size()) || !file->seek(qint64(offset)))
        return false;
    const QByteArray directory = file->read(qint64(bytes));
    if (uint64_t(directory.size()) != bytes)
        return false;
    const auto* d = reinterpret_cast<const unsigned char*>(directory.constData());
    for (uint64_t at = 2; at + kEntryBytes <= bytes; at += kEntryBytes) {
        storeExifEntry(exif, entryAt(d + at, bigEndian), bigEndian,
                       [&](uint32_t valueOffset, ExifInfo::Rational* field) {
                           // Reading a value moves the file position, which does no harm because
                           // the entries come from the copy in memory.
                           getRationalsFromFile(file, valueOffset, bigEndian, 1, field);
                       });
    }
    return true;
}

bool Image::loadICCProfileFromJPEG(const QString& path, unsigned int* profileSize, char** profile,
                                   ExifInfo* exif, QString* make, QString* model)
{
    // One slot per ICC chunk, indexed by sequence number minus 1, so chunks are joined in the
    // right order whatever their order in the file. An empty slot means the chunk is still
    // missing.
    std::vector<QByteArray> chunkTable;
    QFile file(path);
    auto readExactly = [&file](qint64 n, QByteArray* out) {
        *out = file.read(n);
        return out->size() == n;
    };
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && readExactly(2, &bytes) && bytes == "\xFF\xD8") {
        for (;;) {
            QByteArray head;
            if (!readExactly(4, &head))
                break;
            const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
            const unsigned marker = unsigned(h[0]) << 8 | h[1];
            // End of image or start of scan: compressed data follows a scan header, and it is not
            // made of segments that could be stepped over.
            if (marker == 0xFFD9 || marker == 0xFFDA)
                break;
            const unsigned length = unsigned(h[2]) << 8 | h[3];
            if (length < 2)
                break;
            // The length field counts its own two bytes. From here on rest is the number of bytes
            // of this segment not yet read; each read below must lower it, or the seek at the end
            // of the loop would miss the next marker.
            qint64 rest = qint64(length) - 2;
            if (marker == 0xFFE1 && rest >= 6) {
                if (!readExactly(6, &bytes))
                    break;
                rest -= 6;
                // Five of the six bytes are compared; the sixth is padding, and the TIFF structure
                // starts right after it, which makes its offsets count from the start of the next
                // read.
                if (bytes.startsWith(QByteArray("Exif\0", 5))) {
                    if (!readExactly(rest, &bytes))
                        break;
                    rest = 0;
                    loadExifFromTiffBuffer(exif, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                           static_cast<unsigned long>(bytes.size()), make, model);
                }
            } else if (marker == 0xFFE2 && length >= 16) {
                if (!readExactly(12, &bytes))
                    break;
                rest -= 12;
                if (bytes == QByteArray("ICC_PROFILE\0", 12)) {
                    if (!readExactly(2, &bytes))
                        break;
                    rest -= 2;
                    const unsigned sequence = uchar(bytes[0]);
                    const unsigned chunks = uchar(bytes[1]);
                    // The first ICC segment sets the number of slots. A count of 0 leaves the
                    // table empty, and the sequence test below then ends the walk.
                    if (chunkTable.empty())
                        chunkTable.resize(chunks);
                    // A length of exactly 16 carries no profile bytes, and storing it would look
                    // like a missing chunk.
                    if (length == 16 || sequence == 0 || sequence > chunkTable.size())
                        break;
                    size_t slot = sequence - 1;
                    if (!chunkTable[slot].isEmpty()) {
                        // A repeated sequence number takes the first free slot; the search
                        // stays inside the table the first segment sized.
                        const size_t limit = std::min<size_t>(chunks, chunkTable.size());
                        slot = 0;
                        while (slot < limit && !chunkTable[slot].isEmpty())
                            ++slot;
                        if (slot == limit)
                            break;
                    }
                    if (!readExactly(rest, &chunkTable[slot])) {
                        // A short read has left partial data in the slot; clearing it makes the
                        // check after the loop report the profile as incomplete.
                        chunkTable[slot].clear();
                        break;
                    }
                    rest = 0;
                    if (std::all_of(chunkTable.begin(), chunkTable.end(), [](const QByteArray& s) { return !s.isEmpty(); }))
                        break;
                }
            }
            // Skips whatever the branches above left unread. If this leads past the end of the
            // file, the next read of a segment head fails and ends the loop.
            if (rest > 0 && !file.seek(file.pos() + rest))
                break;
        }
    }
    file.close();

    // At most 255 chunks of 65535 - 16 = 65519 bytes give 16707345, so the total fits the unsigned
    // int handed back.
    qint64 total = 0;
    for (const QByteArray& s : chunkTable) {
        if (s.isEmpty())
            return false;
        total += s.size();
    }
    // An empty table covers a file that could not be opened, one that is not a JPEG and one
    // without a profile. The outputs are written only past this point, so on failure the caller's
    // values stay as they were.
    if (chunkTable.empty() || total <= 0 || !profileSize || !profile)
        return false;
    char* joined = new char[size_t(total)];
    char* p = joined;
    for (const QByteArray& s : chunkTable) {
        std::memcpy(p, s.constData(), size_t(s.size()));
        p += s.size();
    }
    *profileSize = unsigned(total);
    *profile = joined;
    return true;
}
