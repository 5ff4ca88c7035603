// The single-value readers of CGATS and chart text files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CgatsKeywordReaders.h"
#include "CgatsTokenizer.h"
#include "ColorScience/Curves.h"
#include "PatchDataCodes.h"
#include "vx_test_env.h"

namespace {


// A path that is expected not to exist. StringExists and hasSpectrum answer it with false, the
// Collect functions with kPDFileErr.
const std::string kMissing = "/nonexistent/vexa5/file.txt";

} // namespace

TEST(CgatsTokenizer, LinesTokensAndValues)
{
    const char text[] = "A\r\n\r\n  B C\n\nD";
    const char* p = text;
    // The bytes left after p. The readers advance p and lower n together, so both must be passed
    // on unchanged from one call to the next.
    long n = long(std::strlen(text));
    EXPECT_FALSE(GetNextLine(&p, &n));
    EXPECT_EQ(*p, 'B');  // "\r\n\r\n" is one line end; blanks are skipped
    EXPECT_FALSE(GetNextToken(&p, &n));
    EXPECT_EQ(*p, 'C');
    EXPECT_FALSE(GetNextLine(&p, &n));
    EXPECT_EQ(*p, 'D');
    // True means that the text ended before another line was found: D has no line end after it, so
    // n drops to 0. SkipWhiteSpace gives the same answer when called with nothing left.
    EXPECT_TRUE(GetNextLine(&p, &n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(SkipWhiteSpace(&p, &n));

    // Room for seven characters and the terminating zero, so the eight characters of "Some One"
    // lose their last one. The cut still counts as success.
    char out[8];
    EXPECT_TRUE(GetThisString("ORIGINATOR \"Some One\"  \n", "ORIGINATOR", out, sizeof out));
    EXPECT_STREQ(out, "Some On");  // cut to the buffer
    // An unquoted value loses the blanks and tabs on both sides; the quoted one above keeps its
    // inner blank.
    EXPECT_TRUE(GetThisString("SPECTRUM_INC\t 10 \t\n", "SPECTRUM_INC", out, sizeof out));
    EXPECT_STREQ(out, "10");
    EXPECT_TRUE(GetThisString("SERIAL", "SERIAL", out, sizeof out));  // no value, never past the end
    EXPECT_STREQ(out, "");
    // An empty keyword matches nothing, and a keyword must stand at the very start of the text:
    // SERIAL inside XSERIAL is no match.
    EXPECT_FALSE(GetThisString("SERIAL 1", "", out, sizeof out));
    EXPECT_FALSE(GetThisString("XSERIAL 1", "SERIAL", out, sizeof out));
}

TEST(CgatsKeywords, StringsAndComments)
{
    // Three forms of value: one in single quotes that contains a blank, a bare one ended by a tab,
    // and a quoted one that is never closed.
    const std::string chart = vxWriteSandboxFile("chart.txt", "LAYOUT TOP_LEFT\nCameraMake='Canon EOS'\tx\r\nMaxValue=65535\tn\n"
                                                     "Open='no end");
    EXPECT_TRUE(StringExists(chart.c_str(), "TOP_LEFT"));
    EXPECT_FALSE(StringExists(chart.c_str(), "BY_COLUMNS"));
    EXPECT_FALSE(StringExists(kMissing.c_str(), "TOP_LEFT"));

    char value[64];
    ASSERT_EQ(CollectTheString(chart.c_str(), "CameraMake=", value, sizeof value), kPDNoErr);
    EXPECT_STREQ(value, "Canon EOS");
    ASSERT_EQ(CollectTheString(chart.c_str(), "MaxValue=", value, sizeof value), kPDNoErr);
    EXPECT_STREQ(value, "65535");
    EXPECT_EQ(CollectTheString(chart.c_str(), "Open=", value, sizeof value), kPDFileErr);  // runs to the end
    EXPECT_EQ(CollectTheString(chart.c_str(), "Absent=", value, sizeof value), kPDFileErr);
    EXPECT_EQ(CollectTheString(kMissing.c_str(), "CameraMake=", value, sizeof value), kPDFileErr);
    // Three characters and the zero fit. A value cut to the buffer is still kPDNoErr, so the
    // status doesn't tell the caller that text was lost.
    char small[4];
    ASSERT_EQ(CollectTheString(chart.c_str(), "CameraMake=", small, sizeof small), kPDNoErr);
    EXPECT_STREQ(small, "Can");

    // The comment starts after the line end of BEGIN_COMMENT and runs up to END_COMMENT. The line
    // end after 12 and the two blanks before END_COMMENT therefore belong to the result.
    const std::string comment = vxWriteSandboxFile("comment.txt", "HEAD\nBEGIN_COMMENT\n12\n  END_COMMENT\n");
    ASSERT_EQ(CollectTheComment(comment.c_str(), value, sizeof value), kPDNoErr);
    EXPECT_STREQ(value, "12\n  ");
    // Without END_COMMENT the text is not taken as a comment that runs to the end of the file; the
    // call fails.
    const std::string open = vxWriteSandboxFile("open.txt", "BEGIN_COMMENT\n12\n");
    EXPECT_EQ(CollectTheComment(open.c_str(), value, sizeof value), kPDFileErr);
    EXPECT_EQ(CollectTheComment(kMissing.c_str(), value, sizeof value), kPDFileErr);
}

TEST(CgatsKeywords, ChannelsAndDimensions)
{
    // CollectTheChannel is given no buffer size, so the caller has to provide the full
    // kCD_ChannelNameSize bytes.
    char name[kCD_ChannelNameSize];
    // A file far shorter than the 5000-byte window.
    const std::string small = vxWriteSandboxFile("channels.txt", "COLOR_CHANNEL_2 \"Magenta ink\"\nCOLOR_CHANNEL_1 Cyan\n");
    // The index counts from 0 but the keywords from 1: index 0 looks for COLOR_CHANNEL_1, which is
    // on the second line here, so the order of the lines doesn't matter.
    ASSERT_EQ(CollectTheChannel(small.c_str(), 0, name), kPDNoErr);
    EXPECT_STREQ(name, "Cyan");
    ASSERT_EQ(CollectTheChannel(small.c_str(), 1, name), kPDNoErr);
    // The name ends at the first blank even inside quotes, so "Magenta ink" comes back without its
    // second word.
    EXPECT_STREQ(name, "Magenta");
    EXPECT_EQ(CollectTheChannel(small.c_str(), 2, name), kPDFileErr);
    EXPECT_EQ(CollectTheChannel(kMissing.c_str(), 0, name), kPDFileErr);
    // Index 0 also finds COLOR_CHANNEL_10 when it comes first.
    const std::string ten = vxWriteSandboxFile("ten.txt", "COLOR_CHANNEL_10 Grey\nCOLOR_CHANNEL_1 Cyan\n");
    ASSERT_EQ(CollectTheChannel(ten.c_str(), 0, name), kPDNoErr);
    EXPECT_STREQ(name, "Grey");
    // Beyond the window, and a name longer than the field.
    const std::string late = vxWriteSandboxFile("late.txt", std::string(5000, '#') + "\nCOLOR_CHANNEL_1 Cyan\n");
    // The 5000 filler characters use up the window, so the keyword behind them isn't seen and the
    // channel counts as absent.
    EXPECT_EQ(CollectTheChannel(late.c_str(), 0, name), kPDFileErr);
    const std::string longName = vxWriteSandboxFile("long.txt", "COLOR_CHANNEL_1 " + std::string(80, 'x') + "\n");
    ASSERT_EQ(CollectTheChannel(longName.c_str(), 0, name), kPDNoErr);
    EXPECT_EQ(std::strlen(name), kCD_ChannelNameSize - 1);

    int rows = 0, columns = 0;
    const std::string dims = vxWriteSandboxFile("dims.txt", "NUMBER_ROWS\t 4\nX\nNUMBER_COLUMNS 6\n");
    ASSERT_EQ(CollectTargetDims(dims.c_str(), &rows, &columns), kPDNoErr);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(columns, 6);
    // The row count has to come before the column count; the same two lines in the other order are
    // an error.
    const std::string swapped = vxWriteSandboxFile("swapped.txt", "NUMBER_COLUMNS 6\nNUMBER_ROWS 4\n");
    EXPECT_EQ(CollectTargetDims(swapped.c_str(), &rows, &columns), kPDFileErr);
    EXPECT_EQ(CollectTargetDims(kMissing.c_str(), &rows, &columns), kPDFileErr);
}

TEST(CgatsKeywords, HeaderAndSpectrum)
{
    const std::string ref = vxWriteSandboxFile("ref.cie", "IS12642-2\nORIGINATOR \"Quellmarke\"\nDESCRIPTOR \"Chart " +
                                                      std::string(100, 'd') + "\"\nCREATED \"2026\"\nSERIAL 1\n"
                                                      "SERIAL 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tR_380\nEND_DATA_FORMAT\n"
                                                      "BEGIN_DATA\nMATERIAL paper\nEND_DATA\n");
    // Nothing is set here before the call, so a field whose keyword isn't found, such as material,
    // must come back as an empty string.
    CD_refHdr header;
    ASSERT_EQ(CollectTheHeader(ref.c_str(), &header), kPDNoErr);
    EXPECT_STREQ(header.identifier, "IS12642");
    EXPECT_STREQ(header.originator, "Quellmarke");
    // The descriptor has 106 characters, "Chart " and 100 times d, and is cut to 63.
    EXPECT_EQ(std::strlen(header.descriptor), 63u);
    EXPECT_STREQ(header.created, "2026");
    EXPECT_STREQ(header.serial, "2");    // the later line wins
    EXPECT_STREQ(header.material, "");   // inside the data block
    EXPECT_EQ(CollectTheHeader(kMissing.c_str(), &header), kPDFileErr);

    EXPECT_TRUE(hasSpectrum(ref.c_str()));
    const std::string lab = vxWriteSandboxFile("lab.cie", "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\nA1 50\nEND_DATA\n");
    EXPECT_FALSE(hasSpectrum(lab.c_str()));
    // The search covers the rest of the text, data lines included.
    const std::string data = vxWriteSandboxFile("data.cie", "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\nA1 R_x\n");
    // R_ at the start of a data value is enough, so a true result doesn't prove that the format
    // names a spectral column.
    EXPECT_TRUE(hasSpectrum(data.c_str()));
    EXPECT_FALSE(hasSpectrum(kMissing.c_str()));
}

TEST(CgatsKeywords, LinearizationBlocks)
{
    short status = 0;
    Curves c(256, &status), m(256, &status), y(256, &status), k(256, &status);
    for (Curves* curve : {&c, &m, &y, &k}) ASSERT_EQ(curve->mInit(), 0);
    // Taken after mInit and before any file is read. Comparing with it later shows that a file
    // without a black curve leaves k as it was.
    const int16_t identityCount = k.controlCount;
    // Each curve name is followed by a line of inputs and a line of outputs. Commas, blanks and
    // tabs all separate numbers, empty lines are skipped, and yellow may come before magenta.
    const std::string three = vxWriteSandboxFile("lin.txt", "CGATS.17\nLINEARIZATION\n  CYAN\n0, 50, 100\n0 40 100\n\n"
                                                   "YELLOW\n0\t100\n0\t100\nMAGENTA\n0 25 50 100\n0 20 45 100\n");
    ASSERT_EQ(CollectTheLin(three.c_str(), &c, &m, &y, &k, true), kPDNoErr);  // black wanted, text ends
    EXPECT_EQ(c.controlCount, 3);
    EXPECT_EQ(c.controlY[1], 40.0f);
    EXPECT_EQ(m.controlCount, 4);
    EXPECT_EQ(m.controlX[1], 25.0f);
    EXPECT_EQ(y.controlCount, 2);
    EXPECT_EQ(k.controlCount, identityCount);  // untouched
    // Entry 128 of 256 lies near the middle input, where the cyan points (50, 40) call for 40 % of
    // 255, or 102. The tolerance of 3 leaves room for the shape of the curve between its points.
    EXPECT_NEAR(c.table16[128], 0.4 * 255, 3.0);  // computed: about 40 % at the middle

    // A later block replaces the curves it names; a data block ends the search.
    const std::string later = vxWriteSandboxFile("later.txt", "LINEARIZATION\nCYAN\n0 100\n0 100\nMAGENTA\n0 100\n0 100\n"
                                                     "YELLOW\n0 100\n0 100\nLINEARIZATION\nCYAN\n0 50 100\n0 10 100\n"
                                                     "MAGENTA\n0 100\n0 100\nYELLOW\n0 100\n0 100\nBEGIN_DATA\n"
                                                     "LINEARIZATION\nCYAN\n0 100\n0 100\n");
    // No black curve is wanted here, so a null pointer is passed for it together with false.
    ASSERT_EQ(CollectTheLin(later.c_str(), &c, &m, &y, nullptr, false), kPDNoErr);
    // Only the second of the three cyan blocks has 10 as its second output. The first block and
    // the one behind BEGIN_DATA would both give 100.
    EXPECT_EQ(c.controlY[1], 10.0f);

    struct Case
    {
        const char* text;
        short status;
    };
    // Once a block is open, yellow decides whether it may stop: cyan alone followed by an unknown
    // word is an error, yellow alone is not. A file without any block also succeeds, so kPDNoErr
    // doesn't mean that a curve was read.
    const Case cases[] = {
        {"HEADER\nBEGIN_DATA\n", kPDNoErr},                                  // no block
        {"LINEARIZATION\nCYAN\n0 100\n0 100\nOTHER\n", kPDFileErr},          // ends before yellow
        {"LINEARIZATION\nYELLOW\n0 100\n0 100\nOTHER\n", kPDNoErr},          // yellow read
        {"LINEARIZATION\nCYAN\n0 100\n", kPDFileErr},                        // no output line
        {"LINEARIZATION\nCYAN\n0 50 100\n0 100\n", kPDFileErr},              // fewer outputs
        {"LINEARIZATION\nCYAN\n100 0\n0 100\n", kPDFileErr},                 // not ascending
        {"LINEARIZATION\nCYAN\n0 x 100\n0 1 100\n", kPDFileErr},             // no number
    };
    // The curves still hold points from the earlier reads and from previous cases, so only the
    // status is compared.
    for (const Case& t : cases) EXPECT_EQ(CollectTheLin(vxWriteSandboxFile("case.txt", t.text).c_str(), &c, &m, &y, &k, true), t.status) << t.text;
    std::string many = "LINEARIZATION\nCYAN\n";
    // 0 to 101 makes 102 points, which is too many for a curve. The inputs ascend and both lines
    // have the same length, so neither of those rules causes the error.
    for (int v = 0; v <= 101; ++v) many += std::to_string(v) + " ";
    // substr(19) drops "LINEARIZATION", "CYAN" and their two line ends, 13 + 1 + 4 + 1 characters,
    // and so repeats just the numbers as the output line. It must change with the heading text.
    EXPECT_EQ(CollectTheLin(vxWriteSandboxFile("many.txt", many + "\n" + many.substr(19) + "\n").c_str(), &c, &m, &y, &k, true),
              kPDFileErr);
    EXPECT_EQ(CollectTheLin(kMissing.c_str(), &c, &m, &y, &k, true), kPDFileErr);
}
