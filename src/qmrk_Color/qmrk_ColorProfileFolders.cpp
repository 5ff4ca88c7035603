// Profile folders and the lists of installed profiles.

#include "qmrk_ColorProfile_OSX.h"

#include "platform/ColorSyncFolders.h"

#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <cstring>

using namespace vx_platform;

namespace {

// The folder with a trailing "/", or empty when the platform cannot name it. Each domain's
// folder is looked up once and then kept for the life of the process (a failed lookup is tried
// again on the next call).
QString cachedFolder(ColorSyncDomain domain)
{
    // The array is indexed by the enum value, so the domains must number 0 to 2. The cache is
    // shared by all threads, and the lock covers both the lookup and the store.
    static QString cache[3];
    static QMutex lock;
    QMutexLocker locker(&lock);
    QString& c = cache[int(domain)];
    if (c.isEmpty()) {
        const QString folder = colorSyncFolder(domain);
        if (!folder.isEmpty())
            c = folder + QLatin1Char('/');
    }
    // The returned copy is made before the locker is destroyed, so no thread reads the string
    // while another assigns it.
    return c;
}

} // namespace

QString qmrk_ColorProfile_OSX::profileBasePath_User()
{
    return cachedFolder(ColorSyncDomain::User);
}

QString qmrk_ColorProfile_OSX::profileBasePath_Local()
{
    return cachedFolder(ColorSyncDomain::Local);
}

QString qmrk_ColorProfile_OSX::profileBasePath_System()
{
    return cachedFolder(ColorSyncDomain::System);
}

// A value other than the system or local domain falls back to the user's folder.
QString qmrk_ColorProfile_OSX::profileBasePath(eProfileDomain domain)
{
    switch (domain) {
    case eDomain_System: return profileBasePath_System();
    case eDomain_Local: return profileBasePath_Local();
    default: return profileBasePath_User();
    }
}

// Unlike the QString forms, this one asks the platform on each call and appends no slash to the
// folder. It returns 0 on success; on an error code the buffer is left untouched.
short qmrk_ColorProfile_OSX::profileBasePath(short domain, char* buffer, uint bufferSize)
{
    if (!buffer || bufferSize == 0)
        return short(csParamErr);
    QString folder;
    switch (domain) {
    case -32763: folder = colorSyncFolder(ColorSyncDomain::User); break;
    case -32765: folder = colorSyncFolder(ColorSyncDomain::Local); break;
    case -32766: folder = colorSyncFolder(ColorSyncDomain::System); break;
    default: return short(csParamErr);
    }
    const QByteArray utf8 = folder.toUtf8();
    if (utf8.isEmpty())
        return short(csFileError);
    // An equal size is refused too, because the closing NUL needs a byte: a path of 20 bytes needs
    // a buffer of 21.
    if (uint(utf8.size()) >= bufferSize)
        return short(csBufferTooSmall);
    // QByteArray keeps a NUL after its data, so the extra byte copied is the terminator.
    std::memcpy(buffer, utf8.constData(), size_t(utf8.size()) + 1);
    return 0;
}

QString qmrk_ColorProfile_OSX::profileFolder_qmrk(eProfileType type)
{
    // The order must follow the numbers of eProfileType, which index this table. A new type needs
    // an entry here and a higher limit in the check below.
    static const QmrkProfileFolder kSubFolders[] = {
        QmrkProfileFolder::Base, QmrkProfileFolder::Monitor, QmrkProfileFolder::Camera,
        QmrkProfileFolder::Scanner, QmrkProfileFolder::Printer, QmrkProfileFolder::ColorSpace,
    };
    if (int(type) < 0 || int(type) > 5)
        return QString();
    const QString user = profileBasePath_User();
    if (user.isEmpty())
        return QString();
    return user + qmrkProfileSubFolder(kSubFolders[int(type)]);
}

// Gives the folder only when it exists, while profileFolder_qmrk names it either way.
QString qmrk_ColorProfile_OSX::profileBasePath_qmrk(eProfileType type)
{
    const QString path = profileFolder_qmrk(type);
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

// (empty without a folder: a bare file name would be looked for in the current folder)
QString qmrk_ColorProfile_OSX::profileGenericRGBPath()
{
    const QString folder = profileBasePath_System();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Generic RGB Profile.icc");
}

QString qmrk_ColorProfile_OSX::profileIsoCoatedCMYKPath()
{
    const QString folder = profileBasePath_Local();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("ISOcoated_v2_qmk.ICC");
}

QList<qmrk_ColorProfile_OSX::ProfileInfo> qmrk_ColorProfile_OSX::getProfileInfoList()
{
    QList<ProfileInfo> list;
    for (const InstalledProfileInfo& i : iterateColorSyncFolders())
        list.append({i.path, i.profileClass, i.dataColorSpace});
    return list;
}

// An empty set lets every value through; otherwise a profile must pass both filters. The paths
// come back in ascending order.
QStringList qmrk_ColorProfile_OSX::getProfilePathList(const SignatureSet& classes, const SignatureSet& spaces)
{
    QStringList paths;
    for (const ProfileInfo& info : getProfileInfoList()) {
        if (!classes.isEmpty() && !classes.contains(info.profileClass))
            continue;
        if (!spaces.isEmpty() && !spaces.contains(info.dataColorSpace))
            continue;
        // Before the first path that is not less: an equal path goes in front of it.
        paths.insert(int(std::lower_bound(paths.begin(), paths.end(), info.path) - paths.begin()), info.path);
    }
    return paths;
}

// The binary search needs a list already sorted by name, so entries should be added only through
// here. An equal name goes in front of the ones present; as getProfileList feeds ascending paths,
// profiles of the same name end up in descending path order.
void qmrk_ColorProfile_OSX::insertSorted(ProfileList& list, const ProfileListEntry& entry)
{
    const auto at = std::lower_bound(list.begin(), list.end(), entry,
                                     [](const ProfileListEntry& a, const ProfileListEntry& b) { return a.name < b.name; });
    list.insert(int(at - list.begin()), entry);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfile_OSX::getProfileList(const SignatureSet& classes,
                                                                       const SignatureSet& spaces)
{
    ProfileList list;
    for (const QString& path : getProfilePathList(classes, spaces)) {
        QString name;
        {
            // The inner scope closes the profile as soon as its name is taken, so only one is open
            // at a time.
            const qmrk_ColorProfile_OSX profile(path);
            if (profile.isValid())
                name = profile.description();
        }
        // A profile that is invalid or has no description is still listed, under its file name:
        // "Sample.v2.icc" becomes "Sample".
        if (name.isEmpty())
            name = QFileInfo(path).baseName();  // up to the first dot
        insertSorted(list, ProfileListEntry(name, path));
    }
    return list;
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfile_OSX::getInputProfileList(const SignatureSet& spaces)
{
    return getProfileList({qmrk_sig("scnr")}, spaces);
}

qmrk_ColorProfileIF::ProfileList qmrk_ColorProfile_OSX::getOutputProfileList(const SignatureSet& spaces)
{
    return getProfileList({qmrk_sig("prtr")}, spaces);
}

// Monitor profiles are listed along with the colour space class, so a display's RGB profile can
// also be picked as a working space.
qmrk_ColorProfileIF::ProfileList qmrk_ColorProfile_OSX::getColorSpaceProfileList(const SignatureSet& spaces)
{
    return getProfileList({qmrk_sig("spac"), qmrk_sig("mntr")}, spaces);
}
