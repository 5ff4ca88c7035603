// ICC profiles are opened up to 64 MiB, the limit of every reader of outside files: LittleCMS
// needs several times a profile's size to open it (a valid 200 MiB profile peaked at 1.6 GB), and
// no real profile comes near.

#include "IccTestProfiles.h"
#include "qmrk_ColorProfileIF.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

TEST(IccSizeLimit, ProfilesOverSixtyFourMebibytesAreRefused)
{
    // A valid profile whose header says it is one byte over the limit, with as many bytes.
    const qint64 size = 64LL * 1024 * 1024 + 1;
    const QByteArray valid = icctest::makeRgbProfile(4.3);
    ASSERT_TRUE(std::unique_ptr<qmrk_ColorProfileIF>(qmrk_ColorProfileIF::createProfile(valid)));
    QByteArray bytes = valid + QByteArray(int(size - valid.size()), '\0');
    icctest::be32(bytes.data(), quint32(size));
    EXPECT_FALSE(std::unique_ptr<qmrk_ColorProfileIF>(qmrk_ColorProfileIF::createProfile(bytes)));

    // The same as a file (sparse: the zeros take no disk), refused before it is read.
    QTemporaryDir dir;
    QFile f(dir.filePath("huge.icc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(valid.size()));
    ASSERT_TRUE(f.resize(size));
    f.close();
    EXPECT_FALSE(std::unique_ptr<qmrk_ColorProfileIF>(qmrk_ColorProfileIF::createProfile(f.fileName())));
}
