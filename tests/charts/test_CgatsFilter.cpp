// CGATS repair filter: line edits and their log, the whole-field letter renames, per-call state,
// and a corpus of broken files that after repair load in our parser and in LittleCMS alike.
#include <gtest/gtest.h>

#include <QFile>
#include <lcms2.h>
#include <string>
#include <thread>
#include <vector>

#include "CgatsFilter.h"
#include "CgatsTestSupport.h"
#include "QuellmarkeFile_Parser.h"

namespace {

const std::string kComment = "# hier kommt ein langer Kommentar.. \n# ... bis hier\n";

std::string repairLive(const std::string& text) { return cgats_max_korrigieren(text.c_str(), text.size()); }

// The repaired text without its identifier line and without the comment the live entry inserts
// (as a line of its own: its final line feed leaves an empty line behind it).
std::string body(const std::string& repaired)
{
    std::string rest = repaired.substr(std::min(repaired.size(), repaired.find('\n') + 1));
    const size_t comment = rest.find(kComment + "\n");
    if (comment != std::string::npos) rest.erase(comment, kComment.size() + 1);
    return rest;
}

bool hasMessage(const CgatsFilter& f, const std::string& text)
{
    for (const auto& e : f.log)
        if (e.message == text) return true;
    return false;
}

CgatsFilter runLive(const std::string& text)
{
    CgatsFilter f;
    f.identifier = "IS12642";
    f.comment = kComment;
    f.lade(text.c_str(), text.size());
    f.quoteWords = true;
    f.cgats_korrigieren_();
    return f;
}

std::string readFixture(const char* name)
{
    QFile f(QString(VX_TEST_DATA_DIR "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

} // namespace

TEST(CgatsFilter, HelperFunctions)
{
    EXPECT_EQ(kComment.size(), 52u);
    EXPECT_EQ(sucheWort("XEND_DATA", "END_DATA", 0), 1);
    EXPECT_EQ(sucheWort("END_DATA_FORMAT", "END_DATA", 0), -1);
    EXPECT_EQ(sucheWort("END_DATA_FORMAT END_DATA\t", "END_DATA", 0), 16);
    EXPECT_EQ(sucheWort("abc", "", 0), -1);
    EXPECT_EQ(zeilenNachVector("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(zeilenNachVector(std::string("a\nb\0c\n", 6)), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(zeilenNachVector("").empty());
    std::string s = "aXaXa";
    EXPECT_EQ(suchenErsetzen(s, "a", "aa", 1), 2); // the inserted text is not searched again
    EXPECT_EQ(s, "aXaaXaa");
    EXPECT_EQ(suchenErsetzen(s, "", "x", 0), 0);
    CgatsFilter f;
    std::vector<std::string> names{"b", "a", "b", "c", "a"};
    EXPECT_EQ(f.zeilenOhneDuplikate_(names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(f.knownNames.size(), 47u);
}

TEST(CgatsFilter, LineClasses)
{
    CgatsFilter f;
    const struct
    {
        const char* line;
        int lineClass;
    } cases[] = {
        {"KEYWORD \"SAMPLE_ID\"", 1}, {"SAMPLE_NAME\tRGB_R", 3}, {"FILE_DESCRIPTOR x", 2}, {"CREATED", 2},
        {"NUMBER_OF_SETS 3", 0},      {"END_DATA", 0},           {"GRAY_BALANCE 1", 4},    {"CMY Daily Target", 6},
        {"CMYK Target", 7},           {"LGOROWLENGTH 6", 4},     {"", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(f.sucheSchluesselwort_(c.line), c.lineClass) << c.line;
}

TEST(CgatsFilter, WholeTextEdits)
{
    // Renames of other makers' names, each logged.
    CgatsFilter f = runLive("IT8.7/2\nKEYWORD \"X\"\nLab_L Lab_a Lab_b Yxy_Y\n");
    EXPECT_NE(f.output.find("# LAB_L LAB_A LAB_B XYY_CAPY\n"), std::string::npos) << f.output;
    const char* const renames[][2] = {{"Lab_L", "LAB_L"}, {"Lab_a", "LAB_A"}, {"Lab_b", "LAB_B"}, {"Yxy_Y", "XYY_CAPY"}};
    for (const auto& r : renames)
        EXPECT_TRUE(hasMessage(f, std::string("Substitution: searchword, x-times, substitute \"") + r[0] + "\", 1, \"" + r[1] + "\""))
            << r[0];

    // Line ends: CR LF and lone CR are reported apart; a text without line ends gets neither.
    EXPECT_TRUE(hasMessage(runLive("IT8.7/2\r\nX\r\n"), "LF CR substituted"));
    EXPECT_FALSE(hasMessage(runLive("IT8.7/2\r\nX\r\n"), "CR substituted"));
    EXPECT_TRUE(hasMessage(runLive("IT8.7/2\rX\r"), "CR substituted"));
    const CgatsFilter plain = runLive("IT8.7/2");
    EXPECT_FALSE(hasMessage(plain, "LF CR substituted"));
    EXPECT_FALSE(hasMessage(plain, "CR substituted"));
    EXPECT_EQ(repairLive("IT8.7/2\r\nX\r\n").find('\r'), std::string::npos);
}

TEST(CgatsFilter, IdentifierLine)
{
    EXPECT_EQ(repairLive(""), "");
    EXPECT_EQ(repairLive("\n"), "IS12642\n" + kComment + "\n\n");
    // 7 characters alone: kept.
    EXPECT_EQ(repairLive("IT8.7/2\n"), "IT8.7/2\n" + kComment + "\n");
    // 8 characters: a new identifier line, the old one commented out.
    const CgatsFilter f = runLive("CGATS.17\n");
    EXPECT_EQ(f.output, "IS12642\n" + kComment + "\n# CGATS.17\n");
    EXPECT_TRUE(hasMessage(f, "header inserted"));
    // The default entry: its own identifier, no comment.
    EXPECT_EQ(cgats_korrigieren("CGATS.17\n", 9), "ICCEXAM\n# CGATS.17\n");
}

TEST(CgatsFilter, HeaderLines)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"ORIGINATOR Some Maker", "ORIGINATOR \"Some Maker\""},
        {"ORIGINATOR", "ORIGINATOR \"\""},
        {"ORIGINATOR ", "ORIGINATOR \"\""},
        {"ORIGINATOR \"already\" # note", "ORIGINATOR \"already\" # note"},
        {"DESCRIPTOR \"open", "DESCRIPTOR \"open\""},
        {"GRAY_BALANCE 3", "# GRAY_BALANCE 3"},
        {"CMYK Target", "# CMYK Target"},
        {"LGOROWLENGTH 6", "# LGOROWLENGTH 6"},
        {"# a comment", "# a comment"},
        {"", ""},
        {"Date: 12.3.2001", "CREATED \"\" # 12.3.2001"},
    };
    for (const auto& c : cases) EXPECT_EQ(body(repairLive(std::string("IT8.7/2\n") + c.in + "\n")), std::string(c.out) + "\n") << c.in;
}

TEST(CgatsFilter, BlockCounts)
{
    // A wrong field count is corrected; the comment behind it stays.
    CgatsFilter f = runLive("IT8.7/2\nNUMBER_OF_FIELDS 3 # count\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B LAB_L\n"
                            "END_DATA_FORMAT\n");
    EXPECT_NE(f.output.find("\nNUMBER_OF_FIELDS 5# count\n"), std::string::npos) << f.output;
    EXPECT_TRUE(hasMessage(f, "NUMBER_OF_FIELDS is differing: found, calculated 3 <-> 5"));

    // 24 samples without a set count: inserted just before BEGIN_DATA. Two blocks, judged apart.
    std::string text = "IT8.7/2\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 0; i < 24; ++i) text += "S" + std::to_string(i) + "\n";
    text += "END_DATA\nNUMBER_OF_SETS 7\nBEGIN_DATA\nX\nY\nEND_DATA\n";
    f = runLive(text);
    EXPECT_NE(f.output.find("\nNUMBER_OF_SETS 24\nBEGIN_DATA\n\"S0\"\n"), std::string::npos) << f.output;
    EXPECT_NE(f.output.find("\nNUMBER_OF_SETS 2\nBEGIN_DATA\n\"X\"\n"), std::string::npos) << f.output;
    EXPECT_NE(f.output.find("NUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\n"), std::string::npos) << f.output;
    EXPECT_TRUE(hasMessage(f, "missing NUMBER_OF_SETS inserted"));
    EXPECT_TRUE(hasMessage(f, "missing NUMBER_OF_FIELDS inserted"));
    EXPECT_TRUE(hasMessage(f, "NUMBER_OF_SETS is differing: found, calculated 7 <-> 2"));

    // END_DATA with no block and no count line changes nothing.
    EXPECT_EQ(body(repairLive("IT8.7/2\nEND_DATA\n")), "END_DATA\n");
}

TEST(CgatsFilter, FieldDeclarations)
{
    CgatsFilter f = runLive("IT8.7/2\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID FOO nm380 R_390\nEND_DATA_FORMAT\n");
    EXPECT_EQ(body(f.output), "KEYWORD \"FOO\"\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID FOO R_380 R_390\nEND_DATA_FORMAT\n");
    EXPECT_TRUE(hasMessage(f, "new key word added FOO"));

    // A declared name is known from then on.
    f = runLive("IT8.7/2\nKEYWORD \"FOO\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID FOO\nEND_DATA_FORMAT\n");
    EXPECT_TRUE(hasMessage(f, "new key word found: FOO"));
    EXPECT_FALSE(hasMessage(f, "new key word added FOO"));
}

TEST(CgatsFilter, BareSampleLine)
{
    const struct
    {
        const char* line;
        const char* expected;
    } cases[] = {
        {"SAMPLE_ID\tC\tM\tY\tK",
         "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\nEND_DATA_FORMAT\n"},
        // Single letters are renamed as whole fields only: "\tBLUE" and "\tYELLOW" stay.
        {"SAMPLE_ID\tB\tBLUE\tYELLOW\tG",
         "KEYWORD \"YELLOW\"\nKEYWORD \"BLUE\"\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tD_BLUE\tBLUE\tYELLOW\tRGB_G\n"
         "END_DATA_FORMAT\n"},
        {"SAMPLE_ID\tO\tFOO", "KEYWORD \"FOO\"\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tRGB_R\tFOO\nEND_DATA_FORMAT\n"},
    };
    for (const auto& c : cases) {
        const CgatsFilter f = runLive(std::string("IT8.7/2\n") + c.line + "\nORIGINATOR x\n");
        // The walk goes on after the inserted block: the next header line is still edited.
        EXPECT_EQ(body(f.output), std::string(c.expected) + "ORIGINATOR \"x\"\n") << c.line;
        EXPECT_TRUE(hasMessage(f, "DATA_FORMAT block inserted"));
    }
}

TEST(CgatsFilter, DataLines)
{
    const std::string text = "IT8.7/2\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
                             "BEGIN_DATA\nA1 12,5 30 # c,d\nEND_DATA\n";
    EXPECT_NE(repairLive(text).find("\n\"A1\" 12.5 30 # c,d\n"), std::string::npos) << repairLive(text);
    EXPECT_NE(cgats_korrigieren(text.c_str(), text.size()).find("\nA1 12.5 30 # c,d\n"), std::string::npos);
}

TEST(CgatsFilter, WorkingStringsArePerCall)
{
    // Filters running at once must not share working strings.
    const std::string texts[] = {readFixture("cgats_broken_crlf_commas.txt"), readFixture("cgats_broken_bare_sample_id.txt"),
                                 readFixture("cgats_broken_latin1_undeclared.txt")};
    std::string expected[3];
    for (int i = 0; i < 3; ++i) expected[i] = repairLive(texts[i]);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 100; ++round)
                if (repairLive(texts[t % 3]) != expected[t % 3]) ++mismatches[size_t(t)];
        });
    for (auto& th : threads) th.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
}

namespace {

struct Expected
{
    const char* fixture;
    int sets;
    int fields;
    const char* sample;
    const char* column;
    double value;
};

class CgatsFilterCorpus : public ::testing::TestWithParam<Expected>
{
};

} // namespace

TEST_P(CgatsFilterCorpus, RepairedTextLoadsInOurParserAndLittleCms)
{
    const Expected& e = GetParam();
    const std::string repaired = repairLive(readFixture(e.fixture));

    CgatsParse<QuellmarkeFile_Parser> p(QByteArray::fromStdString(repaired));
    ASSERT_EQ(p.run(), 0) << errors(p.parser.errorText) << "\n" << repaired;
    EXPECT_EQ(p.parser.numberOfSets, e.sets);
    EXPECT_EQ(p.parser.numberOfFields, e.fields);
    int row = -1;
    for (int r = 0; r < p.parser.numberOfSets; ++r)
        if (p.parser.getColumnValue(r, "SAMPLE_ID") == e.sample) row = r;
    ASSERT_GE(row, 0);
    EXPECT_DOUBLE_EQ(p.parser.getColumnValue(row, e.column).toDouble(), e.value);

    cmsHANDLE it8 = cmsIT8LoadFromMem(nullptr, repaired.data(), cmsUInt32Number(repaired.size()));
    ASSERT_NE(it8, nullptr) << repaired;
    EXPECT_EQ(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"), e.sets);
    EXPECT_EQ(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_FIELDS"), e.fields);
    EXPECT_DOUBLE_EQ(cmsIT8GetDataDbl(it8, e.sample, e.column), e.value);
    cmsIT8Free(it8);
}

INSTANTIATE_TEST_SUITE_P(Broken, CgatsFilterCorpus,
                         ::testing::Values(Expected{"cgats_broken_crlf_commas.txt", 3, 4, "A2", "LAB_B", -20.75},
                                           Expected{"cgats_broken_bare_sample_id.txt", 3, 8, "P1", "LAB_L", 96.5},
                                           Expected{"cgats_broken_latin1_undeclared.txt", 2, 6, "G2", "RGB_R", 40.5}));

TEST(CgatsFilter, ByteFFDoesNotEndTheText)
{
    // "ÿ" (0xFF in Latin-1) in a value and a comment: the whole text is still repaired and read.
    // (LittleCMS's own reader stops at that byte, so it is left out of the comparison above.)
    std::string text = readFixture("cgats_broken_latin1_undeclared.txt");
    text.insert(text.find("M\xfcller") + 6, "\xff");
    text.insert(text.find("# Bemerkung") + 11, " \xff");
    const std::string repaired = repairLive(text);
    EXPECT_NE(repaired.find("\"M\xfcller\xff & S\xf6hne\""), std::string::npos);
    CgatsParse<QuellmarkeFile_Parser> p(QByteArray::fromStdString(repaired));
    ASSERT_EQ(p.run(), 0) << errors(p.parser.errorText);
    EXPECT_EQ(p.parser.numberOfSets, 2);
    EXPECT_EQ(p.parser.getColumnValue(1, "BAR"), "no");
    EXPECT_EQ(p.parser.keywordValues.value("ORIGINATOR"), QString::fromLatin1("M\xfcller\xff & S\xf6hne"));
}
