// The file-name check and its replacing form.
#include <gtest/gtest.h>

#include <QFile>

#include "vx_FileName.h"

namespace {
// Put together with QChar(0) because a plain literal would end at the NUL.
QString withNul() { return QString("a") + QChar(0) + "b"; }
// A high surrogate with no low one after it, which has no valid UTF-8 form.
QString loneHalf() { return QString("a") + QChar(0xD800) + "b"; }
QString pair() { return QString("a") + QChar(0xD83D) + QChar(0xDE00); }  // an emoji
} // namespace

TEST(FileName, Check)
{
    const struct
    {
        QString name;
        bool safe;
    } cases[] = {
        {"Studio.icc", true},
        {"Canon EOS 5D Mk3 - Chart.icc", true},
        {"Zürich Ærø.xml", true},
        {pair(), true},
        {"A.B", true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden.xml", false},
        {"a/b", false},
        {"../up", false},
        {"a\\b", false},
        {withNul(), false},
        {"a\nb", false},
        {"a\tb", false},
        {QString("a") + QChar(0x7f), false},
        {QString("a") + QChar(0x85), false},
        {loneHalf(), false},
        {QString(255, 'a'), true},
        {QString(256, 'a'), false},
        {QString(127, QChar(0xE4)), true},   // 254 bytes in UTF-8
        {QString(128, QChar(0xE4)), false},  // 256 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(vx_isSafeFileName(c.name), c.safe) << c.name.toStdString();
    // Only the length, counted in bytes, makes a name too long.
    EXPECT_FALSE(vx_isFileNameTooLong(QString(255, 'a')));
    EXPECT_FALSE(vx_isFileNameTooLong(QString(127, QChar(0xE4))));
    // Unsafe because of the slash, yet not too long: the two checks answer different questions.
    EXPECT_FALSE(vx_isFileNameTooLong("a/b"));
    EXPECT_TRUE(vx_isFileNameTooLong(QString(256, 'a')));
    EXPECT_TRUE(vx_isFileNameTooLong(QString(128, QChar(0xE4))));
}

TEST(FileName, ReplacingForm)
{
    // Only the first dot of ".." is replaced, which is enough to make it an ordinary name. An
    // empty base becomes "_", since ".xml" alone would be a hidden file.
    const struct
    {
        QString base, suffix, expected;
    } cases[] = {
        {"Canon EOS 5D", ".xml", "Canon EOS 5D"},
        {"a/b\\c", "", "a_b_c"},
        {".hidden", "", "_hidden"},
        {"..", "", "_."},
        {"", ".xml", "_"},
        {withNul(), "", "a_b"},
        {"x\ny\x1f", "", "x_y_"},
        {loneHalf(), "", "a_b"},
        {pair(), "", pair()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx_safeFileName(c.base, c.suffix), c.expected) << c.base.toStdString();
        // The suffix is added before the check, as the name has to be safe as a whole.
        EXPECT_TRUE(vx_isSafeFileName(vx_safeFileName(c.base, c.suffix) + c.suffix)) << c.base.toStdString();
    }
    // Cut to fit with the suffix, never inside a character.
    const QString longName = vx_safeFileName(QString(300, QChar(0xE4)), ".xml");
    EXPECT_LE(QFile::encodeName(longName + ".xml").size(), 255);
    // The suffix takes 4 of the 255 bytes and leaves 251; at 2 bytes each, 125 characters fit,
    // which makes 254 in all. The lower bound catches a cut that drops more than it must.
    EXPECT_GE(QFile::encodeName(longName + ".xml").size(), 254);
    EXPECT_TRUE(vx_isSafeFileName(longName + ".xml"));
    QString emojis;
    // mid(1) drops the leading "a" and leaves two UTF-16 units, 4 bytes in UTF-8. The 400 bytes
    // exceed the 251 left beside ".icc", so at most 62 emojis can stay.
    for (int i = 0; i < 100; ++i)
        emojis += pair().mid(1);
    const QString cut = vx_safeFileName(emojis, ".icc");
    EXPECT_TRUE(vx_isSafeFileName(cut + ".icc"));
    EXPECT_EQ(cut.size() % 2, 0) << "whole surrogate pairs";
}
