// The maker's dialect: spectrum block, linearization block, patch positions, and the blocks'
// refusals (which never fail the whole parse and never loop).
#include <gtest/gtest.h>

#include <string>

#include "CgatsTestSupport.h"
#include "QuellmarkeFile_Parser.h"

using Q = CgatsParse<QuellmarkeFile_Parser>;

namespace {

// Wraps the header lines under test in a minimal text that parses: four opening lines, one column
// and one data set. What ends up in errorText then comes from the header under test. The line feed
// behind the header is added here, so callers leave it off.
QByteArray withData(const std::string& header)
{
    return QByteArray::fromStdString("CGATS.17\nORIGINATOR \"o\"\nDESCRIPTOR \"d\"\nCREATED \"c\"\n" + header +
                                     "\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\nBEGIN_DATA\n1\nEND_DATA\n");
}

} // namespace

TEST(CgatsDialect, SpectrumBlock)
{
    // Both orders must give the same columns, so none can be made before all three values are
    // known.
    for (const char* block : {"SPECTRUM_START 380 SPECTRUM_END 730 SPECTRUM_INC 10",
                              "SPECTRUM_INC 10 SPECTRUM_END 730 SPECTRUM_START 380"}) {
        Q q(withData(std::string("BEGIN_SPECTRUM\n") + block + "\nEND_SPECTRUM\nBEGIN_SPECTRUM_X \"n\""));
        EXPECT_EQ(q.run(), 0);
        EXPECT_EQ(q.parser.spectrumStart(), 380);
        EXPECT_EQ(q.parser.spectrumEnd(), 730);
        EXPECT_EQ(q.parser.spectrumInc(), 10);
        // The token after END_SPECTRUM is the main parse's again.
        EXPECT_EQ(q.parser.errorText, "illegal keyword: <BEGIN_SPECTRUM_X>\n");
        const QStringList cols = q.parser.getDefinedColumns();
        // R_300 .. R_800 (101) come with the dialect; the block adds R_380 .. R_720 once more.
        EXPECT_EQ(cols.count("R_380"), 2);
        EXPECT_EQ(cols.count("R_720"), 2);
        // The end is exclusive: 380 to 720 in steps of 10 makes (730 - 380) / 10 = 35 new columns,
        // and R_730 keeps its single entry. Names already defined are listed again, so the size
        // grows by the full 35.
        EXPECT_EQ(cols.count("R_730"), 1);
        EXPECT_EQ(cols.size(), 35 + 3 + 101 + 35);
    }
}

// A refused block does not fail the parse: run() still returns 0. BEGIN_SPECTRUM is reported as
// illegal and the main parse resumes at the token that stopped the block. In the first case that
// is the second SPECTRUM_START, so it is reported again, while the first one was already consumed.
// Loose numbers such as the 400 draw no message.
TEST(CgatsDialect, SpectrumBlockRefusals)
{
    const struct
    {
        const char* block;
        const char* errors;
        // -1 stands for a value that was not set. Values read before the refusal stay, even when
        // no columns come of them.
        int start, end, inc;
    } cases[] = {
        {"SPECTRUM_START 380 SPECTRUM_START 400 END_SPECTRUM",
         "SPECTRUM_START is already defined\nillegal keyword: <BEGIN_SPECTRUM>\nillegal keyword: <SPECTRUM_START>\n"
         "illegal keyword: <END_SPECTRUM>\n",
         380, -1, -1},
        {"SPECTRUM_START 380.0 END_SPECTRUM",
         "INTEGER required as parameter of SPECTRUM_START\nillegal keyword: <BEGIN_SPECTRUM>\nillegal keyword: <END_SPECTRUM>\n",
         -1, -1, -1},
        {"SPECTRUM_START 380 END_SPECTRUM",
         "SPECTRUM_END is undefined\nSPECTRUM_INC is undefined\nillegal keyword: <BEGIN_SPECTRUM>\n"
         "illegal keyword: <END_SPECTRUM>\n",
         380, -1, -1},
        {"12 END_SPECTRUM", "illegal keyword: <BEGIN_SPECTRUM>\nillegal keyword: <END_SPECTRUM>\n", -1, -1, -1},
        // A misspelt word ends the block; it is the main parse's to report.
        {"SPECTRUM_START 380 SPECTRUM_STEP 10 END_SPECTRUM",
         "illegal keyword: <BEGIN_SPECTRUM>\nillegal keyword: <SPECTRUM_STEP>\nillegal keyword: <END_SPECTRUM>\n",
         380, -1, -1},
        // Steps of zero or less would never reach the end; absurd ranges define no columns.
        {"SPECTRUM_START 380 SPECTRUM_END 730 SPECTRUM_INC 0 END_SPECTRUM",
         "SPECTRUM_INC has to be positive\nillegal keyword: <BEGIN_SPECTRUM>\nillegal keyword: <END_SPECTRUM>\n", 380, 730, 0},
        {"SPECTRUM_START 380 SPECTRUM_END 730 SPECTRUM_INC -5 END_SPECTRUM",
         "SPECTRUM_INC has to be positive\nillegal keyword: <BEGIN_SPECTRUM>\nillegal keyword: <END_SPECTRUM>\n", 380, 730, -5},
        {"SPECTRUM_START 0 SPECTRUM_END 2000000000 SPECTRUM_INC 1 END_SPECTRUM",
         "SPECTRUM_START, SPECTRUM_END and SPECTRUM_INC give too many columns\nillegal keyword: <BEGIN_SPECTRUM>\n"
         "illegal keyword: <END_SPECTRUM>\n",
         0, 2000000000, 1},
    };
    for (const auto& c : cases) {
        Q q(withData(std::string("BEGIN_SPECTRUM\n") + c.block));
        EXPECT_EQ(q.run(), 0) << c.block;
        EXPECT_EQ(q.parser.errorText, c.errors) << c.block;
        EXPECT_EQ(q.parser.spectrumStart(), c.start) << c.block;
        EXPECT_EQ(q.parser.spectrumEnd(), c.end) << c.block;
        EXPECT_EQ(q.parser.spectrumInc(), c.inc) << c.block;
        // The same sum as for a good block but without its 35 columns: a refusal adds none, not
        // even some of them.
        EXPECT_EQ(q.parser.getDefinedColumns().size(), 35 + 3 + 101) << c.block;
    }
}

TEST(CgatsDialect, Linearization)
{
    // Each colour takes ten values, integers or floats mixed.
    Q q(withData("LINEARIZATION:\nCYAN: 0 1 2 3 4 5 6 7 8 9.5\nBLACK: 10 11 12 13 14 15 16 17 18 19\ncyan: 1"));
    EXPECT_EQ(q.run(), 0);
    EXPECT_TRUE(q.parser.hasLinearizationForColor("CYAN"));
    EXPECT_TRUE(q.parser.hasLinearizationForColor("BLACK"));
    // MAGENTA is a colour the block accepts but this text leaves out; both it and the unknown
    // GREEN answer false.
    EXPECT_FALSE(q.parser.hasLinearizationForColor("MAGENTA"));
    EXPECT_FALSE(q.parser.hasLinearizationForColor("GREEN"));
    EXPECT_DOUBLE_EQ(q.parser.linearizationValue("CYAN", 9), 9.5);
    EXPECT_DOUBLE_EQ(q.parser.linearizationValue("BLACK", 0), 10.0);
    // Valid indices are 0 to 9; reading on either side gives 0.0.
    EXPECT_DOUBLE_EQ(q.parser.linearizationValue("BLACK", 10), 0.0);
    EXPECT_DOUBLE_EQ(q.parser.linearizationValue("BLACK", -1), 0.0);
    // A lower-case label ends the block and is then an unknown header word.
    EXPECT_EQ(q.parser.errorText, "illegal keyword: <cyan:>\n");
    // Out-of-table indices are ignored, never written.
    q.parser.setLinearization(4, 0, 1.0);
    q.parser.setLinearization(0, 10, 1.0);
    q.parser.setLinearization(-1, -1, 1.0);
    // CYAN's first value was read as 0, so a stray 1.0 landing there would show.
    EXPECT_DOUBLE_EQ(q.parser.linearizationValue("CYAN", 0), 0.0);

    // Nine numbers are one short. X stops the block and is then reported by the main parse as
    // well, while the label MAGENTA: was already consumed.
    Q nine(withData("LINEARIZATION:\nMAGENTA: 1 2 3 4 5 6 7 8 9 X"));
    EXPECT_EQ(nine.run(), 0);
    EXPECT_EQ(nine.parser.errorText,
              "INTERGER or FLOAT value required as linearization value\nillegal keyword: <LINEARIZATION:>\n"
              "illegal keyword: <X>\n");
}

TEST(CgatsDialect, PatchPositionsAndLinearizationParser)
{
    // The string comes back without its quotes and with its bytes decoded as UTF-8.
    Q q(withData("RELATIVE_PATCH_POSITIONS_TR_YF \"0.1 0.2 \xc3\xa4\""));
    EXPECT_EQ(q.run(), 0);
    EXPECT_EQ(q.parser.getPatchPositionsString(), QString::fromUtf8("0.1 0.2 \xc3\xa4"));
    EXPECT_TRUE(q.parser.errorText.isEmpty());

    // A number in place of the string leaves the result null, not merely empty, and is passed over
    // without a message.
    Q n(withData("RELATIVE_PATCH_POSITIONS_TR_YF 12"));
    EXPECT_EQ(n.run(), 0);
    EXPECT_TRUE(n.parser.getPatchPositionsString().isNull());
    EXPECT_TRUE(n.parser.errorText.isEmpty());

    // This parser needs no CGATS header: it skips tokens until it meets LINEARIZATION: and returns
    // -1 if the text ends without one.
    CgatsParse<LinearizationParser> none(QByteArray("X Y 12\n"));
    EXPECT_EQ(none.run(), -1);
    CgatsParse<LinearizationParser> some(QByteArray("junk LINEARIZATION: YELLOW: 1 2 3 4 5 6 7 8 9 10"));
    EXPECT_EQ(some.run(), 0);
    EXPECT_TRUE(some.parser.hasLinearizationForColor("YELLOW"));
}
