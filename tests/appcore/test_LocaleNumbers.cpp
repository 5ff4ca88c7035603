// Figures as people read and type them, in the interface language (the default locale).
#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <optional>

#include "vx_LocaleNumbers.h"

namespace {

// The default locale of one case, the previous one back afterwards.
struct InterfaceLanguage
{
    // The member previous is initialised before this body runs, and a default-constructed QLocale
    // copies the current default, so it holds the locale to go back to.
    explicit InterfaceLanguage(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
    ~InterfaceLanguage() { QLocale::setDefault(previous); }
    const QLocale previous;
};

TEST(LocaleNumbers, WrittenAsTheInterfaceLanguageWritesThem)
{
    // The fixed forms keep trailing zeros and the sign of a value rounded to zero; the short form
    // drops both, so 6.0 gives "6" and -0.04 gives "0". The general form takes no number of
    // decimals and turns to an exponent for 1e-5.
    const struct
    {
        QLocale::Language language;
        double value;
        const char *fixed1, *fixed2, *shortOne, *general;
    } cases[] = {
        {QLocale::German, 4.5, "4,5", "4,50", "4,5", "4,5"},
        {QLocale::German, 28.123, "28,1", "28,12", "28,1", "28,123"},
        {QLocale::German, 1234.5, "1234,5", "1234,50", "1234,5", "1234,5"}, // no group separator
        {QLocale::German, 6.0, "6,0", "6,00", "6", "6"},
        {QLocale::German, -0.04, "-0,0", "-0,04", "0", "-0,04"},
        {QLocale::German, 1e-5, "0,0", "0,00", "0", "1e-05"},
        {QLocale::English, 1234.5, "1234.5", "1234.50", "1234.5", "1234.5"},
        {QLocale::English, 5.657, "5.7", "5.66", "5.7", "5.657"},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the default locale is put back before the next case.
        const InterfaceLanguage language(c.language);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(vx_numberText(c.value, 1), c.fixed1);
        EXPECT_EQ(vx_numberText(c.value, 2), c.fixed2);
        EXPECT_EQ(vx_shortNumberText(c.value, 1), c.shortOne);
        EXPECT_EQ(vx_generalNumberText(c.value), c.general);
    }
}

TEST(LocaleNumbers, SignedFiguresCarryTheirSignUnlessTheyRoundToZero)
{
    // The sign follows the rounded figure, not the value: 0.96 becomes "+1,0", while 0.04 and
    // -0.04 both become "0,0". The double nearest to -0.35 lies slightly closer to zero, hence
    // "-0.3" and not "-0.4".
    const struct
    {
        QLocale::Language language;
        double value;
        const char* signed1;
    } cases[] = {
        {QLocale::German, 1.0, "+1,0"},  {QLocale::German, 0.96, "+1,0"}, {QLocale::German, -1.24, "-1,2"},
        {QLocale::German, 0.04, "0,0"},  {QLocale::German, -0.04, "0,0"}, {QLocale::German, 1234.5, "+1234,5"},
        {QLocale::English, 1.0, "+1.0"}, {QLocale::English, -0.35, "-0.3"},
    };
    for (const auto& c : cases) {
        const InterfaceLanguage language(c.language);
        EXPECT_EQ(vx_signedNumberText(c.value, 1), c.signed1) << c.value;
    }
}

TEST(LocaleNumbers, ReadInTheInterfaceLanguageOrWithAPointAndNeverInPart)
{
    const std::optional<double> none;
    // German takes a comma or a point as the decimal mark, English only the point. A group
    // separator is refused, so "1.234,5" gives no value rather than 1.234 or 1234.5.
    const struct
    {
        QLocale::Language language;
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {QLocale::German, "4,5", 4.5},   {QLocale::German, "4.5", 4.5},   {QLocale::German, " 4,5 ", 4.5},
        {QLocale::German, "4,", 4.0},    {QLocale::German, "-2,25", -2.25}, {QLocale::German, "1e3", 1000.0},
        {QLocale::German, "4,5x", none}, {QLocale::German, "abc", none},  {QLocale::German, "", none},
        {QLocale::German, "4,5.1", none}, {QLocale::German, "1.234,5", none}, {QLocale::German, "inf", none},
        {QLocale::German, "nan", none},
        {QLocale::English, "4.5", 4.5},  {QLocale::English, "4,5", none}, {QLocale::English, "1,234.5", none},
    };
    for (const auto& c : cases) {
        const InterfaceLanguage language(c.language);
        const std::optional<double> v = vx_numberFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(v.has_value(), c.value.has_value()) << c.text;
        // A mismatch reported just above does not end the test, so both sides are checked before
        // they are dereferenced.
        if (v && c.value) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

} // namespace
