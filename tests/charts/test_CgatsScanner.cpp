// Tokeniser of CGATS texts: the token table, line counting over every line-end convention, and
// bytes outside ASCII (0xFF in particular, which must not end the input).
#include <gtest/gtest.h>

#include <QBuffer>
#include <string>
#include <utility>
#include <vector>

#include "ISO12642_Scanner.h"

using S = ISO12642_Scanner;

namespace {

using Tok = std::pair<S::Token_t, std::string>;

std::vector<Tok> scanAll(const QByteArray& text, int64_t* lines = nullptr)
{
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(buffer);
    std::vector<Tok> out;
    for (int guard = 0; guard < 10000; ++guard) {
        const S::Token_t t = scanner.scan();
        if (t == S::T_END) break;
        out.emplace_back(t, scanner.dataAsCharPtr());
    }
    if (lines) *lines = scanner.lineNumber;
    return out;
}

std::string describe(const std::vector<Tok>& toks)
{
    std::string s;
    for (const auto& t : toks) s += std::to_string(int(t.first)) + ":" + t.second + " ";
    return s;
}

} // namespace

TEST(CgatsScanner, TokenTable)
{
    const struct
    {
        const char* text;
        std::vector<Tok> expected;
    } cases[] = {
        {"BEGIN_DATA", {{S::T_BEGIN_DATA, "BEGIN_DATA"}}},
        {"begin_Data", {{S::T_BEGIN_DATA, "begin_Data"}}},
        {"BEGIN_DATA1", {{S::T_SYMBOL, "BEGIN_DATA1"}}},
        {"is12642 keyword number_of_sets", {{S::T_IS12642, "is12642"}, {S::T_KEYWORD, "keyword"}, {S::T_NUMBER_OF_SETS, "number_of_sets"}}},
        {"CGATS.17", {{S::T_SYMBOL, "CGATS17"}}},
        {"IT8.7/2", {{S::T_SYMBOL, "IT872"}}},
        {"LINEARIZATION:", {{S::T_SYMBOL, "LINEARIZATION:"}}},
        {"12.5", {{S::T_FLOAT, "12.5"}}},
        {"12,5", {{S::T_FLOAT, "12.5"}}},
        {"12.5.3", {{S::T_FLOAT, "12.5"}, {S::T_INTEGER, "3"}}},
        {".5", {{S::T_INTEGER, "5"}}},
        {"-.5", {{S::T_INTEGER, "-"}, {S::T_INTEGER, "5"}}},
        {"+5", {{S::T_INTEGER, "5"}}},
        {"-12", {{S::T_INTEGER, "-12"}}},
        {"380nm 1.5e-3 -abc", {{S::T_SYMBOL, "380nm"}, {S::T_SYMBOL, "1.5e-3"}, {S::T_SYMBOL, "-abc"}}},
        {"\"a # b\"", {{S::T_STRING, "a # b"}}},
        {"\"\"", {{S::T_STRING, ""}}},
        {"\"two\nlines\"", {{S::T_STRING, "two\nlines"}}},
        {"12#comment 13\n14", {{S::T_INTEGER, "12"}, {S::T_INTEGER, "14"}}},
        {"# only a comment\r\nX", {{S::T_SYMBOL, "X"}}},
        {"42", {{S::T_INTEGER, "42"}}},             // last line without line end
        {"A \"unclosed", {{S::T_SYMBOL, "A"}}},     // the open string is lost
        {"", {}},
        // Bytes of 0x80 and more: skipped between tokens, kept in strings, dropped in symbols.
        // 0xFF is one of them and does not end the input.
        {"\xff 7 \xff\xff 8", {{S::T_INTEGER, "7"}, {S::T_INTEGER, "8"}}},
        {"\"Gr\xe4y \xff\" N\xe4me\xff", {{S::T_STRING, "Gr\xe4y \xff"}, {S::T_SYMBOL, "Nme"}}},
        {"12\xe4 5", {{S::T_INTEGER, "12"}, {S::T_INTEGER, "5"}}},
    };
    for (const auto& c : cases) {
        const auto got = scanAll(QByteArray(c.text));
        EXPECT_EQ(describe(got), describe(c.expected)) << "input: " << c.text;
    }
}

TEST(CgatsScanner, LineEndsCountOnceEach)
{
    const struct
    {
        const char* text;
        int64_t lines;
    } cases[] = {
        // Two line ends in the text, plus the line feed the device source adds at its end.
        {"A\r\nB\r\nC", 4}, {"A\nB\nC", 4}, {"A\rB\rC", 4}, {"A\n\rB\n\rC", 4},
        {"A\n\nB", 4},      // two line feeds in a row are two lines
        {"\"x\ny\"\nZ", 4}, // line ends inside a string count
        {"", 2},
    };
    for (const auto& c : cases) {
        int64_t lines = 0;
        scanAll(QByteArray(c.text), &lines);
        EXPECT_EQ(lines, c.lines) << "input: " << describe({{S::T_STRING, c.text}});
    }
}

TEST(CgatsScanner, EndIsSticky)
{
    QByteArray empty;
    QBuffer buffer(&empty);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(buffer);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scanner.scan(), S::T_END);
    ASSERT_NE(scanner.dataAsCharPtr(), nullptr);
    EXPECT_STREQ(scanner.dataAsCharPtr(), "");
}

TEST(CgatsScanner, HelpersForCallers)
{
    QByteArray bytes("42 x");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(buffer);
    ASSERT_EQ(scanner.scan(), S::T_INTEGER);
    EXPECT_EQ(scanner.token2Symbol(S::T_INTEGER), QByteArray("<Integer>(42)"));
    EXPECT_EQ(scanner.token2Symbol(S::T_BEGIN_DATA), QByteArray("BEGIN_DATA(42)"));
    EXPECT_EQ(scanner.token2Symbol(S::Token_t(99)), QByteArray("unknown(99)"));
    EXPECT_EQ(S::symbol2Token("End_Data_Format"), S::T_END_DATA_FORMAT);
    EXPECT_EQ(S::symbol2Token("ORIGINATOR"), S::T_SYMBOL);

    EXPECT_EQ(scanner.ungetChar(char(0xE4)), -1);
    EXPECT_EQ(scanner.pushedBack, int(' ')); // unchanged: still the blank after 42
    // After "42" the blank was given back: getChar returns it first, then the source goes on.
    EXPECT_EQ(scanner.getChar(), ' ');
    EXPECT_EQ(scanner.ungetChar('q'), 0);
    EXPECT_EQ(scanner.getChar(), 'q');
    EXPECT_EQ(scanner.getChar(), 'x');
    EXPECT_EQ(scanner.getChar(), '\n');
    EXPECT_EQ(scanner.getChar(), S::kEndOfInput);
}
