// The names of a folder whose bytes are no text in the system's encoding of file names, and the
// readable form they are told by: what is UTF-8 as its characters, every other byte as "\xNN".
// Forms that a lax decoder takes for characters (overlong, surrogates, past U+10FFFF, cut short)
// are bytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "FolderNames.h"
#include "vx_test_env.h"

namespace {

TEST(FolderNames, NamesThatAreNoUtf8AreShownByTheirBytes)
{
    const struct
    {
        QByteArray bytes;
        QString readable;
    } cases[] = {
        {"Caf\xc3\xa9.xml", QStringLiteral("Caf\u00e9.xml")},
        {"Caf\xe9.xml", "Caf\\xE9.xml"},
        {"\xf0\x9f\x8e\xa8 Studio", QStringLiteral("\U0001F3A8 Studio")},
        {"over\xc0\xaflong", "over\\xC0\\xAFlong"},
        {"sur\xed\xa0\x80rogate", "sur\\xED\\xA0\\x80rogate"},
        {"past\xf4\x90\x80\x80", "past\\xF4\\x90\\x80\\x80"},
        {"cut\xe2\x82", "cut\\xE2\\x82"},
        {"\xff", "\\xFF"},
    };
    for (const auto& k : cases) EXPECT_EQ(vx_platform::readableFileName(k.bytes), k.readable) << k.bytes.toHex().constData();
}

// Only names that do not come back from their text, not hidden, of the suffix; in the order of
// their bytes. A UTF-8 system is needed: elsewhere (Latin-1) every byte is text.
TEST(FolderNames, OnlyNamesWhoseBytesDoNotComeBackAreFound)
{
    if (QFile::encodeName(QFile::decodeName("\xe9")) == "\xe9") GTEST_SKIP() << "every byte is text here";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/folder-names";
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QByteArray& name : {QByteArray("Good.xml"), QByteArray("Caf\xc3\xa9.xml"), QByteArray("Caf\xe9.xml"),
                                  QByteArray("Bad\xff.XML"), QByteArray(".Hidden\xff.xml"), QByteArray("Other\xff.txt")}) {
        const int fd = ::open((QFile::encodeName(folder) + "/" + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << name.constData();
        ::close(fd);
    }
    EXPECT_EQ(vx_platform::namesNotInTheFileNameEncoding(folder, ".xml", false),
              QStringList({"Bad\\xFF.XML", "Caf\\xE9.xml"}));
    EXPECT_EQ(vx_platform::namesNotInTheFileNameEncoding(folder, ".xml", true), QStringList({"Caf\\xE9.xml"}));
    EXPECT_TRUE(vx_platform::namesNotInTheFileNameEncoding(folder + "/none", ".xml", true).isEmpty());
}

} // namespace
