// The summary of a printed QA report against NumPy: the All, Uniformity and Reflection rows of the
// PDF's text hold the mean, maximum and population standard deviation of the rows' delta E.
#include "ReportTestSupport.h"
#include "vx_Report.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Summary = std::array<QString, 3>;  // average, peak, standard deviation as printed

bool haveNumpy()
{
    return runTool("/usr/bin/python3", {"-c", "import numpy"}).exitCode == 0;
}

// NumPy's mean, max and std (ddof 0) of the values, each "%.2f".
Summary numpySummary(const std::vector<double>& values)
{
    QStringList args;
    for (double v : values) args << QString::number(v, 'g', 17);
    const ToolRun run = runTool("/usr/bin/python3",
                                QStringList{"-c",
                                            "import sys, numpy as np\n"
                                            "v = np.array([float(x) for x in sys.argv[1:]])\n"
                                            "print('%.2f %.2f %.2f' % (v.mean(), v.max(), v.std(ddof=0)))"}
                                    << args);
    const QStringList parts = QString::fromUtf8(run.out).trimmed().split(' ');
    if (parts.size() != 3) return {};
    return {parts[0], parts[1], parts[2]};
}

// The three values of a summary row in pdftotext's layout text.
Summary printedSummary(const QString& text, const QString& label)
{
    const QRegularExpression row("^\\s*" + label + "\\s+(-?[\\d.]+)\\s+(-?[\\d.]+)\\s+(-?[\\d.]+)\\s*$",
                                 QRegularExpression::MultilineOption);
    const auto m = row.match(text);
    if (!m.hasMatch()) return {};
    return {m.captured(1), m.captured(2), m.captured(3)};
}

// Prints the record and reads the summary rows back.
std::array<Summary, 3> printSummaries(const vx_ReportRecord& record)
{
    const QString pdf = QString::fromStdString(vxTestSandbox()) + "/summary.pdf";
    vx_Report report;
    report.setRecord(record);
    QString error;
    EXPECT_TRUE(report.save(pdf, &error)) << error.toStdString();
    const QString text = QString::fromUtf8(runTool("pdftotext", {"-layout", pdf, "-"}).out);
    QFile::remove(pdf);
    return {printedSummary(text, "All"), printedSummary(text, "Uniformity"), printedSummary(text, "Reflection")};
}

} // namespace

TEST(ReportSummary, PrintedStatisticsMatchNumpy)
{
    if (!haveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    if (!haveNumpy()) GTEST_SKIP() << "NumPy is not installed";
    // Rows of a chart whose "LC" patches (uniformity) and "BK" patches (reflection) are marked.
    enum Kind { Plain, White, Black };
    const struct
    {
        double deltaE;
        Kind kind;
    } rows[] = {{0.731, Plain}, {2.417, White}, {1.093, Plain}, {4.886, Black}, {0.262, White},
                {3.554, Plain}, {1.771, Black}, {0.948, White}, {5.313, Plain}, {2.006, Black}};
    vx_ReportRecord r = reportRecord(0);
    std::vector<double> all, white, black;
    for (const auto& row : rows) {
        r.patches << reportPatch(r.patches.size() + 1, "X", row.deltaE);
        r.deltaEAll.accumulate(row.deltaE);
        all.push_back(row.deltaE);
        if (row.kind == White) {
            r.deltaEWhite.accumulate(row.deltaE);
            white.push_back(row.deltaE);
        } else if (row.kind == Black) {
            r.deltaEBlack.accumulate(row.deltaE);
            black.push_back(row.deltaE);
        }
    }
    r.deltaEAll.finalize();
    r.deltaEWhite.finalize();
    r.deltaEBlack.finalize();

    const auto printed = printSummaries(r);
    EXPECT_EQ(printed[0], numpySummary(all));
    EXPECT_EQ(printed[1], numpySummary(white));
    EXPECT_EQ(printed[2], numpySummary(black));
    EXPECT_FALSE(printed[0][0].isEmpty());
}
