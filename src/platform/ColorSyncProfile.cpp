/*
 * Holds an ICC profile as checked bytes, a tag list read from them and a LittleCMS handle opened
 * on them, and keeps the three in step. Bytes from a buffer, a file or a LittleCMS built-in all
 * enter through adopt(), which validates them before it replaces any state. Lookups then read the
 * tag list and the bytes without going to LittleCMS. Edits build a complete new byte array and
 * pass it back through adopt(), so a failed edit leaves the profile as it was. They change memory
 * only; update() has to follow for a path-based profile's file to change.
 */
#include "ColorSyncProfile.h"
#include "FileBeside.h"

#include <QCryptographicHash>
#include <QFile>

#include <lcms2.h>

#include <cstring>

namespace vx_platform {

namespace {

constexpr int kHeaderSize = 128;
constexpr int kTagTableStart = 132;  // header + tag count
constexpr int kTagEntrySize = 12;
constexpr quint32 kMagic = iccSignature("acsp");

} // namespace

quint32 iccReadU32(const char* p)
{
    // The cast to unsigned matters where char is signed: a byte of 0x80 or more would otherwise
    // sign-extend into the higher bytes. The bytes 61 63 73 70 read as 0x61637370, the 'acsp'
    // magic.
    const auto* u = reinterpret_cast<const quint8*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

quint16 iccReadU16(const char* p)
{
    const auto* u = reinterpret_cast<const quint8*>(p);
    return quint16((u[0] << 8) | u[1]);
}

void iccWriteU32(char* p, quint32 v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

QByteArray iccComputeProfileId(const QByteArray& profile)
{
    if (profile.size() < kHeaderSize)
        return QByteArray();
    // The fields are cleared in a copy, so the caller's profile keeps its flags, intent and ID.
    QByteArray copy = profile;
    std::memset(copy.data() + 44, 0, 4);   // profile flags
    std::memset(copy.data() + 64, 0, 4);   // rendering intent
    std::memset(copy.data() + 84, 0, 16);  // profile ID
    return QCryptographicHash::hash(copy, QCryptographicHash::Md5);
}

bool iccStampProfileId(QByteArray& profile)
{
    const QByteArray id = iccComputeProfileId(profile);
    // The ID comes back empty for a profile shorter than its header, which is then left unchanged.
    // Otherwise 16 bytes replace 16, so no tag offset moves.
    if (id.size() != 16)
        return false;
    profile.replace(84, 16, id);
    return true;
}

int ColorSyncProfile::validate(const QByteArray& bytes, quint32* profileSize)
{
    // 132 bytes rather than 128, because the tag count at 128..131 is read below.
    if (bytes.size() < kTagTableStart)
        return csInvalidProfile;
    const char* d = bytes.constData();
    if (iccReadU32(d + 36) != kMagic)
        return csInvalidProfile;
    const quint32 size = iccReadU32(d);
    // A declared size beyond the data is a truncated profile; a smaller one leaves trailing bytes
    // (padding of an embedded profile) that are not part of it.
    if (size < quint32(kTagTableStart) || qint64(size) > qint64(bytes.size())
        || qint64(size) > kMaxProfileBytes)
        return csInvalidProfile;
    // Counted in 64 bits, since a 32-bit count times 12 can exceed 32 bits and wrap to a small
    // table end. Three tags give 132 + 3 * 12 = 168, the lowest offset a tag's data may have.
    const quint64 count = iccReadU32(d + 128);
    const quint64 tableEnd = quint64(kTagTableStart) + count * kTagEntrySize;
    if (tableEnd > size)
        return csInvalidProfile;
    for (quint64 i = 0; i < count; ++i) {
        const char* e = d + kTagTableStart + i * kTagEntrySize;
        const quint64 offset = iccReadU32(e + 4);
        const quint64 length = iccReadU32(e + 8);
        // The sum of two 32-bit values cannot wrap in 64 bits. Ranges are not compared with each
        // other, so tags may share the same data.
        if (offset < tableEnd || offset + length > size)
            return csInvalidProfile;
    }
    if (profileSize)
        *profileSize = size;
    return csNoErr;
}

bool ColorSyncProfile::parseHeader(const QByteArray& bytes, ColorSyncHeader* h)
{
    if (!h || bytes.size() < kHeaderSize)
        return false;
    const char* d = bytes.constData();
    h->size = iccReadU32(d);
    h->cmmType = iccReadU32(d + 4);
    h->version = iccReadU32(d + 8);
    h->profileClass = iccReadU32(d + 12);
    h->dataColorSpace = iccReadU32(d + 16);
    h->pcs = iccReadU32(d + 20);
    for (int i = 0; i < 6; ++i)
        h->dateTime[i] = iccReadU16(d + 24 + 2 * i);
    h->magic = iccReadU32(d + 36);
    h->platform = iccReadU32(d + 40);
    h->flags = iccReadU32(d + 44);
    h->manufacturer = iccReadU32(d + 48);
    h->model = iccReadU32(d + 52);
    h->attributes = (quint64(iccReadU32(d + 56)) << 32) | iccReadU32(d + 60);
    h->renderingIntent = iccReadU32(d + 64);
    // Signed 16.16 values kept raw: 0x0000F6D6 is 63190, and 63190 / 65536 is about 0.9642.
    for (int i = 0; i < 3; ++i)
        h->illuminant[i] = qint32(iccReadU32(d + 68 + 4 * i));
    h->creator = iccReadU32(d + 80);
    std::memcpy(h->profileID, d + 84, 16);
    return true;
}

ColorSyncProfile::~ColorSyncProfile()
{
    if (m_handle)
        cmsCloseProfile(m_handle);
}

int ColorSyncProfile::adopt(const QByteArray& bytes)
{
    quint32 size = 0;
    if (const int rc = validate(bytes, &size); rc != csNoErr)
        return rc;
    // Cut to the declared size, so m_bytes.size() equals the size field and trailing bytes never
    // reach LittleCMS or a saved file.
    QByteArray own = bytes.left(int(size));
    cmsHPROFILE h = cmsOpenProfileFromMem(own.constData(), size);
    if (!h)
        return csEngineError;
    const char* d = own.constData();
    const quint32 count = iccReadU32(d + 128);
    QVector<TagEntry> tags;
    tags.reserve(int(count));
    // validate() has shown that the whole table lies inside the bytes, so the entries are read
    // without further checks.
    for (quint32 i = 0; i < count; ++i) {
        const char* e = d + kTagTableStart + quint64(i) * kTagEntrySize;
        tags.append({iccReadU32(e), iccReadU32(e + 4), iccReadU32(e + 8)});
    }
    // The old handle is closed only once nothing can fail with an error code any more. Location
    // type and path are not touched, so an edited path-based profile still belongs to its file.
    if (m_handle)
        cmsCloseProfile(m_handle);
    m_handle = h;
    m_bytes = std::move(own);
    m_tags = std::move(tags);
    return csNoErr;
}

std::unique_ptr<ColorSyncProfile> ColorSyncProfile::openBytes(const QByteArray& bytes, int* status)
{
    std::unique_ptr<ColorSyncProfile> p(new ColorSyncProfile);
    const int rc = p->adopt(bytes);
    if (status)
        *status = rc;
    if (rc != csNoErr)
        return nullptr;
    p->m_locationType = ProfileLocationType::Buffer;
    return p;
}

std::unique_ptr<ColorSyncProfile> ColorSyncProfile::openPath(const QString& path, int* status)
{
    QFile f(path);
    // Stays the answer when the path is empty or the file does not open.
    int rc = csFileError;
    std::unique_ptr<ColorSyncProfile> p;
    if (!path.isEmpty() && f.open(QIODevice::ReadOnly)) {
        // Checked before readAll(), so an oversized file is not loaded just to be rejected.
        if (f.size() > kMaxProfileBytes) {
            rc = csInvalidProfile;
        } else {
            const QByteArray bytes = f.readAll();
            p.reset(new ColorSyncProfile);
            rc = p->adopt(bytes);
        }
    }
    if (status)
        *status = rc;
    if (rc != csNoErr)
        return nullptr;
    p->m_locationType = ProfileLocationType::Path;
    p->m_path = path;
    return p;
}

std::unique_ptr<ColorSyncProfile> ColorSyncProfile::defaultProfileBySpace(quint32 space, int* status)
{
    cmsHPROFILE h = nullptr;
    if (space == iccSignature("Lab "))
        h = cmsCreateLab2Profile(cmsD50_xyY());
    else if (space == iccSignature("XYZ "))
        h = cmsCreateXYZProfile();
    if (!h) {
        if (status)
            *status = csParamErr;
        return nullptr;
    }
    cmsUInt32Number n = 0;
    QByteArray bytes;
    // The first call, without a buffer, only reports the length needed; the second fills the
    // buffer.
    if (cmsSaveProfileToMem(h, nullptr, &n) && n > 0) {
        bytes.resize(int(n));
        if (!cmsSaveProfileToMem(h, bytes.data(), &n))
            bytes.clear();
    }
    cmsCloseProfile(h);
    if (bytes.isEmpty()) {
        if (status)
            *status = csEngineError;
        return nullptr;
    }
    // The generated profile takes the same route as outside bytes and ends up buffer-based, so
    // update() writes no file for it.
    return openBytes(bytes, status);
}

ColorSyncHeader ColorSyncProfile::header() const
{
    ColorSyncHeader h;
    // The result needs no check: adopted bytes are at least 132 long, more than the header takes.
    parseHeader(m_bytes, &h);
    return h;
}

QVector<quint32> ColorSyncProfile::elementSignatures() const
{
    QVector<quint32> s;
    for (const TagEntry& t : m_tags)
        s.append(t.signature);
    return s;
}

bool ColorSyncProfile::elementExists(quint32 tag) const
{
    for (const TagEntry& t : m_tags)
        if (t.signature == tag)
            return true;
    return false;
}

int ColorSyncProfile::elementSize(quint32 tag, quint32* size) const
{
    // The first match wins here and in element(), should a signature occur twice in the table.
    for (const TagEntry& t : m_tags)
        if (t.signature == tag) {
            if (size)
                *size = t.size;
            return csNoErr;
        }
    return csElementNotFound;
}

int ColorSyncProfile::element(quint32 tag, QByteArray* data) const
{
    if (!data)
        return csParamErr;
    for (const TagEntry& t : m_tags)
        if (t.signature == tag) {
            // Ranges were checked against the bytes when they were adopted.
            *data = m_bytes.mid(int(t.offset), int(t.size));
            return csNoErr;
        }
    return csElementNotFound;
}

int ColorSyncProfile::setElement(quint32 tag, const QByteArray& data)
{
    if (!m_handle)
        return csInvalidProfile;
    // A fresh handle: the live one stays untouched if anything below fails, and no tag of it has
    // been read into a LittleCMS object (LittleCMS 2.14 frees a raw tag written over such a tag as
    // if it were that object).
    cmsHPROFILE h = cmsOpenProfileFromMem(m_bytes.constData(), cmsUInt32Number(m_bytes.size()));
    if (!h)
        return csEngineError;
    bool ok = true;
    // LittleCMS writes a tag that shares another's data as a link to it; a tag linked to the
    // one being replaced gets its own copy of the old bytes so that only this tag changes.
    for (const TagEntry& t : m_tags) {
        if (t.signature == tag || cmsTagLinkedTo(h, cmsTagSignature(t.signature)) != cmsTagSignature(tag))
            continue;
        const QByteArray old = m_bytes.mid(int(t.offset), int(t.size));
        ok = ok && cmsWriteRawTag(h, cmsTagSignature(t.signature), old.constData(), cmsUInt32Number(old.size()));
    }
    ok = ok && cmsWriteRawTag(h, cmsTagSignature(tag), data.constData(), cmsUInt32Number(data.size()));
    QByteArray out;
    cmsUInt32Number n = 0;
    if (ok && cmsSaveProfileToMem(h, nullptr, &n) && n >= cmsUInt32Number(kTagTableStart)) {
        out.resize(int(n));
        if (!cmsSaveProfileToMem(h, out.data(), &n))
            out.clear();
    }
    cmsCloseProfile(h);
    if (out.isEmpty())
        return csEngineError;

    // LittleCMS writes its own creator and CMM; the profile keeps its header, with the new size
    // and, for version 4, the ID of the new bytes.
    std::memcpy(out.data() + 4, m_bytes.constData() + 4, kHeaderSize - 4);
    // A version 2 profile carries an ID only when its writer chose to; keep that choice.
    const quint8 major = quint8(m_bytes.at(8));
    // Has to be read from m_bytes, which still holds the profile from before the edit.
    const bool hadId = m_bytes.mid(84, 16) != QByteArray(16, '\0');
    // The header copied above brought the old ID along. Stamping overwrites it, and the hash
    // counts that field as zero, so the old value has no influence on the new one.
    if (major >= 4 || hadId)
        iccStampProfileId(out);
    return adopt(out);
}

int ColorSyncProfile::setHeader(const ColorSyncHeader& h)
{
    if (!m_handle)
        return csInvalidProfile;
    // Starts from the current header, so the size, the magic and the bytes from 100 on, which are
    // not written below, carry over. Every other field is taken from h, so callers should begin
    // with header() and change what they need: a fresh ColorSyncHeader would zero the rest.
    char d[kHeaderSize];
    std::memcpy(d, m_bytes.constData(), kHeaderSize);
    iccWriteU32(d + 4, h.cmmType);
    iccWriteU32(d + 8, h.version);
    iccWriteU32(d + 12, h.profileClass);
    iccWriteU32(d + 16, h.dataColorSpace);
    iccWriteU32(d + 20, h.pcs);
    for (int i = 0; i < 6; ++i) {
        // High byte first: the year 2024 is 0x07E8 and is stored as 07 E8.
        d[24 + 2 * i] = char(h.dateTime[i] >> 8);
        d[25 + 2 * i] = char(h.dateTime[i]);
    }
    iccWriteU32(d + 40, h.platform);
    iccWriteU32(d + 44, h.flags);
    iccWriteU32(d + 48, h.manufacturer);
    iccWriteU32(d + 52, h.model);
    iccWriteU32(d + 56, quint32(h.attributes >> 32));
    iccWriteU32(d + 60, quint32(h.attributes));
    iccWriteU32(d + 64, h.renderingIntent);
    for (int i = 0; i < 3; ++i)
        iccWriteU32(d + 68 + 4 * i, quint32(h.illuminant[i]));
    iccWriteU32(d + 80, h.creator);
    std::memcpy(d + 84, h.profileID, 16);
    QByteArray out = m_bytes;
    // Same length in and out, so the tag offsets and the declared size still hold.
    out.replace(0, kHeaderSize, d, kHeaderSize);
    return adopt(out);
}

int ColorSyncProfile::update()
{
    if (m_locationType != ProfileLocationType::Path)
        return m_handle ? csNoErr : csInvalidProfile;
    // The bytes in memory are unchanged whether or not the save succeeds, so a failed update() can
    // be called again.
    return isSaved(saveFileBeside(m_path, m_bytes)) ? csNoErr : csFileError;
}

} // namespace vx_platform
