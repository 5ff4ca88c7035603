// The summary of a printed QA report against NumPy: the All, Uniformity and Reflection rows of the
// PDF's text hold the mean, maximum and population standard deviation of the rows' delta E, for a
// record made here and for the overlay's record after a QA measurement of a synthetic chart.
#include "QATestSupport.h"
#include "ReportTestSupport.h"
#include "vx_Report.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <array>
#include <memory>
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

TEST(ReportSummary, QAMeasurementPrintedEndToEnd)
{
    if (!haveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    if (!haveNumpy()) GTEST_SKIP() << "NumPy is not installed";
    // The ColorChecker through the known camera; the light greys of row D are the uniformity
    // patches, the two darkest the reflection patches.
    qa::TargetSpec spec;
    for (int column : {0, 1, 2}) spec.controls[size_t(3 * qa::kColumns + column)] = QStringLiteral("LC");
    for (int column : {4, 5}) spec.controls[size_t(3 * qa::kColumns + column)] = QStringLiteral("BK");
    qa::Rig rig(spec);
    ASSERT_TRUE(rig.ok);
    rig.view.m_measurementEnabled = true;
    rig.view.preparePaint();
    ASSERT_EQ(rig.view.calls.size(), 1u);
    ASSERT_EQ(rig.view.calls[0].status, 0);
    // The measured quick profile checks the shot.
    const std::unique_ptr<qmrk_ColorProfileIF> quick(qmrk_ColorProfileIF::createProfile(rig.view.calls[0].bytes));
    ASSERT_TRUE(quick);
    rig.view.setImageProfile(*quick);

    const vx_ReportRecord record = rig.view.reportRecord();
    ASSERT_EQ(record.patches.size(), qa::kColumns * qa::kRows);
    std::vector<double> all, white, black;
    for (const vx_ReportPatch& p : record.patches) {
        all.push_back(p.deltaE);
        if (p.colorName == "D1" || p.colorName == "D2" || p.colorName == "D3") white.push_back(p.deltaE);
        if (p.colorName == "D5" || p.colorName == "D6") black.push_back(p.deltaE);
    }
    ASSERT_EQ(white.size(), 3u);
    ASSERT_EQ(black.size(), 2u);
    EXPECT_EQ(record.deltaEWhite.count, 3);
    EXPECT_EQ(record.deltaEBlack.count, 2);

    const auto printed = printSummaries(record);
    EXPECT_FALSE(printed[0][0].isEmpty());
    EXPECT_EQ(printed[0], numpySummary(all));
    EXPECT_EQ(printed[1], numpySummary(white));
    EXPECT_EQ(printed[2], numpySummary(black));

    // All is the overlay's own statistics of the measurement.
    const vx_Statistics* stats = nullptr;
    rig.view.statistics(&stats, nullptr, nullptr);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->count(), qa::kColumns * qa::kRows);
    EXPECT_EQ(printed[0][0], QString::number(stats->average(), 'f', 2));
    EXPECT_EQ(printed[0][1], QString::number(stats->maximum(), 'f', 2));
}
