// A job's nine descriptive texts: reading, the page text, the file element and edits.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"
#include "vx_jobInfo.h"

namespace {

// The values put markup characters, an ampersand in a query string, a line break and a non-ASCII
// sign through the writers, so a missing escape shows up as a changed or unparsable text. No field
// is left empty, because reading skips empty elements.
vx_jobInfo filledInfo()
{
    vx_jobInfo info;
    info.mCreator = "Ann & Bob";
    info.mJobTitle = "<Head> of imaging";
    info.mCompany = "Museum";
    // XML parsing turns a literal CR LF into a single LF, so this value tests that the carriage
    // return survives writing and reading.
    info.mAddress = "Street 1\r\nBuilding 2";
    info.mPostalCode = "12345";
    info.mCity = "City";
    info.mEmail = "a@b.org";
    info.mWebsite = "https://b.org/?a=1&b=2";
    info.mCopyright = QString::fromUtf8("\xC2\xA9 2026");
    return info;
}

// Each field has its own non-fatal check, so one run reports all the fields that differ. A text
// added to the class needs a line here and a value in filledInfo(), or its loss goes unnoticed.
void expectSame(const vx_jobInfo& a, const vx_jobInfo& b)
{
    EXPECT_EQ(a.mCreator, b.mCreator);
    EXPECT_EQ(a.mJobTitle, b.mJobTitle);
    EXPECT_EQ(a.mCompany, b.mCompany);
    EXPECT_EQ(a.mAddress, b.mAddress);
    EXPECT_EQ(a.mPostalCode, b.mPostalCode);
    EXPECT_EQ(a.mCity, b.mCity);
    EXPECT_EQ(a.mEmail, b.mEmail);
    EXPECT_EQ(a.mWebsite, b.mWebsite);
    EXPECT_EQ(a.mCopyright, b.mCopyright);
}

} // namespace

// Indexes run down from 8 to 0 while the order of the items stays fixed, and empty fields still
// get an item. The apostrophe in the job title's name is expected unescaped.
TEST(JobInfo, PageTextOfANewJobListsNineEmptyItems)
{
    EXPECT_EQ(vx_jobInfo().makeUIXMLString(),
              "<info>\n"
              "<item><index>8</index><name>CREATOR</name><value></value></item>\n"
              "<item><index>7</index><name>CREATOR'S JOB TITLE</name><value></value></item>\n"
              "<item><index>6</index><name>COMPANY</name><value></value></item>\n"
              "<item><index>5</index><name>ADDRESS</name><value></value></item>\n"
              "<item><index>4</index><name>POSTAL CODE</name><value></value></item>\n"
              "<item><index>3</index><name>CITY</name><value></value></item>\n"
              "<item><index>2</index><name>MAIL ADDRESS</name><value></value></item>\n"
              "<item><index>1</index><name>WEBSITE</name><value></value></item>\n"
              "<item><index>0</index><name>COPYRIGHT</name><value></value></item>\n"
              "</info>\n");
}

TEST(JobInfo, ElementIsEmptyForEmptyInfoAndExactOtherwise)
{
    // With all nine texts empty there is no element at all, not an empty one; a single filled
    // field, as below, brings out all nine children.
    EXPECT_EQ(vx_jobInfo().makeExportXMLString(), "");
    vx_jobInfo info;
    info.mCity = "A & B";
    EXPECT_EQ(info.makeExportXMLString(),
              "\t<JobInfo>\n"
              "\t\t<InfoCreator></InfoCreator>\n"
              "\t\t<InfoJobTitle></InfoJobTitle>\n"
              "\t\t<InfoCompany></InfoCompany>\n"
              "\t\t<InfoAddress></InfoAddress>\n"
              "\t\t<InfoPostalCode></InfoPostalCode>\n"
              "\t\t<InfoCity>A &amp; B</InfoCity>\n"
              "\t\t<InfoEmail></InfoEmail>\n"
              "\t\t<InfoWebsite></InfoWebsite>\n"
              "\t\t<InfoCopyright></InfoCopyright>\n"
              "\t</JobInfo>\n");
}

TEST(JobInfo, RoundTripsThroughTheElement)
{
    const vx_jobInfo info = filledInfo();
    const QString xml = info.makeExportXMLString();
    vx_jobInfo back;
    QDomDocument d;
    back.readFromXML(parsedRoot(xml, d));
    expectSame(back, info);

    // The skip ends the test here, but the round trip through Qt's parser above has already been
    // checked. What follows has a second, independent parser read the same texts.
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(runXmllint(xml, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(xml, "/JobInfo/InfoAddress"), info.mAddress);
    const QString ui = info.makeUIXMLString();
    EXPECT_EQ(runXmllint(ui, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(ui, "/info/item[name='CREATOR']/value"), info.mCreator);
    EXPECT_EQ(xmllintText(ui, "/info/item[index=7]/value"), info.mJobTitle);
    EXPECT_EQ(xmllintText(ui, "/info/item[name='WEBSITE']/value"), info.mWebsite);
}

TEST(JobInfo, EmptyMissingOrDoubledElementsKeepTheField)
{
    vx_jobInfo info = filledInfo();
    QDomDocument d;
    // Of the nine fields just the creator changes. The city is present but empty, the e-mail
    // occurs twice, once nested in another element, so neither x nor y is taken, and the other six
    // are missing.
    info.readFromXML(parsedRoot("<JobInfo><InfoCity></InfoCity><InfoEmail>x</InfoEmail>"
                                "<g><InfoEmail>y</InfoEmail></g><InfoCreator>New</InfoCreator></JobInfo>",
                                d));
    vx_jobInfo expected = filledInfo();
    expected.mCreator = "New";
    expectSame(info, expected);
}

TEST(JobInfo, ValueChangedGoesByExactUIName)
{
    vx_jobInfo info;
    info.valueChanged("CREATOR'S JOB TITLE", "Photographer");
    EXPECT_EQ(info.mJobTitle, "Photographer");
    // Neither a different case nor the name of the file element matches, and an unknown name is
    // ignored without touching a field.
    info.valueChanged("creator", "x");
    info.valueChanged("InfoCreator", "x");
    EXPECT_EQ(info.mCreator, "");
    info.valueChanged("COPYRIGHT", "c");
    EXPECT_EQ(info.mCopyright, "c");
}
