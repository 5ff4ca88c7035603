// CGATS parser: a good text, every message (fatal or not), counts given and derived, and the
// bounds that keep a file's counts from allocating memory it never fills.
#include <gtest/gtest.h>

#include <string>

#include "CgatsTestSupport.h"
#include "ISO12642_Parser.h"

using P = CgatsParse<ISO12642_Parser>;

namespace {

const char kParserHeader[] = "CGATS.17\nORIGINATOR \"test\"\nDESCRIPTOR \"d\"\nCREATED \"2024\"\n";

// With header false only the identification line is put in front, so the three keywords
// ORIGINATOR, DESCRIPTOR and CREATED stay absent. The result is a new array, so a body built from
// a temporary string may go away once the call is done.
QByteArray text(const char* body, bool header = true) { return (header ? QByteArray(kParserHeader) : QByteArray("CGATS.17\n")) + body; }

// Three fields times two sets make the six values below. One of them, 60,25, carries a decimal
// comma on purpose, and the numbers stated here agree with the data, so a test that adds only a
// header gets a consistent file.
const char kGoodBody[] = "NUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A\nEND_DATA_FORMAT\n"
                         "NUMBER_OF_SETS 2\nBEGIN_DATA\nA1 50.5 -3\nA2 60,25 4\nEND_DATA\n";

} // namespace

TEST(CgatsParser, GoodText)
{
    P p(text(kGoodBody));
    // Stops the test on failure, because the checks below read cells that exist only after a
    // complete parse; the parser's own messages are printed as the reason.
    ASSERT_EQ(p.run(), 0) << errors(p.parser.errorText);
    EXPECT_TRUE(p.parser.errorText.isEmpty());
    EXPECT_EQ(p.parser.getOrderedColumns(), QStringList({"SAMPLE_ID", "LAB_L", "LAB_A"}));
    EXPECT_EQ(p.parser.numberOfSets, 2);
    // The file says 60,25: the scanner turns the decimal comma into a point, so the stored text
    // differs from the one in the file.
    EXPECT_EQ(p.parser.getColumnValue(1, "LAB_L"), "60.25");
    EXPECT_EQ(p.parser.getColumnValue(0, "LAB_A"), "-3");
    EXPECT_EQ(p.parser.getColumnValue(0, "SAMPLE_ID"), "A1");
    EXPECT_EQ(p.parser.keywordValues.value("ORIGINATOR"), "test");
    // Absent column, wrong letter case, out-of-range rows: null texts.
    EXPECT_TRUE(p.parser.getColumnValue(0, "RGB_R").isNull());
    // Tested with isNull and not isEmpty, because a null text means that there is no such cell,
    // while an empty one could be a real value, such as "" in the data.
    EXPECT_TRUE(p.parser.getColumnValue(0, "lab_l").isNull());
    EXPECT_TRUE(p.parser.getColumnValue(2, "LAB_L").isNull());
    EXPECT_TRUE(p.parser.getColumnValue(-1, 0).isNull());
}

TEST(CgatsParser, EndChecksAreNotFatal)
{
    P p(text(kGoodBody, false));
    // Missing header keywords are only collected as messages. The result stays 0 because the
    // format and the data are complete.
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(p.parser.errorText, "ORIGINATOR is missing\nDESCRIPTOR is missing\nCREATED is missing\n");

    // FILE_DESCRIPTOR satisfies the check for DESCRIPTOR, and a keyword given as an empty string
    // counts as present, so no message is expected. The IT8.7/2 identification is accepted just as
    // CGATS.17 is.
    P q(QByteArray("IT8.7/2\nORIGINATOR \"\"\nFILE_DESCRIPTOR \"x\"\nCREATED \"\"\n") + kGoodBody);
    EXPECT_EQ(q.run(), 0);
    EXPECT_TRUE(q.parser.errorText.isEmpty()) << errors(q.parser.errorText);
}

TEST(CgatsParser, Messages)
{
    // States no NUMBER_OF_FIELDS, so the cases using it rely on the three column names to set the
    // field count.
    const QString fieldsBody = "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A\nEND_DATA_FORMAT\n";
    const struct
    {
        QByteArray text;
        // Independent of errorText: 0 can come with a message, as for the unknown keyword
        // LGOROWLENGTH, and -1 can come with none.
        int result;
        // The whole collected text, each message ending in a line feed. It is compared for
        // equality, so an additional message fails the case too.
        QString errorText;
    } cases[] = {
        {text("ORIGINATOR unquoted\n"), -1, "illegal keyword value for ORIGINATOR in line 6\n"},
        {text((std::string("LGOROWLENGTH 6\n") + kGoodBody).c_str()), 0, "illegal keyword: <LGOROWLENGTH>\n"},
        {text("NUMBER_OF_FIELDS 0\nBEGIN_DATA_FORMAT\n"), -1, "NUMBER_OF_FIELDS has to be defined before BEGIN_DATA_FORMAT\n"},
        {text("NUMBER_OF_FIELDS -2\nBEGIN_DATA_FORMAT\n"), -1, "NUMBER_OF_FIELDS has to be defined before BEGIN_DATA_FORMAT\n"},
        {text("BEGIN_DATA\n1\nEND_DATA\n"), -1, "BEGIN_DATA_FORMAT is needed before BEGIN_DATA\n"},
        {text((fieldsBody + "NUMBER_OF_SETS 0\nBEGIN_DATA\nEND_DATA\n").toLatin1()), -1,
         "NUMBER_OF_SETS has to be defined before BEGIN_DATA\n"},
        // Ten values, three fields, no set count: 3 sets derived, 9 values expected.
        {text((fieldsBody + "BEGIN_DATA\n1 2 3 4 5 6 7 8 9 10\nEND_DATA\n").toLatin1()), -1, "illegal number of data sets\n"},
        {text(""), -1, "NUMBER_OF_FIELDS, DATA_FORMAT, NUMBER_OF_SETS, DATA is missing\n"},
        {QByteArray(""), -1,
         "ORIGINATOR is missing\nDESCRIPTOR is missing\nCREATED is missing\n"
         "NUMBER_OF_FIELDS, DATA_FORMAT, NUMBER_OF_SETS, DATA is missing\n"},
        {QByteArray("Quellmarke brivo lux Reference Fil\n"), -1, "This is not a valid brivo file\n"},
        {QByteArray("Quellmarke brivo\n"), -1, "This is not a valid brivo file\n"},
        // Fatal without a message.
        {text("NUMBER_OF_FIELDS x\n"), -1, ""},
        {text("NUMBER_OF_SETS 2.5\n"), -1, ""},
        {text("NUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nA B C D\nEND_DATA_FORMAT\n"), -1, ""},
        {text("BEGIN_DATA_FORMAT\nSAMPLE_ID 12\nEND_DATA_FORMAT\n"), -1, ""},
        {text((fieldsBody + "BEGIN_DATA\n1 2 3\nEND_DATA_FORMAT\n").toLatin1()), -1, ""},
        {text((fieldsBody + "BEGIN_DATA\n1 2 3\n").toLatin1()), -1, ""},
        // Counts from files are bounded before anything is allocated.
        {text((fieldsBody + "NUMBER_OF_SETS 1000000000\nBEGIN_DATA\n1 2 3\nEND_DATA\n").toLatin1()), -1,
         "NUMBER_OF_SETS is too large\n"},
        {text((fieldsBody + "NUMBER_OF_SETS 99999999999999999999\nBEGIN_DATA\nEND_DATA\n").toLatin1()), -1,
         "NUMBER_OF_SETS is too large\n"},
        {text((fieldsBody + "NUMBER_OF_SETS 900000\nNUMBER_OF_FIELDS 3000\nBEGIN_DATA\nEND_DATA\n").toLatin1()), -1,
         "NUMBER_OF_SETS is too large\n"},
        {text("NUMBER_OF_FIELDS 2000000000\nBEGIN_DATA_FORMAT\nA\nEND_DATA_FORMAT\n"), -1, "NUMBER_OF_FIELDS is too large\n"},
        // A format without columns leaves a field count of zero: refused, never divided by.
        {text("BEGIN_DATA_FORMAT\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\nEND_DATA\n"), -1, "DATA_FORMAT has no fields\n"},
        {text((fieldsBody + "NUMBER_OF_FIELDS 0\nBEGIN_DATA\n1 2\nEND_DATA\n").toLatin1()), -1,
         "NUMBER_OF_FIELDS has to be defined before BEGIN_DATA_FORMAT\n"},
    };
    for (const auto& c : cases) {
        // A new parser for each case, since messages add up in errorText and would otherwise run
        // into the next comparison.
        P p(c.text);
        // Prints the input on failure, as the cases have no names of their own.
        EXPECT_EQ(p.run(), c.result) << c.text.constData();
        EXPECT_EQ(p.parser.errorText, c.errorText) << c.text.constData();
    }
}

TEST(CgatsParser, CountsGivenAndDerived)
{
    // No NUMBER_OF_FIELDS and no NUMBER_OF_SETS: both derived. NUMBER_OF_FIELDS -1 is "not given".
    for (const char* fields : {"", "NUMBER_OF_FIELDS -1\n"}) {
        // Two column names give 2 fields, and the six values that follow divide into 6 / 2 = 3
        // sets.
        P p(text((std::string(fields) + "BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                                        "a 1\nb 2\nc 3\nEND_DATA\n")
                     .c_str()));
        ASSERT_EQ(p.run(), 0) << errors(p.parser.errorText);
        EXPECT_EQ(p.parser.numberOfFields, 2);
        EXPECT_EQ(p.parser.numberOfSets, 3);
        EXPECT_EQ(p.parser.getColumnValue(2, "RGB_R"), "3");
        EXPECT_EQ(p.parser.columnIndex("RGB_R"), 1);
    }
    // More than 100 sets without a stated count: the table grows as the data come.
    std::string body = "BEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    // One column, so each of the 250 lines is a set of its own, and the last has index 249.
    for (int i = 0; i < 250; ++i) body += "s" + std::to_string(i) + "\n";
    P p(text((body + "END_DATA\n").c_str()));
    ASSERT_EQ(p.run(), 0);
    // The count must be that of the sets read, not of the rows reserved while growing in larger
    // steps.
    EXPECT_EQ(p.parser.numberOfSets, 250);
    EXPECT_EQ(p.parser.getColumnValue(249, "SAMPLE_ID"), "s249");
}

TEST(CgatsParser, KeywordsAndDeclarations)
{
    // KEYWORD declares MY_KEY, which can then be given values like a built-in keyword and also
    // serve as a column name. ORIGINATOR "more" comes on top of the "test" already given by the
    // header.
    P p(text((std::string("KEYWORD \"MY_KEY\"\nMY_KEY \"v1\"\nMY_KEY \"v2\"\nORIGINATOR \"more\"\n") +
              "BEGIN_DATA_FORMAT\nSAMPLE_ID MY_KEY \"QUOTED NAME\"\nEND_DATA_FORMAT\nBEGIN_DATA\nx 1 2\nEND_DATA\n")
                 .c_str()));
    ASSERT_EQ(p.run(), 0) << errors(p.parser.errorText);
    EXPECT_EQ(p.parser.keywordValues.value("MY_KEY"), "v1v2");
    EXPECT_EQ(p.parser.keywordValues.value("ORIGINATOR"), "testmore"); // given twice: run together
    EXPECT_TRUE(p.parser.declaredNames.contains("MY_KEY"));
    EXPECT_EQ(p.parser.getColumnValue(0, "MY_KEY"), "1");
    // The quotes keep a name with a blank together as one column; split in two, the format would
    // have four columns for three values.
    EXPECT_EQ(p.parser.getColumnValue(0, "QUOTED NAME"), "2");
    EXPECT_EQ(p.parser.definedColumns.count("SAMPLE_ID"), 1);
}

TEST(CgatsParser, MakerHeaderAndNoBuffer)
{
    // The identification needs the complete phrase: the shortened forms in Messages, down to a
    // single missing letter in "Fil", are refused.
    P p(QByteArray("Quellmarke brivo lux Reference File\nORIGINATOR \"q\"\nDESCRIPTOR \"d\"\nCREATED \"c\"\n") + kGoodBody);
    EXPECT_EQ(p.run(), 0) << errors(p.parser.errorText);

    // A source that has no text buffer at all.
    struct NoBuffer : ISO12642_Scanner
    {
        int getNextChar() override { return kEndOfInput; }
        void addDataChar(char) override {}
        void eraseData() override {}
        // The null pointer is what leads to the "file empty" message. An empty text still has a
        // buffer, holding "", and gets the list of missing parts instead.
        const char* dataAsCharPtr() override { return nullptr; }
    } source;
    ISO12642_Parser parser(source);
    EXPECT_EQ(parser.parse(), -1);
    EXPECT_EQ(parser.errorText, "no data, file empty?\n");
}

TEST(CgatsParser, TableOperations)
{
    // The parser is never run here; the table calls work directly on its initial state.
    P p(QByteArray(""));
    ISO12642_Parser& t = p.parser;
    // A column name has to be known beforehand: LAB_L is built in, whereas NOT_DEFINED was never
    // declared by a KEYWORD.
    EXPECT_FALSE(t.addColumn(0, "NOT_DEFINED"));
    EXPECT_TRUE(t.addColumn(0, "LAB_L"));
    // Makes 0 and 1 the valid column indexes, which is why column 2 is refused below.
    t.setNumberOfFields(2);
    // Row 5 does not exist yet, so the table is extended to 5 + 100 = 105 rows.
    EXPECT_TRUE(t.setColumnValue(5, 1, "v"));       // grows by 100 rows
    EXPECT_EQ(t.rows.size(), 105u);
    EXPECT_FALSE(t.setColumnValue(0, 2, "v"));      // no such cell
    EXPECT_FALSE(t.setColumnValue(-1, 0, "v"));
    EXPECT_FALSE(t.setColumnValue(2147483647, 0, "v")); // no overflow, no giant table
    EXPECT_EQ(t.rows.size(), 105u);
    t.resizeToNumberOfSets(3);                         // never shrinks
    EXPECT_EQ(t.rows.size(), 105u);
    // The value must outlive the refused writes and the resize to a smaller count.
    EXPECT_EQ(t.getColumnValue(5, 1), "v");
}
