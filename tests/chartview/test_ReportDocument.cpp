// The QA report's HTML document: well-formed for an outside HTML parser, one row per patch with
// alternating and failed classes, and the Metamorfoze line only when the checks apply.
#include "ReportTestSupport.h"
#include "vx_Report.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

QString documentOf(const vx_ReportRecord& record)
{
    vx_Report report;
    report.setRecord(record);
    return report.document();
}

// The rows of the patch table (the last table of the document).
QStringList patchTableRows(const QString& html)
{
    const int start = html.lastIndexOf("<table");
    const int end = html.indexOf("</table>", start);
    QStringList rows;
    const QRegularExpression row("<tr[ >].*?</tr>", QRegularExpression::DotMatchesEverythingOption);
    auto it = row.globalMatch(html.mid(start, end - start));
    while (it.hasNext()) rows << it.next().captured(0);
    return rows;
}

// The class of every cell of a row, in order.
QStringList cellClasses(const QString& row)
{
    QStringList classes;
    auto it = QRegularExpression("<td class=\"([^\"]*)\"").globalMatch(row);
    while (it.hasNext()) classes << it.next().captured(1);
    return classes;
}

} // namespace

TEST(ReportDocument, OutsideHtmlParserFindsNoFault)
{
    if (!haveTool("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    vx_ReportRecord r = reportRecord(3);
    r.cameraName = "Cam <one> & \"two\"";
    r.metamorfozeActive = true;
    r.patches[1].passed = false;
    for (const vx_ReportRecord& record : {r, vx_ReportRecord()}) {
        const QString path = QString::fromStdString(vxTestSandbox()) + "/doc.html";
        ASSERT_FALSE(vxWriteFile(path, documentOf(record).toUtf8()).isEmpty());
        const ToolRun lint = runTool("xmllint", {"--html", "--noout", path});
        EXPECT_EQ(lint.exitCode, 0);
        EXPECT_TRUE(lint.err.isEmpty()) << lint.err.toStdString();
        EXPECT_TRUE(lint.out.isEmpty()) << lint.out.toStdString();
    }
}

TEST(ReportDocument, Structure)
{
    vx_ReportRecord r = reportRecord(1);
    r.cameraName = "A<B";
    const QString html = documentOf(r);
    EXPECT_TRUE(html.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                "\"http://www.w3.org/TR/html4/loose.dtd\">"));
    EXPECT_TRUE(html.contains("content=\"text/html; charset=utf-8\""));
    EXPECT_TRUE(html.contains("<div id=\"content\">"));
    EXPECT_TRUE(html.contains("<div id=\"values-header-print\"></div>"));
    EXPECT_TRUE(html.contains("<div id=\"values-print\">"));
    EXPECT_FALSE(html.contains("FORWHAT"));
    // Every symbol was filled: no "$" is left in this record's document.
    EXPECT_FALSE(html.contains('$'));
    EXPECT_TRUE(html.contains("<b>A&lt;B</b>"));
    EXPECT_TRUE(html.contains("&Delta;E*00"));
    EXPECT_TRUE(html.contains("<b>1/125</b>"));
    EXPECT_TRUE(html.trimmed().endsWith("</div>\n</div>\n</body>\n</html>"));
    // Header, summary and patch table.
    EXPECT_EQ(html.count("<table"), 3);
    EXPECT_EQ(html.count("</table>"), 3);
}

TEST(ReportDocument, RowsAlternateAndFailedRowsAreMarked)
{
    struct Case
    {
        bool active;
        bool secondPassed;
        QStringList classes;
        const char* metamorfoze;  // the message, or null for none
    } cases[] = {
        {false, true, {"odd", "even", "odd"}, nullptr},
        {false, false, {"odd", "even", "odd"}, nullptr},
        {true, true, {"odd", "even", "odd"}, "Metamorfoze passed"},
        {true, false, {"odd", "evenfailed", "odd"}, "Metamorfoze failed"},
    };
    for (const Case& c : cases) {
        vx_ReportRecord r = reportRecord(3);
        r.metamorfozeActive = c.active;
        r.metamorfozePassed = c.secondPassed;
        r.patches[1].passed = c.secondPassed;
        const QString html = documentOf(r);
        const QStringList rows = patchTableRows(html);
        ASSERT_EQ(rows.size(), 3 + 3);
        for (int i = 0; i < 3; ++i) {
            const QStringList classes = cellClasses(rows[3 + i]);
            ASSERT_EQ(classes.size(), 20);
            EXPECT_EQ(classes[0], "col" + c.classes[i]);
            EXPECT_EQ(classes[1], "col" + c.classes[i]);
            for (int k = 2; k < 20; ++k) EXPECT_EQ(classes[k], c.classes[i]) << i << " " << k;
            EXPECT_TRUE(rows[3 + i].contains(QString(">P%1<").arg(i + 1)));
        }
        if (c.metamorfoze) {
            EXPECT_EQ(html.count("Metamorfoze"), 1);
            EXPECT_TRUE(html.contains(QString("<h3 style=\"text-align:left;\">%1</h3>").arg(c.metamorfoze)));
        } else {
            EXPECT_FALSE(html.contains("Metamorfoze"));
        }
    }
}

TEST(ReportDocument, PatchRowCells)
{
    const vx_ReportRecord r = reportRecord(1);
    const QStringList rows = patchTableRows(documentOf(r));
    ASSERT_EQ(rows.size(), 4);
    QStringList texts;
    auto it = QRegularExpression("<td[^>]*>(.*?)</td>").globalMatch(rows[3]);
    while (it.hasNext()) texts << it.next().captured(1);
    const QStringList expected = {
        "&nbsp;", "&nbsp;", "1", "P1", "50.00", "25.00", "12.50", "50.00", "-12.50", "20.00", "51.00", "-11.50", "19.00",
        "0.50", "<span style=\"background: rgb(0,170,0); color: rgb(0,170,0);\">&nbsp;&nbsp;</span>",
        "1.00", "1.00", "-1.00", "0.25", "-0.75"};
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(rows[3].contains("style=\"background: rgb(255,128,0); color: rgb(255,128,0);\""));
    EXPECT_TRUE(rows[3].contains("style=\"background: rgb(0,102,204); color: rgb(0,102,204);\""));
}

TEST(ReportDocument, WithoutPatchesOnlyTheHeadingRowsAndTheSpacer)
{
    const QString html = documentOf(vx_ReportRecord());
    const QStringList rows = patchTableRows(html);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].contains("colspan=\"7\""));
    EXPECT_EQ(cellClasses(rows[1]), QVector<QString>(20, "underlined").toList());
    EXPECT_TRUE(rows[2].contains("<td colspan=\"20\" style=\"height: 6px;empty-cells:show;\"></td>"));
    // An empty record measured nothing: no figures that would read as a perfect result.
    EXPECT_EQ(html.count("<b>0.00</b>"), 0);
    EXPECT_EQ(html.count("<b>not measured</b>"), 3);
    EXPECT_EQ(html.count(QString::fromUtf8("<b>–</b>")), 6);
}
