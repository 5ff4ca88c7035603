// The colour library's saves of a user's file (a profile copied, a tag written back to a
// profile's file, an image as a Photoshop document) on a disk that reports an error while it
// records a folder: the new file is in place, so each is a save and keeps the disk's error for
// the caller that tells the user; the file reads back whole (a profile, every tag of it, in LittleCMS).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "ColorSpaces.h"
#include "IccTestProfiles.h"
#include "IccTestSupport.h"
#include "platform/FileBeside.h"
#include "qmrk_ColorImageIF.h"
#include "qmrk_ColorProfileIF.h"
#include "vx_folder_sync_fault.h"
#include "vx_test_env.h"

namespace {

TEST(SavesWhereTheDiskFailsToRecordTheFolder, AFileInPlaceIsSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = icctest::makeRgbProfile(2.1);
    const QString own = dir.filePath("own.icc");
    ASSERT_FALSE(vxWriteFile(own, bytes).isEmpty());
    std::unique_ptr<qmrk_ColorProfileIF> profile(qmrk_ColorProfileIF::createProfile(own));
    ASSERT_TRUE(profile);
    std::unique_ptr<qmrk_ColorImageIF> image(qmrk_ColorImageIF::createColorImage(2, 1, kGray, 16, 1, 0, false));
    ASSERT_TRUE(image);

    struct Case
    {
        const char* what;
        QString path;
        std::function<bool()> save;
        std::function<bool(const QString&)> whole;
        // a profile, which LittleCMS must read whole
        bool profile;
    };
    const Case cases[] = {
        {"a profile saved as another file", dir.filePath("copy.icc"), [&] { return profile->save(dir.filePath("copy.icc")); },
         [&](const QString& path) { return vxReadFile(path) == bytes; }, true},
        {"a profile's tag written back to its file", own,
         [&] {
             QByteArray targ = icctest::textElement("IT8");
             quint32 size = quint32(targ.size());
             int status = -1;
             return profile->setProfileTag(icctest::sig("targ"), &size, targ.data(), &status) && status == 0;
         },
         [](const QString& path) { return vxReadFile(path).contains("IT8"); }, true},
        {"an image as a Photoshop document", dir.filePath("image.psd"),
         [&] { return image->saveAsPSD(dir.filePath("image.psd")); },
         [](const QString& path) { return vxReadFile(path).startsWith("8BPS"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vxFolderSyncError = EIO;
        vx_platform::clearLastSaveFailure();
        const bool saved = c.save();
        vxFolderSyncError = 0;
        EXPECT_TRUE(saved);
        EXPECT_EQ(vx_platform::lastSaveFailure(), vx_platform::kSaveNotRecorded);
        EXPECT_TRUE(c.whole(c.path)) << c.path.toStdString();
        if (c.profile)
            expectLittleCMSReads(readBytes(c.path.toStdString()), {"desc"});
    }
}

} // namespace
