// The profile library's saves on a disk that reports an error while it records a folder: the new
// file is in place, so each save is a save (status 0) and keeps the disk's error for the caller
// that tells the user; the file reads back whole, a profile in LittleCMS.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ColorScience/IccSignature.h"
#include "ColorSync_Utils.h"
#include "PolyData.h"
#include "PolyGamut.h"
#include "IccTestSupport.h"
#include "platform/FileBeside.h"
#include "platform/PrivateTempFolder.h"
#include "vx_folder_sync_fault.h"
#include "vx_test_env.h"

namespace {

const QString kProfile = QStringLiteral(VX_TEST_DATA_DIR "/colorsync/trc22.icc");

TEST(SavesWhereTheDiskFailsToRecordTheFolder, AFileInPlaceIsSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray profile = vxReadFile(kProfile);
    ASSERT_FALSE(profile.isEmpty());
    const std::vector<uint8_t> profileBytes(profile.begin(), profile.end());
    const QByteArray targ = QByteArray("text", 4) + QByteArray(4, '\0') + "CGATS.17\nEND\n";
    CS_SetNullProfileFolder(dir.path().toUtf8().constData());
    float cells[GamutMAP::cGamutCellFloats] = {50, 0, 20, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    GamutMAP map{1, 1, cells};

    struct Case
    {
        const char* what;
        QString path;
        std::function<short()> save;
        // what the file at path must be afterwards
        std::function<bool(const QString&)> whole;
        // a profile, which LittleCMS must read whole
        bool profile;
    };
    const Case cases[] = {
        {"a whole profile", dir.filePath("saved.icc"),
         [&] { return CS_SaveProfileToDisk(dir.filePath("saved.icc").toUtf8().constData(), profileBytes); },
         [&](const QString& path) { return vxReadFile(path) == profile; }, true},
        {"a profile's tag written back to its file", dir.filePath("tagged.icc"),
         [&]() -> short {
             if (!QFile::copy(kProfile, dir.filePath("tagged.icc"))
                 || !QFile::setPermissions(dir.filePath("tagged.icc"), QFile::ReadOwner | QFile::WriteOwner))
                 return -100;
             CSProfile* p = nullptr;
             if (CS_OpenProfilePath(dir.filePath("tagged.icc").toUtf8().constData(), &p) != 0) return -101;
             const std::unique_ptr<CSProfile> owned(p);
             return CS_ProfWriteTagPtr(p, iccSignature("targ"), targ.constData(), uint32_t(targ.size()));
         },
         [&](const QString& path) { return vxReadFile(path).contains("CGATS.17\nEND\n"); }, true},
        // (of the profile the case before gave its 'targ')
        {"the 'targ' text of a profile", dir.filePath("targ.txt"),
         [&] {
             return CS_SaveTargTagToTextFile(dir.filePath("tagged.icc").toUtf8().constData(),
                                             dir.filePath("targ.txt").toUtf8().constData());
         },
         [](const QString& path) { return vxReadFile(path) == "CGATS.17\nEND\n"; }, false},
        {"the generic Lab profile", dir.filePath("Generic Lab Profile.icc"), [] { return CS_MakeNullProfile("(c) test"); },
         [](const QString& path) { return !vxReadFile(path).isEmpty(); }, true},
        {"a gamut map in the working folder", vx_platform::privateTempFolder() + "/Hull.txt",
         [&] { return WriteGamutMap("Hull.txt", &map); },
         [](const QString& path) { return vxReadFile(path).startsWith("Gamut Map\n"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vxFolderSyncError = EIO;
        vx_platform::clearLastSaveFailure();
        const short status = c.save();
        vxFolderSyncError = 0;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(vx_platform::lastSaveFailure(), vx_platform::kSaveNotRecorded);
        EXPECT_TRUE(c.whole(c.path)) << c.path.toStdString();
        if (c.profile)
            expectLittleCMSReads(readBytes(c.path.toStdString()), {"desc"});
    }
}

} // namespace
