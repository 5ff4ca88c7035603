// Factory dispatch, built-in resources and the colour-space helpers.

#include "IccTestProfiles.h"
#include "qmrk_ColorProfileIF.h"
#include "qmrk_ColorResourceIF.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "vx_test_env.h"

#include <memory>

using P = qmrk_ColorProfileIF;
using Ptr = std::unique_ptr<P>;

// createProfile chooses a reader by the leading bytes and the length, and returns null when that
// reader refuses the data.
TEST(ProfileFactories, ByteDispatch)
{
    const QByteArray icc = icctest::makeRgbProfile(2.1);
    struct Case { QByteArray bytes; bool valid; const char* what; };
    // The length decides as well as the marker: four bytes of IIRC are still ICC input, while 4 +
    // 64 = 68 bytes go to the other reader. The comparison is exact in letter case.
    const Case cases[] = {
        {QByteArray("IIRC"), false, "exactly IIRC goes to the ICC reader and is refused"},
        {QByteArray("IIRC") + QByteArray(64, '\0'), false, "camera-profile reader: no matrix, no curve, refused"},
        {QByteArray("iirc") + QByteArray(64, '\0'), false, "lower case: ICC reader, refused"},
        {QByteArray("MMRC") + QByteArray(64, '\0'), false, "MMRC: ICC reader, refused"},
        {QByteArray(), false, "empty"},
        {icc, true, "an ICC profile"},
    };
    for (const Case& c : cases) {
        Ptr p(P::createProfile(c.bytes));
        EXPECT_EQ(p != nullptr, c.valid) << c.what;
    }
    // More than four bytes starting with IIRC go to the camera-profile reader, never the ICC one.
    Ptr cam(P::createProfile(QByteArray("IIRC") + icc));
    // Either outcome is fine for this mixed content, a refusal or a camera profile. What must not
    // come back is an ICC profile found behind the marker.
    EXPECT_TRUE(!cam || cam->isDCP());
    Ptr p(P::createProfile(icc));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isDCP());
    // The bytes come back unchanged, and a profile made from memory has no path.
    EXPECT_EQ(p->buffer(), icc);
    EXPECT_TRUE(p->path().isEmpty());
}

// For files the suffix chooses the reader, not the content, and its letter case counts.
TEST(ProfileFactories, PathDispatch)
{
    QTemporaryDir dir;
    const QByteArray icc = icctest::makeRgbProfile(2.1);
    // ".DCP" in capitals is not the camera-profile suffix: ICC bytes open as an ICC profile.
    const QString upper = vxWriteFile(dir.filePath("cam.DCP"), icc);
    // A profile opened from disk remembers its path, in contrast to one made from bytes.
    Ptr a(P::createProfile(upper));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->isDCP());
    EXPECT_EQ(a->path(), upper);
    // Camera-profile content under ".DCP" goes to the ICC reader and is refused.
    const QString tiff = vxWriteFile(dir.filePath("tiff.DCP"), QByteArray("IIRC") + QByteArray(64, '\0'));
    EXPECT_FALSE(Ptr(P::createProfile(tiff)));
    // ".dcp" goes to the camera-profile reader, even with ICC content, which it refuses.
    EXPECT_FALSE(Ptr(P::createProfile(vxWriteFile(dir.filePath("x.dcp"), icc))));
    EXPECT_FALSE(Ptr(P::createProfile(dir.filePath("missing.icc"))));

    // Built-in folder: letter case counts.
    const QString zenta = qmrk_ColorResourceIF::ICCProfilePath(qmrk_ColorResourceIF::eZentaRGB);
    EXPECT_EQ(zenta, QStringLiteral(":/qmrk_Color/Resources/ICC Profiles/ZentaRGB.icc"));
    Ptr z(P::createProfile(zenta));
    // The resource path is recognised and its bytes are loaded, so the result behaves like a
    // profile made from memory.
    ASSERT_TRUE(z);
    EXPECT_TRUE(z->path().isEmpty()) << "made from the resource's bytes";
    EXPECT_FALSE(Ptr(P::createProfile(QStringLiteral(":/qmrk_color/Resources/ICC Profiles/ZentaRGB.icc"))));
    EXPECT_TRUE(qmrk_ColorResourceIF::ICCProfileBuffer(QStringLiteral(":/qmrk_color/Resources/ICC Profiles/ZentaRGB.icc")).isEmpty());
    // This file exists and holds a good profile, yet the result is empty: the function serves
    // built-in resources only, not paths on disk.
    EXPECT_TRUE(qmrk_ColorResourceIF::ICCProfileBuffer(upper).isEmpty());
    // A value outside the enum yields the bare folder with no file name, and reading a buffer for
    // it gives an empty array.
    EXPECT_EQ(qmrk_ColorResourceIF::ICCProfilePath(qmrk_ColorResourceIF::eICCProfile(7)),
              QStringLiteral(":/qmrk_Color/Resources/ICC Profiles/"));
    EXPECT_TRUE(qmrk_ColorResourceIF::ICCProfileBuffer(qmrk_ColorResourceIF::eICCProfile(7)).isEmpty());
}

// A copy is made either from the path or from the bytes, depending on how the original came about.
TEST(ProfileFactories, CopiesAndDeletedFiles)
{
    QTemporaryDir dir;
    const QString path = vxWriteFile(dir.filePath("p.icc"), icctest::makeRgbProfile(2.1));
    Ptr file(P::createProfile(path));
    ASSERT_TRUE(file);
    Ptr copy(P::createProfile(*file));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->path(), path) << "a copy of a path-based profile opens the same file";
    Ptr mem(P::createZentaRGBProfile());
    Ptr memCopy(P::createProfile(*mem));
    ASSERT_TRUE(memCopy);
    // This profile came from memory, so its copy has to carry the bytes.
    EXPECT_EQ(memCopy->buffer(), mem->buffer());

    // The file goes away: invalid, no bytes, the path stays; copying it gives null.
    QFile::remove(path);
    // The object was valid before the removal, so validity and bytes follow the file's present
    // state and are not kept from the time of opening.
    EXPECT_FALSE(file->isValid());
    EXPECT_TRUE(file->buffer().isEmpty());
    EXPECT_EQ(file->path(), path);
    EXPECT_FALSE(Ptr(P::createProfile(*file)));
}

// Checks that callers still get a usable profile without a display, while the direct get and set
// calls report failure.
TEST(ProfileFactories, SystemProfileFallsBackToSRGB)
{
    // No X11 display in the tests: the system and display profiles are sRGB.
    Ptr sys(P::createSysProfile());
    ASSERT_TRUE(sys);
    EXPECT_EQ(sys->description(), QStringLiteral("sRGB IEC61966-2.1"));
    Ptr mon(P::createMonitorProfileFromId(3));
    ASSERT_TRUE(mon);
    EXPECT_EQ(mon->profileClass(), P::eProfileClass_Display);
    // A marker value: a failing getSysProfile must leave the caller's string as it was and report
    // the reason through status.
    QString path = QStringLiteral("unchanged");
    int status = 0;
    EXPECT_FALSE(P::getSysProfile(1, &path, &status));
    EXPECT_NE(status, 0);
    EXPECT_EQ(path, QStringLiteral("unchanged"));
    EXPECT_FALSE(P::setSysProfile(1, QStringLiteral("/x.icc"), &status));
    EXPECT_NE(status, 0);
}

// Checks the mapping between colour spaces and channel counts in both directions.
TEST(ProfileFactories, ColorSpaceHelpers)
{
    using S = QSet<quint32>;
    struct Row { const char* space; int channels; bool multi; };
    // In these rows a space counts as multi-channel exactly when it has 5 or more channels. The
    // first character of the CLR names is a hexadecimal digit, so ACLR has 10 and FCLR 15. 2CLR to
    // 4CLR and MCH9 are not supported and give 0.
    const Row rows[] = {
        {"GRAY", 1, false}, {"RGB ", 3, false}, {"Lab ", 3, false}, {"XYZ ", 3, false}, {"CMY ", 3, false},
        {"CMYK", 4, false}, {"2CLR", 0, false}, {"3CLR", 0, false}, {"4CLR", 0, false}, {"5CLR", 5, true},
        {"9CLR", 9, true}, {"ACLR", 10, true}, {"FCLR", 15, true}, {"MCH5", 5, true}, {"MCH8", 8, true},
        {"MCH9", 0, false}, {"    ", 0, false},
    };
    for (const Row& r : rows) {
        // Packs the four characters with the first in the top byte: GRAY becomes 0x47524159. Going
        // through quint8 keeps a negative char from spreading its sign into the higher bytes.
        const quint32 s = (quint32(quint8(r.space[0])) << 24) | (quint32(quint8(r.space[1])) << 16)
                        | (quint32(quint8(r.space[2])) << 8) | quint32(quint8(r.space[3]));
        EXPECT_EQ(P::colorChannelsFromSpace(s), r.channels) << r.space;
        EXPECT_EQ(P::isMultiChannelSpace(s), r.multi) << r.space;
    }
    EXPECT_EQ(P::colorSpaceFromChannels(1), P::eColorSpace_Gray);
    // 3 and 4 give None here although spaces with those counts exist; colorSpacesFromChannels is
    // the call that lists them.
    for (int n : {0, 2, 3, 4, 16, -1})
        EXPECT_EQ(P::colorSpaceFromChannels(n), P::eColorSpace_None) << n;
    EXPECT_EQ(P::colorSpaceFromChannels(5), P::eColorSpace_5CLR);
    EXPECT_EQ(P::colorSpaceFromChannels(10), P::eColorSpace_ACLR);
    EXPECT_EQ(P::colorSpaceFromChannels(15), P::eColorSpace_FCLR);
    // The extra parentheses keep the macro from splitting the set at its commas.
    EXPECT_EQ(P::colorSpacesFromChannels(3), (S{P::eColorSpace_XYZ, P::eColorSpace_Lab, P::eColorSpace_RGB, P::eColorSpace_CMY}));
    EXPECT_EQ(P::colorSpacesFromChannels(6), (S{P::eColorSpace_6CLR, P::eColorSpace_MCH6}));
    // 6 channels have both a CLR and an MCH name, but 12 has only CCLR.
    EXPECT_EQ(P::colorSpacesFromChannels(12), (S{P::eColorSpace_CCLR}));
    // An unsupported count yields a set holding None, not an empty set, so testing for emptiness
    // would not detect it.
    EXPECT_EQ(P::colorSpacesFromChannels(2), (S{P::eColorSpace_None}));
    EXPECT_EQ(P::colorSpacesFromChannels(4), (S{P::eColorSpace_CMYK}));
}
