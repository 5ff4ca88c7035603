// Profile folders and lists over a fixture tree of ICC folders in the test's private
// XDG_DATA_HOME, HOME and XDG_DATA_DIRS (the test main points them into a fresh folder per test).

#include "IccTestProfiles.h"
#include "qmrk_ColorProfileDCPIF.h"
#include "qmrk_ColorProfile_OSX.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

using P = qmrk_ColorProfileIF;
using E = P::ProfileListEntry;

namespace {

// The environment is read on each call because the test main points XDG_DATA_HOME at a fresh
// folder for every test. The result is used without a trailing slash, so callers add "/icc" or
// "/icc/" themselves.
QString dataHome()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
}

// Missing parent folders are made first, so a test can name a nested path at once. The ASSERT
// needs a void function and leaves only this helper when the open fails; the calling test runs on.
// The file is closed, and so flushed, when f goes out of scope.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Starts from an RGB profile and changes only its header's class and colour space, plus the
// description. A "CMYK" or "grey" profile made here therefore still carries the RGB profile's
// other tags, which is enough for tests that filter by header.
QByteArray iccProfile(cmsProfileClassSignature cls, cmsColorSpaceSignature space, const char* description)
{
    return icctest::makeRgbProfile(2.1, [&](cmsHPROFILE h) {
        cmsSetDeviceClass(h, cls);
        cmsSetColorSpace(h, space);
        if (description) {
            cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
            cmsMLUsetASCII(mlu, "en", "US", description);
            // LittleCMS stores its own copy of the tag, so the MLU is still ours to free
            // afterwards.
            cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
            cmsMLUfree(mlu);
        } else {
            // Writing a null tag deletes it in LittleCMS, which leaves a profile without a
            // description.
            cmsWriteTag(h, cmsSigProfileDescriptionTag, nullptr);
        }
    });
}

} // namespace

TEST(ProfileFolders, BasePaths)
{
    const QString user = dataHome() + "/icc/";
    EXPECT_EQ(P::profileBasePath(P::eDomain_User), user);
    EXPECT_EQ(P::profileBasePath(P::eProfileDomain(9)), user) << "unknown domain: the user folder";
    // the system's folders below the first and the last of the test's own $XDG_DATA_DIRS
    const QStringList dataDirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(':');
    // Must stop the test on failure, since dataDirs[0] and dataDirs[1] are indexed below.
    ASSERT_EQ(dataDirs.size(), 2);
    EXPECT_EQ(P::profileBasePath(P::eDomain_Local), dataDirs[0] + "/color/icc/");
    EXPECT_EQ(P::profileBasePath(P::eDomain_System), dataDirs[1] + "/color/icc/");
    EXPECT_EQ(P::profileGenericRGBPath(), dataDirs[1] + "/color/icc/Generic RGB Profile.icc");
    EXPECT_EQ(P::profileIsoCoatedCMYKPath(), dataDirs[0] + "/color/icc/ISOcoated_v2_qmk.ICC");
    char buf[1024];
    // This overload reports 0 for success and writes the path without the trailing slash that the
    // QString version has.
    EXPECT_EQ(qmrk_ColorProfile_OSX::profileBasePath(short(-32763), buf, sizeof buf), 0);
    EXPECT_EQ(QString::fromUtf8(buf), dataHome() + "/icc");
    // Even "/icc" alone needs 5 bytes with its terminator, so 4 can never hold the path.
    EXPECT_NE(qmrk_ColorProfile_OSX::profileBasePath(short(-32763), buf, 4), 0) << "buffer too small";

    // The maker's folders exist only when created by someone else; nothing is created here.
    EXPECT_TRUE(P::profileBasePath_qmrk(P::eType_Camera).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(user));
    const QString camera = user + "Quellmarke Profiles/Camera Profiles/";
    EXPECT_EQ(P::profileFolder_qmrk(P::eType_Camera), camera) << "the intended folder, also before it exists";
    EXPECT_EQ(P::profileFolder_qmrk(P::eType_Base), user + "Quellmarke Profiles/");
    EXPECT_TRUE(P::profileFolder_qmrk(P::eProfileType(6)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(user)) << "nothing created";
    // mkpath also creates the parent "Quellmarke Profiles", which is why eType_Base resolves below
    // too, while the printer folder is still missing and gives an empty path.
    QDir().mkpath(camera);
    EXPECT_EQ(P::profileBasePath_qmrk(P::eType_Camera), camera);
    EXPECT_EQ(P::profileBasePath_qmrk(P::eType_Base), user + "Quellmarke Profiles/");
    EXPECT_TRUE(P::profileBasePath_qmrk(P::eType_Printer).isEmpty());
    EXPECT_TRUE(P::profileBasePath_qmrk(P::eProfileType(6)).isEmpty());
    // Removes the camera folder alone. The empty answer that follows shows that the disk is
    // checked on each call and no earlier result is kept.
    QDir(camera).removeRecursively();
    EXPECT_TRUE(P::profileBasePath_qmrk(P::eType_Camera).isEmpty());
}

TEST(ProfileFolders, ListsSortedByNameWithBaseNameFallback)
{
    const QString icc = dataHome() + "/icc/";
    const QString old = QString::fromLocal8Bit(qgetenv("HOME")) + "/.color/icc/";
    put(icc + "z.icc", iccProfile(cmsSigInputClass, cmsSigRgbData, "Zeta scanner"));
    // Two levels down, so the search has to descend into subfolders.
    put(icc + "sub/deeper/a.icc", iccProfile(cmsSigInputClass, cmsSigRgbData, "Alpha scanner"));
    put(icc + "dup1.icc", iccProfile(cmsSigInputClass, cmsSigRgbData, "Same"));
    put(icc + "dup2.icc", iccProfile(cmsSigInputClass, cmsSigRgbData, "Same"));
    // With no description the name falls back to the file name up to its first dot:
    // "My.Profile.icc" is listed as "My".
    put(icc + "My.Profile.icc", iccProfile(cmsSigInputClass, cmsSigRgbData, nullptr));
    put(icc + "gray.icc", iccProfile(cmsSigInputClass, cmsSigGrayData, "Grey scanner"));
    put(icc + "press.icc", iccProfile(cmsSigOutputClass, cmsSigCmykData, "Press"));
    put(icc + "wide.icc", iccProfile(cmsSigColorSpaceClass, cmsSigRgbData, "Wide space"));
    put(icc + "screen.icc", iccProfile(cmsSigDisplayClass, cmsSigRgbData, "Screen"));
    put(old + "legacy.icc", iccProfile(cmsSigInputClass, cmsSigRgbData, "Legacy"));
    // a profile of the system's folder (the last of the test's own $XDG_DATA_DIRS)
    const QString system = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).section(':', -1) + "/color/icc/";
    put(system + "installed.icc", iccProfile(cmsSigInputClass, cmsSigRgbData, "System scanner"));
    put(icc + "notes.txt", "not a profile");
    // A valid header over a broken body: listed, under its file's base name.
    QByteArray broken = iccProfile(cmsSigInputClass, cmsSigRgbData, "never read");
    // An ICC file has a 128-byte header, a 4-byte tag count and then the tag table, whose first
    // entry holds a 4-byte signature and then its offset, at byte 136. The new offset points far
    // past the end of the file, while the header stays intact for the class and colour space
    // filters.
    icctest::be32(broken.data() + 136, 0xFFFFFF00u);
    put(icc + "Broken.v2.icc", broken);

    const P::SignatureSet rgb{P::eColorSpace_RGB};
    const P::ProfileList input = P::getInputProfileList(rgb);
    const P::ProfileList expected = {
        E("Alpha scanner", icc + "sub/deeper/a.icc"), E("Broken", icc + "Broken.v2.icc"),
        E("Legacy", old + "legacy.icc"), E("My", icc + "My.Profile.icc"),
        // Equal names: the one found later (dup2 after dup1) comes first.
        E("Same", icc + "dup2.icc"), E("Same", icc + "dup1.icc"), E("System scanner", system + "installed.icc"),
        E("Zeta scanner", icc + "z.icc"),
    };
    ASSERT_EQ(input.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(input[i].name, expected[i].name) << i;
        EXPECT_EQ(input[i].path, expected[i].path) << i;
    }

    // An empty set means no filter on colour space: the 8 RGB inputs and gray.icc make 9.
    EXPECT_EQ(P::getInputProfileList({}).size(), expected.size() + 1) << "plus the grey one";
    const P::ProfileList output = P::getOutputProfileList({});
    ASSERT_EQ(output.size(), 1);
    EXPECT_EQ(output[0].name, QStringLiteral("Press"));
    // Display profiles count as colour spaces here, so screen.icc is listed beside wide.icc.
    const P::ProfileList spaces = P::getColorSpaceProfileList(rgb);
    ASSERT_EQ(spaces.size(), 2);
    EXPECT_EQ(spaces[0].name, QStringLiteral("Screen"));
    EXPECT_EQ(spaces[1].name, QStringLiteral("Wide space"));
    // 8 RGB inputs, the grey one, Press, Wide space and Screen make 12; notes.txt adds nothing.
    EXPECT_EQ(P::getProfileList({}, {}).size(), 12) << "empty sets: every profile of the tree";

    // This list is ordered by path, not by name, so dup1.icc precedes dup2.icc, the reverse of
    // their order above.
    const QStringList paths = qmrk_ColorProfile_OSX::getProfilePathList({P::eProfileClass_Input}, rgb);
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
}

TEST(ProfileFolders, CameraProfiles)
{
    const QString folder = qmrk_ColorProfileDCPIF::dcpProfileBasePath();
    EXPECT_EQ(folder, dataHome() + "/Adobe/CameraRaw/CameraProfiles/");
    // The folder does not exist yet, and that gives an empty list.
    EXPECT_TRUE(qmrk_ColorProfileDCPIF::getDcpProfileList().isEmpty());
    // A single byte is no camera profile, yet the file is listed: the entries here rest on file
    // names, not on content.
    put(folder + "b camera.dcp", "x");
    put(folder + "Cam.DCP", "x");
    put(folder + "Cam.v2.dcp", "x");
    put(folder + "readme.txt", "x");
    const P::ProfileList list = qmrk_ColorProfileDCPIF::getDcpProfileList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, QStringLiteral("Cam"));
    EXPECT_EQ(list[0].path, folder + "Cam.DCP");
    // Only the last suffix is dropped, unlike the ICC fallback, which would cut this name to
    // "Cam".
    EXPECT_EQ(list[1].name, QStringLiteral("Cam.v2"));
    // The order is case-sensitive: capital "C" sorts before small "b".
    EXPECT_EQ(list[2].name, QStringLiteral("b camera"));
}
