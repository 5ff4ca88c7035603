#pragma once
// The ICC profile of the system, over the platform's profile layer (src/platform/ColorSyncProfile,
// LittleCMS on Linux). It keeps the profile open as a profile reference and answers the queries
// of qmrk_ColorProfileIF from the tags' stored bytes, every read checked against the element's
// length: profiles come from users and from other programs.

#include "qmrk_ColorProfile.h"

#include "platform/ColorSyncProfile.h"

#include <memory>

class qmrk_ColorProfile_OSX : public qmrk_ColorProfile
{
public:
    using ProfileRef = vx_platform::ColorSyncProfile;
    using ProfileHeader = vx_platform::ColorSyncHeader;

    // Where the profile lives: a file (path-based) or the object's own bytes (buffer-based).
    struct ProfileLocation
    {
        vx_platform::ProfileLocationType type = vx_platform::ProfileLocationType::None;
        QString path;  // path-based only
    };

    qmrk_ColorProfile_OSX() = default;
    explicit qmrk_ColorProfile_OSX(const QByteArray& bytes);
    explicit qmrk_ColorProfile_OSX(const QString& path);
    // From a reference the caller keeps: a path-based one is opened again from its file, a
    // buffer-based one from a copy of its bytes.
    explicit qmrk_ColorProfile_OSX(const ProfileRef* ref);
    // A copy of another ICC profile of this class; empty for anything else.
    explicit qmrk_ColorProfile_OSX(const qmrk_ColorProfileIF& other);
    ~qmrk_ColorProfile_OSX() override = default;

    void swap(qmrk_ColorProfile_OSX& other) noexcept;

    bool isValid() const override;
    bool isValidPathBased() const;
    bool isValidBufferBased() const;
    eColorSpace dataColorSpace() const override;
    eColorSpace profileConnectionSpace() const override;
    eProfileClass profileClass() const override;
    bool getHeader(ProfileHeader* header) const;
    QString description() const override;
    QByteArray buffer() const override;
    QString path() const override;

    bool getMatrixTag(eTagID tag, double m[3][3]) const override;
    bool getTextTag(eTagID tag, QString& text) const override;
    bool getXYZTag(eTagID tag, xyzColor& value, int* status) const override;
    bool setXYZTag(eTagID tag, const xyzColor& value, int* status) override;
    bool getTRCTag(eTagID tag, std::vector<int>& curve, double* gamma) const override;
    bool setTRCTag(eTagID tag, double gamma) override;
    bool getProfileTag(quint32 tag, quint32* size, void* data, int* status) const override;
    bool setProfileTag(quint32 tag, quint32* size, void* data, int* status) override;

    // The open reference (kept by this object) for match worlds; null while nothing is open.
    const ProfileRef* profileRef() const { return m_ref.get(); }
    ProfileLocation profileLoc() const { return m_location; }
    void clearProfileLoc() { m_location = ProfileLocation(); }
    // Drops the reference (this object owns it, so it is closed).
    void clearProfileRef() { m_ref.reset(); }

    // --- factories and system profiles ---
    static qmrk_ColorProfileIF* createProfile(const QByteArray& bytes);
    static qmrk_ColorProfileIF* createProfile(const QString& path);
    static qmrk_ColorProfileIF* createProfile(const qmrk_ColorProfileIF& other);
    static qmrk_ColorProfileIF* createSysProfile();
    static qmrk_ColorProfileIF* createMonitorProfile(const QPoint& screenPoint);
    static qmrk_ColorProfileIF* createMonitorProfileFromId(uint displayId);
    static std::unique_ptr<ProfileRef> getSysProfileRef();
    static std::unique_ptr<ProfileRef> getMonitorProfileRef(const QPoint& screenPoint);
    static std::unique_ptr<ProfileRef> getMonitorProfileRefFromId(uint displayId);
    static std::unique_ptr<ProfileRef> getXYZProfileRef();
    static std::unique_ptr<ProfileRef> getLabProfileRef();
    static bool getSysProfile(uint deviceId, QString* path, int* status);
    static bool setSysProfile(uint deviceId, QString path, int* status);

    // The enumerations are the signatures themselves.
    static eColorSpace ColorSpace(quint32 space) { return eColorSpace(space); }
    static eProfileClass ProfileClass(quint32 cls) { return eProfileClass(cls); }
    static eTagID TagID(quint32 tag) { return eTagID(tag); }
    static SignatureSet ColorSpaces(const QSet<eColorSpace>& spaces);
    static SignatureSet ProfileClasses(const QSet<eProfileClass>& classes);

    // --- profile folders and lists ---
    struct ProfileInfo
    {
        QString path;
        quint32 profileClass = 0;
        quint32 dataColorSpace = 0;
    };
    static QString profileBasePath(eProfileDomain domain);
    // The raw form: the domain's folder (user -32763, local -32765, system -32766) with a
    // trailing NUL into the caller's buffer; 0 or a non-zero status.
    static short profileBasePath(short domain, char* buffer, uint bufferSize);
    static QString profileBasePath_User();
    static QString profileBasePath_Local();
    static QString profileBasePath_System();
    static QString profileBasePath_qmrk(eProfileType type);
    static QString profileFolder_qmrk(eProfileType type);
    static QString profileGenericRGBPath();
    static QString profileIsoCoatedCMYKPath();
    static ProfileList getProfileList(const SignatureSet& classes, const SignatureSet& spaces);
    static ProfileList getInputProfileList(const SignatureSet& spaces);
    static ProfileList getOutputProfileList(const SignatureSet& spaces);
    static ProfileList getColorSpaceProfileList(const SignatureSet& spaces);
    static QStringList getProfilePathList(const SignatureSet& classes, const SignatureSet& spaces);
    static QList<ProfileInfo> getProfileInfoList();

    // Inserts at the sorted place by name: before the first entry whose name is not less, so
    // that among equal names the later one comes first.
    static void insertSorted(ProfileList& list, const ProfileListEntry& entry);

private:
    void openBytes(const QByteArray& bytes);
    void openPath(const QString& path);
    // The element's bytes; false with *status set when it cannot be read.
    bool readElement(quint32 tag, QByteArray* data, int* status) const;
    // Writes an element back; the own bytes follow the re-serialised profile.
    int writeElement(quint32 tag, const QByteArray& data);

    QByteArray m_bytes;
    ProfileLocation m_location;
    std::unique_ptr<ProfileRef> m_ref;
};

void swap(qmrk_ColorProfile_OSX& a, qmrk_ColorProfile_OSX& b) noexcept;
