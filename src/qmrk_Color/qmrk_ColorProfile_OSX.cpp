/*
 * Opens an ICC profile from bytes or from a file and reads and changes its tags through the
 * platform's profile reference. Three members form the state: the reference, the location that
 * tells bytes from file, and the profile's own bytes, which stay empty for a file. Opening fills
 * them only once the platform has accepted the profile, so a null reference means that nothing is
 * open. The typed tag getters read through readElement(), and the setters write through
 * writeElement(), which keeps the bytes in step with the reference. The factories build an object
 * and let validOrNull() turn an unusable one into null.
 */
#include "qmrk_ColorProfile_OSX.h"

#include "qmrk_ColorResource.h"
#include "platform/SystemProfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

using namespace vx_platform;

namespace {

// Statuses of the typed XYZ accessors, besides the platform's own.
constexpr int kStatusTooShort = 1;
constexpr int kStatusOutOfMemory = 2;
constexpr int kStatusWrongType = 3;

// Callers may pass null when they do not want the reason of a failure, so statuses are written
// through here.
void setStatus(int* status, int value)
{
    if (status)
        *status = value;
}

// An element starts with its type signature. One too short to hold it gives 0, which equals none
// of the signatures compared below, so callers may compare without a length test of their own.
quint32 typeOf(const QByteArray& element)
{
    return element.size() >= 4 ? iccReadU32(element.constData()) : 0;
}

double s15Fixed16(const char* p)
{
    // The cast to a signed number must come before the division: 0x00018000 gives 1.5, and
    // 0xFFFF8000 gives -0.5 instead of nearly 65536.
    return double(qint32(iccReadU32(p))) / 65536.0;
}

// Value x 65536 rounded with halves upwards, kept inside the s15Fixed16 range.
qint32 toS15Fixed16(double v)
{
    // For example 0.9642 x 65536 = 63189.81, which becomes 63190.
    const double scaled = std::floor(v * 65536.0 + 0.5);
    // The negated comparison also catches NaN, which fails every comparison; it ends at the
    // minimum and never reaches the integer cast, which would be undefined for it.
    if (!(scaled >= double(std::numeric_limits<qint32>::min())))
        return std::numeric_limits<qint32>::min();
    if (scaled > double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(scaled);
}

// Characters one per byte from 'from' up to the first NUL or 'to'.
QString latin1Until(const QByteArray& e, int from, int to)
{
    // Both bounds must lie within the element, because at() may not be called beyond it; the
    // callers check this first. Text without a NUL simply ends at 'to'.
    int end = from;
    while (end < to && e.at(end) != '\0')
        ++end;
    return QString::fromLatin1(e.constData() + from, end - from);
}

} // namespace

// --- construction ---

qmrk_ColorProfile_OSX::qmrk_ColorProfile_OSX(const QByteArray& bytes)
{
    // A failed open is not reported from a constructor: the object stays empty, and isValid()
    // tells.
    openBytes(bytes);
}

qmrk_ColorProfile_OSX::qmrk_ColorProfile_OSX(const QString& path)
{
    openPath(path);
}

qmrk_ColorProfile_OSX::qmrk_ColorProfile_OSX(const ProfileRef* ref)
{
    // The profile is opened anew from where the given reference came from, so the caller keeps its
    // reference and may destroy it afterwards. A location that is neither path nor buffer leaves
    // the object empty.
    if (!ref)
        return;
    if (ref->locationType() == ProfileLocationType::Path)
        openPath(ref->path());
    else if (ref->locationType() == ProfileLocationType::Buffer)
        openBytes(ref->bytes());
}

qmrk_ColorProfile_OSX::qmrk_ColorProfile_OSX(const qmrk_ColorProfileIF& other)
{
    const auto* icc = dynamic_cast<const qmrk_ColorProfile_OSX*>(&other);
    // Another kind of profile, or one no longer valid, leaves this object empty, which
    // createProfile() turns into null.
    if (!icc || !icc->isValid())
        return;
    // A source based on a file is opened again from that file, one based on bytes from the bytes
    // of its reference. The swap then takes over the finished state in one step.
    qmrk_ColorProfile_OSX tmp(icc->profileRef());
    swap(tmp);
}

void qmrk_ColorProfile_OSX::openBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    std::unique_ptr<ProfileRef> ref = ProfileRef::openBytes(bytes);
    if (!ref)
        return;
    // The reference keeps the profile's declared extent; the own bytes are the same bytes.
    m_bytes = ref->bytes();
    m_location.type = ProfileLocationType::Buffer;
    m_location.path.clear();
    // Moved last, because the local pointer is still read for the bytes above and is null after
    // the move.
    m_ref = std::move(ref);
}

// The limit counts bytes, not characters: 600 letters of two bytes each make 1200 and open
// nothing. As in openBytes(), a failure returns before any member changes.
void qmrk_ColorProfile_OSX::openPath(const QString& path)
{
    // A path location holds at most 1023 bytes of UTF-8 and a NUL; a longer path opens nothing.
    if (path.isEmpty() || path.toUtf8().size() >= 1024)
        return;
    std::unique_ptr<ProfileRef> ref = ProfileRef::openPath(path);
    if (!ref)
        return;
    // For a file, buffer() reads the file itself, so no bytes are held beside it.
    m_bytes.clear();
    m_location.type = ProfileLocationType::Path;
    m_location.path = path;
    m_ref = std::move(ref);
}

// The three members must move together: the location says whether the path or the bytes belong to
// the reference.
void qmrk_ColorProfile_OSX::swap(qmrk_ColorProfile_OSX& other) noexcept
{
    std::swap(m_bytes, other.m_bytes);
    std::swap(m_location, other.m_location);
    std::swap(m_ref, other.m_ref);
}

void swap(qmrk_ColorProfile_OSX& a, qmrk_ColorProfile_OSX& b) noexcept
{
    a.swap(b);
}

// --- queries ---

bool qmrk_ColorProfile_OSX::isValidPathBased() const
{
    // The disk is asked at each call, so a profile whose file has been removed turns invalid
    // although its reference is still held.
    return m_location.type == ProfileLocationType::Path && QFileInfo(m_location.path).isFile();
}

bool qmrk_ColorProfile_OSX::isValidBufferBased() const
{
    return m_location.type == ProfileLocationType::Buffer && !m_bytes.isEmpty();
}

bool qmrk_ColorProfile_OSX::isValid() const
{
    if (!m_ref)
        return false;
    return isValidPathBased() || isValidBufferBased();
}

bool qmrk_ColorProfile_OSX::getHeader(ProfileHeader* header) const
{
    // On false the caller's header is left as it was; the three queries below then answer with
    // their blank signature.
    if (!header || !m_ref)
        return false;
    *header = m_ref->header();
    return true;
}

qmrk_ColorProfileIF::eColorSpace qmrk_ColorProfile_OSX::dataColorSpace() const
{
    ProfileHeader h;
    // The signature is cast without a check against the enum, so a space not listed there comes
    // back as its plain number.
    return getHeader(&h) ? eColorSpace(h.dataColorSpace) : eColorSpace_None;
}

qmrk_ColorProfileIF::eColorSpace qmrk_ColorProfile_OSX::profileConnectionSpace() const
{
    ProfileHeader h;
    return getHeader(&h) ? eColorSpace(h.pcs) : eColorSpace_None;
}

qmrk_ColorProfileIF::eProfileClass qmrk_ColorProfile_OSX::profileClass() const
{
    ProfileHeader h;
    return getHeader(&h) ? eProfileClass(h.profileClass) : eProfileClass_None;
}

// A missing, damaged or unknown description gives an empty string.
QString qmrk_ColorProfile_OSX::description() const
{
    QByteArray e;
    if (!readElement(eTag_profileDescription, &e, nullptr) || e.isEmpty())
        return QString();
    const quint32 type = typeOf(e);
    if (type == qmrk_sig("desc")) {
        // textDescriptionType: ASCII count (with its NUL) at 8, the characters from 12.
        if (e.size() < 12)
            return QString();
        // Widened to 64 bits so that the sum in the next test cannot wrap: 0xFFFFFFFF + 12 would
        // be 11 in 32 bits and pass. "sRGB" has a count of 5 and needs 17 bytes.
        const quint64 count = iccReadU32(e.constData() + 8);
        if (count == 0 || count + 12 > quint64(e.size()))
            return QString();
        return latin1Until(e, 12, int(12 + count));
    }
    if (type == qmrk_sig("mluc")) {
        // multiLocalizedUnicodeType: the first record (whatever its language) names length and
        // offset of big-endian UTF-16 text inside the element.
        if (e.size() < 28 || iccReadU32(e.constData() + 8) < 1)
            return QString();
        const quint64 length = iccReadU32(e.constData() + 20);
        const quint64 offset = iccReadU32(e.constData() + 24);
        // The offset counts from the start of the element. Both numbers come from the file, and
        // their 64-bit sum cannot wrap.
        if (offset + length > quint64(e.size()))
            return QString();
        QString text;
        text.reserve(int(length / 2));
        // The length is in bytes. An odd last byte is left out: length 7 gives three units.
        // Surrogate pairs stay intact, as each half becomes one QChar in order.
        for (quint64 i = 0; i + 1 < length; i += 2)
            text.append(QChar(iccReadU16(e.constData() + offset + i)));
        return text;
    }
    return QString();
}

QByteArray qmrk_ColorProfile_OSX::buffer() const
{
    // The file is read anew at each call; one that cannot be opened gives an empty array.
    if (m_location.type == ProfileLocationType::Path) {
        QFile f(m_location.path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }
    if (m_location.type == ProfileLocationType::Buffer)
        return m_bytes;
    return QByteArray();
}

QString qmrk_ColorProfile_OSX::path() const
{
    return m_location.type == ProfileLocationType::Path ? m_location.path : QString();
}

// --- tags ---

bool qmrk_ColorProfile_OSX::readElement(quint32 tag, QByteArray* data, int* status) const
{
    // With no profile open, the status says so and data stays untouched. Callers use the data only
    // when this returns true.
    if (!m_ref) {
        setStatus(status, csInvalidProfile);
        return false;
    }
    const int rc = m_ref->element(tag, data);
    setStatus(status, rc);
    return rc == csNoErr;
}

int qmrk_ColorProfile_OSX::writeElement(quint32 tag, const QByteArray& data)
{
    if (!m_ref)
        return csInvalidProfile;
    const int rc = m_ref->setElement(tag, data);
    // Without this refresh buffer() would go on returning the bytes from before the change. A
    // file-based profile holds none to refresh.
    if (rc == csNoErr && m_location.type == ProfileLocationType::Buffer)
        m_bytes = m_ref->bytes();
    return rc;
}

bool qmrk_ColorProfile_OSX::getMatrixTag(eTagID tag, double m[3][3]) const
{
    // The 44 bytes are a head of 8 and nine numbers of 4. They fill the matrix row by row: number
    // 5, at byte 28, goes to m[1][2]. With a null m the call only tests that the tag is there and
    // well formed.
    QByteArray e;
    if (!readElement(tag, &e, nullptr) || e.size() < 44 || typeOf(e) != qmrk_sig("sf32"))
        return false;
    if (m)
        for (int i = 0; i < 9; ++i)
            m[i / 3][i % 3] = s15Fixed16(e.constData() + 8 + 4 * i);
    return true;
}

bool qmrk_ColorProfile_OSX::getTextTag(eTagID tag, QString& text) const
{
    QByteArray e;
    // The characters start at 8, after the type and four more bytes. On failure text keeps its
    // former content.
    if (!readElement(tag, &e, nullptr) || e.size() < 10 || typeOf(e) != qmrk_sig("text"))
        return false;
    text = latin1Until(e, 8, e.size());
    return true;
}

bool qmrk_ColorProfile_OSX::getXYZTag(eTagID tag, xyzColor& value, int* status) const
{
    QByteArray e;
    if (!readElement(tag, &e, status))
        return false;
    // Length is tested before type, so a short element of the wrong type reports the length. value
    // is written only after both tests.
    if (e.size() < 20) {
        setStatus(status, kStatusTooShort);
        return false;
    }
    if (typeOf(e) != qmrk_sig("XYZ ")) {
        setStatus(status, kStatusWrongType);
        return false;
    }
    value.X = s15Fixed16(e.constData() + 8);
    value.Y = s15Fixed16(e.constData() + 12);
    value.Z = s15Fixed16(e.constData() + 16);
    setStatus(status, 0);
    return true;
}

bool qmrk_ColorProfile_OSX::setXYZTag(eTagID tag, const xyzColor& value, int* status)
{
    // The existing element is read and changed in place, so this works only for a tag that the
    // profile already has with the XYZ type; it does not create one. Bytes after the first triple
    // are kept.
    QByteArray e;
    if (!readElement(tag, &e, status))
        return false;
    if (e.size() < 20) {
        setStatus(status, kStatusTooShort);
        return false;
    }
    if (typeOf(e) != qmrk_sig("XYZ ")) {
        setStatus(status, kStatusWrongType);
        return false;
    }
    // The unsigned cast keeps the bit pattern of negative values: -0.5 becomes -32768 and is
    // stored as 0xFFFF8000.
    iccWriteU32(e.data() + 8, quint32(toS15Fixed16(value.X)));
    iccWriteU32(e.data() + 12, quint32(toS15Fixed16(value.Y)));
    iccWriteU32(e.data() + 16, quint32(toS15Fixed16(value.Z)));
    const int rc = writeElement(tag, e);
    setStatus(status, rc == csMemFullErr ? kStatusOutOfMemory : rc);
    return rc == csNoErr;
}

bool qmrk_ColorProfile_OSX::getTRCTag(eTagID tag, std::vector<int>& curve, double* gamma) const
{
    // Both outputs are reset first, so a failed call leaves no old values. On success, an empty
    // curve means a single gamma, and a filled one means a table with gamma 0.
    curve.clear();
    if (gamma)
        *gamma = 0.0;
    QByteArray e;
    if (!readElement(tag, &e, nullptr) || e.size() < 14 || typeOf(e) != qmrk_sig("curv"))
        return false;
    const quint64 count = iccReadU32(e.constData() + 8);
    if (count == 0)
        return false;  // the identity curve has no gamma and no table
    if (count == 1) {
        // One entry is a u8Fixed8 gamma rather than a table: 0x0233 = 563, and 563 / 256 = 2.199.
        if (gamma)
            *gamma = iccReadU16(e.constData() + 12) / 256.0;
        return true;
    }
    // A count larger than the element holds is not trusted: only stored entries are read.
    const quint64 stored = std::min<quint64>(count, quint64(e.size() - 12) / 2);
    // The reserve uses the limited number: a count of 1024 in an element of 112 bytes reserves and
    // reads (112 - 12) / 2 = 50 entries.
    curve.reserve(size_t(stored));
    for (quint64 i = 0; i < stored; ++i)
        curve.push_back(iccReadU16(e.constData() + 12 + 2 * i));
    return true;
}

bool qmrk_ColorProfile_OSX::setTRCTag(eTagID tag, double gamma)
{
    QByteArray e;
    if (!readElement(tag, &e, nullptr) || e.size() < 14 || typeOf(e) != qmrk_sig("curv"))
        return false;
    // 2.2 x 256 = 563.2 is stored as 563, the bytes 0x02 0x33, so reading it back gives 2.199. The
    // negated range test below also refuses NaN.
    const double v = std::floor(gamma * 256.0 + 0.5);
    if (!(v >= 0.0 && v <= 65535.0))
        return false;  // not a u8Fixed8 number
    // A count of 1 makes readers take the next two bytes as a gamma. The element keeps its size,
    // and what is left of an earlier table is no longer counted.
    iccWriteU32(e.data() + 8, 1);
    e[12] = char(quint16(v) >> 8);
    e[13] = char(quint16(v) & 0xff);
    return writeElement(tag, e) == csNoErr;
}

// Meant for two calls: the first with null data learns the size, the second passes a buffer with
// its capacity in *size and gets the whole element, type signature included.
bool qmrk_ColorProfile_OSX::getProfileTag(quint32 tag, quint32* size, void* data, int* status) const
{
    setStatus(status, 0);
    if (!m_ref) {
        setStatus(status, csInvalidProfile);
        return false;
    }
    // An absent tag is no error: the result is false but the status stays 0, which tells it from a
    // failure.
    if (!m_ref->elementExists(tag))
        return false;
    if (!size) {
        setStatus(status, csParamErr);
        return false;
    }
    quint32 elementSize = 0;
    if (const int rc = m_ref->elementSize(tag, &elementSize); rc != csNoErr) {
        setStatus(status, rc);
        return false;
    }
    if (!data) {
        *size = elementSize;
        return true;
    }
    // *size is left as the caller set it here, so the needed size has to come from a call with
    // null data.
    if (*size < elementSize) {
        setStatus(status, csBufferTooSmall);
        return false;
    }
    QByteArray e;
    if (!readElement(tag, &e, status))
        return false;
    std::memcpy(data, e.constData(), size_t(e.size()));
    *size = elementSize;
    return true;
}

bool qmrk_ColorProfile_OSX::setProfileTag(quint32 tag, quint32* size, void* data, int* status)
{
    // QByteArray takes its length as an int, so a larger size is refused before the cast could
    // turn it negative.
    if (!size || !data || *size > quint32(std::numeric_limits<int>::max())) {
        setStatus(status, csParamErr);
        return false;
    }
    // The bytes are stored as given, so they must begin with their own type signature. With no
    // profile open this returns an error, and update() is not reached through a null reference.
    int rc = writeElement(tag, QByteArray(static_cast<const char*>(data), int(*size)));
    if (rc == csNoErr)
        rc = m_ref->update();
    setStatus(status, rc);
    return rc == csNoErr;
}

// --- factories ---

namespace {

// Takes ownership: the object is either passed on to the caller or deleted here. Deleting null is
// harmless.
qmrk_ColorProfileIF* validOrNull(qmrk_ColorProfile_OSX* p)
{
    if (p && p->isValid())
        return p;
    delete p;
    return nullptr;
}

} // namespace

qmrk_ColorProfileIF* qmrk_ColorProfile_OSX::createProfile(const QByteArray& bytes)
{
    return validOrNull(new qmrk_ColorProfile_OSX(bytes));
}

qmrk_ColorProfileIF* qmrk_ColorProfile_OSX::createProfile(const QString& path)
{
    return validOrNull(new qmrk_ColorProfile_OSX(path));
}

qmrk_ColorProfileIF* qmrk_ColorProfile_OSX::createProfile(const qmrk_ColorProfileIF& other)
{
    return validOrNull(new qmrk_ColorProfile_OSX(other));
}

std::unique_ptr<vx_platform::ColorSyncProfile> qmrk_ColorProfile_OSX::getMonitorProfileRefFromId(uint displayId)
{
    // A display that publishes no usable profile is taken as sRGB.
    std::unique_ptr<ProfileRef> ref;
    // Checked before the cast, as a larger id would become a negative int; such an id gets the
    // sRGB profile.
    if (displayId <= uint(std::numeric_limits<int>::max())) {
        const QByteArray bytes = displayProfileBytes(int(displayId));
        if (!bytes.isEmpty())
            ref = ProfileRef::openBytes(bytes);
    }
    // Reached for an id out of range, for a display without profile bytes and for bytes the
    // platform refuses. The result can still be null if sRGB does not open either, so the
    // factories below test it.
    if (!ref)
        ref = ProfileRef::openBytes(qmrk_ColorResource::ICCProfileBuffer(qmrk_ColorResourceIF::eSRGB));
    return ref;
}

std::unique_ptr<vx_platform::ColorSyncProfile> qmrk_ColorProfile_OSX::getMonitorProfileRef(const QPoint& screenPoint)
{
    const int index = displayIndexAt(screenPoint);
    // A point on no display gives a negative index and is served with display 0.
    return getMonitorProfileRefFromId(index < 0 ? 0u : uint(index));
}

std::unique_ptr<vx_platform::ColorSyncProfile> qmrk_ColorProfile_OSX::getSysProfileRef()
{
    // The profile of display 0 stands for the system's profile.
    return getMonitorProfileRefFromId(0);
}

std::unique_ptr<vx_platform::ColorSyncProfile> qmrk_ColorProfile_OSX::getXYZProfileRef()
{
    return ProfileRef::defaultProfileBySpace(qmrk_sig("XYZ "));
}

std::unique_ptr<vx_platform::ColorSyncProfile> qmrk_ColorProfile_OSX::getLabProfileRef()
{
    return ProfileRef::defaultProfileBySpace(qmrk_sig("Lab "));
}

qmrk_ColorProfileIF* qmrk_ColorProfile_OSX::createSysProfile()
{
    // The reference lives only in this function. That suffices, because the constructor opens its
    // own from it.
    const std::unique_ptr<ProfileRef> ref = getSysProfileRef();
    return ref ? validOrNull(new qmrk_ColorProfile_OSX(ref.get())) : nullptr;
}

qmrk_ColorProfileIF* qmrk_ColorProfile_OSX::createMonitorProfile(const QPoint& screenPoint)
{
    const std::unique_ptr<ProfileRef> ref = getMonitorProfileRef(screenPoint);
    return ref ? validOrNull(new qmrk_ColorProfile_OSX(ref.get())) : nullptr;
}

qmrk_ColorProfileIF* qmrk_ColorProfile_OSX::createMonitorProfileFromId(uint displayId)
{
    const std::unique_ptr<ProfileRef> ref = getMonitorProfileRefFromId(displayId);
    return ref ? validOrNull(new qmrk_ColorProfile_OSX(ref.get())) : nullptr;
}

bool qmrk_ColorProfile_OSX::getSysProfile(uint, QString*, int* status)
{
    // Profiles per device are not supported here: both calls fail with this status for any device,
    // and the getter leaves the path unwritten.
    setStatus(status, kDeviceProfileNotSupported);
    return false;
}

bool qmrk_ColorProfile_OSX::setSysProfile(uint, QString, int* status)
{
    setStatus(status, kDeviceProfileNotSupported);
    return false;
}

// Turns typed values into the plain numbers that the list functions take as filters. An empty set
// stays empty.
qmrk_ColorProfileIF::SignatureSet qmrk_ColorProfile_OSX::ColorSpaces(const QSet<eColorSpace>& spaces)
{
    SignatureSet s;
    for (eColorSpace c : spaces)
        s.insert(quint32(c));
    return s;
}

qmrk_ColorProfileIF::SignatureSet qmrk_ColorProfile_OSX::ProfileClasses(const QSet<eProfileClass>& classes)
{
    SignatureSet s;
    for (eProfileClass c : classes)
        s.insert(quint32(c));
    return s;
}
