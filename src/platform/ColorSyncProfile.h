// ICC profiles over LittleCMS 2: opened from bytes or a file, their header and tags read and
// edited, the edits written back, and the default profiles of the connection spaces.
//
// A profile is held as its bytes plus a cmsHPROFILE opened from them. The bytes are checked here
// before LittleCMS sees them (LittleCMS opens truncated profiles and tolerates tag entries that
// point outside the data), so every element read below is a bounded copy out of checked bytes.
// Element data are the tags' bytes as stored (big-endian, ICC.1); the header is in host order.
// A tag edit re-serialises the profile through LittleCMS and reopens the handle, so transforms made
// afterwards see the edit. Match worlds (cmsCreateTransform over handle()) belong beside this file.
#pragma once

#include "ColorScience/IccSignature.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

typedef void* cmsHPROFILE;

namespace vx_platform {

// Status values of the profile calls: 0 success, a negative code for each kind of failure;
// callers test for 0 only.
enum ColorSyncStatus : int {
    csNoErr = 0,
    csFileError = -43,          // file missing, unreadable or not writable
    csMemFullErr = -108,        // an allocation failed
    csElementNotFound = -4200,  // the profile has no such tag
    csBufferTooSmall = -4201,   // the caller's buffer cannot hold the element
    csEngineError = -4203,      // LittleCMS refused or failed
    csInvalidProfile = -4204,   // not an ICC profile, or its structure points outside the data
    csParamErr = -50,           // a null or meaningless argument
};

// Where a profile's bytes came from: a file it writes back to, or a buffer.
enum class ProfileLocationType : quint16 { None = 0, Path = 5, Buffer = 6 };

// The 128-byte ICC header in host byte order.
struct ColorSyncHeader
{
    quint32 size = 0;
    quint32 cmmType = 0;
    quint32 version = 0;
    quint32 profileClass = 0;
    quint32 dataColorSpace = 0;
    quint32 pcs = 0;
    quint16 dateTime[6] = {};
    quint32 magic = 0;
    quint32 platform = 0;
    quint32 flags = 0;
    quint32 manufacturer = 0;
    quint32 model = 0;
    quint64 attributes = 0;
    quint32 renderingIntent = 0;
    qint32 illuminant[3] = {};  // s15Fixed16
    quint32 creator = 0;
    quint8 profileID[16] = {};
};


// Big-endian readers over a checked range; callers check the range first.
quint32 iccReadU32(const char* p);
quint16 iccReadU16(const char* p);
void iccWriteU32(char* p, quint32 v);

class ColorSyncProfile
{
public:
    // Largest profile we open, the limit of every reader of outside files. ICC sizes are 32-bit;
    // a display or working-space profile is kilobytes, a large device link some megabytes, and
    // LittleCMS needs several times a profile's size to open it.
    static constexpr qint64 kMaxProfileBytes = 64LL * 1024 * 1024;

    ~ColorSyncProfile();
    ColorSyncProfile(const ColorSyncProfile&) = delete;
    ColorSyncProfile& operator=(const ColorSyncProfile&) = delete;

    // A buffer-based profile over a copy of the bytes. Null with *status set when the bytes are
    // not a well-formed ICC profile or LittleCMS refuses them.
    static std::unique_ptr<ColorSyncProfile> openBytes(const QByteArray& bytes, int* status = nullptr);
    // A path-based profile: the file is read once; update() writes edits back to it.
    static std::unique_ptr<ColorSyncProfile> openPath(const QString& path, int* status = nullptr);
    // The platform's default profile of a connection space ('Lab ' or 'XYZ '), D50.
    static std::unique_ptr<ColorSyncProfile> defaultProfileBySpace(quint32 space, int* status = nullptr);

    // Structural check of outside bytes: length, magic, declared size, tag table and every tag
    // range inside the declared size. *profileSize receives the declared size on success.
    static int validate(const QByteArray& bytes, quint32* profileSize = nullptr);
    // Header fields of at least 128 bytes (no structural check beyond the length).
    static bool parseHeader(const QByteArray& bytes, ColorSyncHeader* header);

    ProfileLocationType locationType() const { return m_locationType; }
    QString path() const { return m_path; }
    // The profile's current bytes (edits included, trailing bytes beyond the declared size dropped).
    const QByteArray& bytes() const { return m_bytes; }
    // The LittleCMS handle; owned by this object, valid until the next edit or destruction.
    cmsHPROFILE handle() const { return m_handle; }

    ColorSyncHeader header() const;
    QVector<quint32> elementSignatures() const;
    bool elementExists(quint32 tag) const;
    // The element's size in bytes; csElementNotFound when absent.
    int elementSize(quint32 tag, quint32* size) const;
    // The element's bytes as stored.
    int element(quint32 tag, QByteArray* data) const;
    // Adds or replaces an element in memory; the profile is re-serialised and reopened. Tags that
    // shared their data with it keep their old bytes. A version 4 profile gets a new profile ID.
    int setElement(quint32 tag, const QByteArray& data);
    // Writes the header's fields back into the profile (the declared size and the 'acsp' magic
    // stay the profile's own); transforms made afterwards see them. The profile ID is kept: the
    // fields a caller sets (flags, rendering intent) are outside it.
    int setHeader(const ColorSyncHeader& header);
    // Commits: a path-based profile writes its bytes back to its file (atomically); a
    // buffer-based one has nothing more to do.
    int update();

private:
    ColorSyncProfile() = default;
    struct TagEntry
    {
        quint32 signature;
        quint32 offset;
        quint32 size;
    };
    int adopt(const QByteArray& bytes);

    QByteArray m_bytes;
    QVector<TagEntry> m_tags;
    QString m_path;
    ProfileLocationType m_locationType = ProfileLocationType::None;
    cmsHPROFILE m_handle = nullptr;
};

// The profile ID by the current ICC rule (ICC.1:2010 7.2.18): MD5 over the whole profile with the
// profile flags, rendering intent and profile ID fields set to zero. Empty for less than 128 bytes.
QByteArray iccComputeProfileId(const QByteArray& profile);
// Writes that ID into bytes 84..99.
bool iccStampProfileId(QByteArray& profile);

} // namespace vx_platform
