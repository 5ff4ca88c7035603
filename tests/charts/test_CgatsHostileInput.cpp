// CGATS texts made to be slow or to claim what they do not hold: each reader (the parsers, the
// dialect, the illuminant loader and the repair filter) ends within a second of processor time
// with a status, and a parse that succeeds has one row of every field for each set. The sizes
// keep a sanitiser build within the second; bench_CgatsReaders times the sizes at which the
// quadratic forms these readers once had took minutes.
#include <gtest/gtest.h>

#include "vx_cpu_clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <functional>
#include <string>

#include "CgatsFilter.h"
#include "CgatsTestSupport.h"
#include "ISO12642_Parser.h"
#include "Illuminant.h"
#include "QuellmarkeFile_Parser.h"

namespace {

class CgatsHostileInput : public ::testing::Test
{
protected:
    void SetUp() override { previous = qInstallMessageHandler(silentMessages); }
    void TearDown() override { qInstallMessageHandler(previous); }
    QtMessageHandler previous = nullptr;
};

const char kHeader[] = "CGATS.17\nORIGINATOR \"o\"\nDESCRIPTOR \"d\"\nCREATED \"c\"\n";

std::string repeat(const std::string& part, int times)
{
    std::string out;
    out.reserve(part.size() * size_t(times));
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

std::string numbered(const std::string& before, const std::string& after, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) out += before + std::to_string(i) + after;
    return out;
}

// What a successful parse promises its users.
template <class Parser>
void expectRowsBackSets(const Parser& p, const char* what)
{
    ASSERT_GE(p.numberOfSets, 0) << what;
    ASSERT_EQ(p.rows.size(), size_t(p.numberOfSets)) << what;
    for (const auto& row : p.rows) ASSERT_EQ(row.size(), size_t(p.numberOfFields)) << what;
}

constexpr qint64 kSecond = 1000;

} // namespace

TEST_F(CgatsHostileInput, ParsersNeverSucceedWithCountsNoRowBacks)
{
    const std::string data = "NUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\n"
                             "NUMBER_OF_SETS 2\nBEGIN_DATA\nA 1\nB 2\nEND_DATA\n";
    const struct
    {
        const char* what;
        std::string text;
        int result; // of both parsers
        size_t rows;
        const char* message;
    } cases[] = {
        {"counts restated after the data", std::string(kHeader) + data + "NUMBER_OF_SETS 2147483647\n", -1, 2, "differs"},
        {"fields restated after the data", std::string(kHeader) + data + "NUMBER_OF_FIELDS 7\n", -1, 2, "differs"},
        {"sets restated to the same count", std::string(kHeader) + data + "NUMBER_OF_SETS 2\n", 0, 2, ""},
        {"a second block replaces the first",
         std::string(kHeader) + data + "NUMBER_OF_SETS 3\nBEGIN_DATA\nC 3\nD 4\nE 5\nEND_DATA\n", 0, 3, ""},
        {"a second, shorter block leaves no row of the first",
         std::string(kHeader) + data + "NUMBER_OF_SETS 1\nBEGIN_DATA\nC 3\nEND_DATA\n", 0, 1, ""},
        {"a second format, wider, with its own block",
         std::string(kHeader) + data
             + "NUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A\nEND_DATA_FORMAT\nBEGIN_DATA\nC 3 4\nEND_DATA\n",
         -1, 2, "illegal number of data sets"},
        {"no set count: 250 sets, the table grown by hundreds",
         std::string(kHeader) + "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\n" + numbered("S", " 1\n", 250)
             + "END_DATA\n",
         0, 250, ""},
    };
    for (const auto& c : cases) {
        const QByteArray text = QByteArray::fromStdString(c.text);
        VxCpuClock clock;
        CgatsParse<ISO12642_Parser> plain(text);
        CgatsParse<QuellmarkeFile_Parser> dialect(text);
        EXPECT_EQ(plain.run(), c.result) << c.what << "\n" << errors(plain.parser.errorText);
        EXPECT_EQ(dialect.run(), c.result) << c.what;
        EXPECT_LT(clock.elapsed(), kSecond) << c.what;
        EXPECT_EQ(plain.parser.rows.size(), c.rows) << c.what;
        EXPECT_TRUE(plain.parser.errorText.contains(QLatin1String(c.message))) << c.what << errors(plain.parser.errorText);
        if (c.result == 0) {
            expectRowsBackSets(plain.parser, c.what);
            expectRowsBackSets(dialect.parser, c.what);
        }
    }
}

TEST_F(CgatsHostileInput, IlluminantWithARestatedSetCountFails)
{
    // Read as 2^31 - 1 sets, this file once took minutes and gave a wrong spectrum as success.
    QTemporaryDir dir;
    QFile f(dir.filePath("restated.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CGATS.17\nORIGINATOR \"o\"\nDESCRIPTOR \"d\"\nCREATED \"c\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID R_380 R_390\n"
            "END_DATA_FORMAT\nBEGIN_DATA\n1 0.5 0.6\nEND_DATA\nNUMBER_OF_SETS 2147483647\n");
    f.close();
    VxCpuClock clock;
    Illuminant illuminant;
    QString message;
    EXPECT_EQ(illuminant.loadFromFile(f.fileName(), message), 2);
    EXPECT_TRUE(message.contains("differs from the 1 data sets read")) << errors(message);
    EXPECT_EQ(illuminant.spinc(), 0) << "no spectrum";
    EXPECT_LT(clock.elapsed(), kSecond);
}

TEST_F(CgatsHostileInput, DialectBoundsItsColumnNames)
{
    const std::string spectrum = "BEGIN_SPECTRUM SPECTRUM_START 0 SPECTRUM_END 40960 SPECTRUM_INC 10 END_SPECTRUM\n";
    const std::string format = "BEGIN_DATA_FORMAT\n" + numbered("R_", " ", 4096) + "\nEND_DATA_FORMAT\n";
    const struct
    {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        // 64 KiB of spectrum blocks and a format of 4096 names took about 50 s with list look-ups.
        {"repeated spectrum blocks", kHeader + repeat(spectrum, 800) + format, "too many column names"},
        {"KEYWORD lines beyond the bound", kHeader + numbered("KEYWORD K", "\n", ISO12642_Parser::kMaxDefinedColumns),
         "failed to define column"},
    };
    for (const auto& c : cases) {
        VxCpuClock clock;
        CgatsParse<QuellmarkeFile_Parser> p(QByteArray::fromStdString(c.text));
        EXPECT_EQ(p.run(), -1) << c.what;
        EXPECT_LT(clock.elapsed(), kSecond) << c.what;
        EXPECT_LE(p.parser.definedColumns.size(), ISO12642_Parser::kMaxDefinedColumns) << c.what;
        EXPECT_TRUE(p.parser.errorText.contains(QLatin1String(c.message))) << c.what << errors(p.parser.errorText);
    }
}

TEST_F(CgatsHostileInput, TextsOverTheSizeLimitFailWithAMessage)
{
    // The parser at a lowered limit: a complete text one byte over it fails, one at it parses.
    const QByteArray text = QByteArray(kHeader)
                            + "BEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\nBEGIN_DATA\nA\nEND_DATA\n";
    for (const int extra : {0, 1}) {
        QByteArray bytes = text;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        ISO12642_QFile_Scanner scanner(buffer, text.size() - extra);
        ISO12642_Parser parser(scanner);
        EXPECT_EQ(parser.parse(), extra ? -1 : 0);
        EXPECT_EQ(parser.errorText.contains("larger than 64 MiB"), extra == 1) << errors(parser.errorText);
    }

    // An illuminant file over 64 MiB is refused before it is read (a sparse file: no disk used).
    QTemporaryDir dir;
    QFile big(dir.filePath("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("CGATS.17\n");
    ASSERT_TRUE(big.resize(ISO12642_Scanner::kMaxTextBytes + 1));
    big.close();
    Illuminant illuminant;
    QString message;
    EXPECT_EQ(illuminant.loadFromFile(big.fileName(), message), 2);
    EXPECT_EQ(message, "the text is larger than 64 MiB");

    // The filter takes no text over the limit and logs why.
    std::string huge(size_t(ISO12642_Scanner::kMaxTextBytes) + 1, '\n');
    CgatsFilter filter;
    filter.lade(huge.data(), huge.size());
    EXPECT_TRUE(filter.input.empty());
    EXPECT_EQ(filter.cgats_korrigieren_(), "");
    ASSERT_FALSE(filter.log.empty());
    EXPECT_EQ(filter.log.back().message, "the text is larger than 64 MiB");
    huge.pop_back();
    filter.lade(huge.data(), huge.size());
    EXPECT_EQ(filter.input.size(), huge.size()) << "the limit itself is allowed";
}

TEST_F(CgatsHostileInput, FilterTakesLinearTime)
{
    const std::string longName(100000, 'x');
    const struct
    {
        const char* what;
        std::string text;
        std::function<void(const CgatsFilter&)> check;
    } cases[] = {
        // 100,000 KEYWORD lines took 44 s when each was checked against, and put in front of,
        // the list of known names (bench_CgatsReaders runs the full sizes).
        {"5,000 KEYWORD lines", "CGATS.17\n" + numbered("KEYWORD \"K", "Q\"\n", 5000),
         [](const CgatsFilter& f) { EXPECT_EQ(f.knownNames.size(), 47u + 5000u); }},
        // 10^6 columns took 265 s: a KEYWORD line inserted above the format for every one.
        {"one format line of 25,000 undeclared columns",
         "CGATS.17\nBEGIN_DATA_FORMAT\n" + numbered("C", "Q ", 25000) + "\nEND_DATA_FORMAT\n",
         [](const CgatsFilter& f) { EXPECT_EQ(f.sections.front().fieldCount, 25000); }},
        {"10,000 format lines without a NUMBER_OF_FIELDS line",
         "CGATS.17\nBEGIN_DATA_FORMAT\n" + numbered("F", "Q\n", 10000) + "END_DATA_FORMAT\n",
         [](const CgatsFilter& f) { EXPECT_EQ(f.sections.front().fieldCount, 10000); }},
        {"10,000 data blocks, each missing its NUMBER_OF_SETS line", "CGATS.17\n" + repeat("BEGIN_DATA\n1\nEND_DATA\n", 10000),
         [](const CgatsFilter& f) { EXPECT_EQ(f.sections.size(), 10001u); }},
        {"a header line of 100,000 quoted pieces", "CGATS.17\nORIGINATOR " + repeat("a\"b\"", 100000) + "\n", {}},
        {"a sample line of 100,000 one-letter columns", "CGATS.17\nSAMPLE_ID" + repeat("\tC", 100000) + "\n",
         [](const CgatsFilter& f) { EXPECT_NE(f.output.find("\nNUMBER_OF_FIELDS 100001\n"), std::string::npos); }},
        {"a data line of 200,000 words to quote",
         "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\nBEGIN_DATA\n" + repeat("w ", 200000) + "\nEND_DATA\n",
         [](const CgatsFilter& f) { EXPECT_NE(f.output.find(repeat("\"w\" ", 1000)), std::string::npos); }},
        // A substring search of the name at every place of the column: 10^10 steps.
        {"a long known name and a longer column that nearly contains it",
         "CGATS.17\nKEYWORD \"" + longName + "y\"\nBEGIN_DATA_FORMAT\n" + longName + longName + "\nEND_DATA_FORMAT\n",
         [](const CgatsFilter& f) { EXPECT_NE(f.output.find("KEYWORD \"" + std::string(200000, 'x') + "\"\n"), std::string::npos); }},
    };
    for (const auto& c : cases) {
        VxCpuClock clock;
        CgatsFilter f;
        f.identifier = "IS12642";
        f.lade(c.text.data(), c.text.size());
        f.quoteWords = true;
        f.cgats_korrigieren_();
        EXPECT_LT(clock.elapsed(), kSecond) << c.what;
        if (c.check) c.check(f);
        // The repaired text parses within the second too, whatever it says.
        clock.restart();
        CgatsParse<QuellmarkeFile_Parser> p(QByteArray::fromStdString(f.output));
        const int r = p.run();
        EXPECT_TRUE(r == 0 || r == -1) << c.what;
        EXPECT_LT(clock.elapsed(), kSecond) << c.what;
    }
}
