// bench-libs: charts
// Speed of measuring a chart: sampling every patch of a 24-patch and a 288-patch target through
// the patch grid on a 16-bit RGB image of the largest working size (a raw shot of 6000 x 4000
// reduced by 2 is 3000 x 2000; TIFFs below 4000 pixels are not reduced, so 3999 x 2666 is
// sampled too), and loading a target as the job does (reference pass 1, definition, pass 2)
// with the repair cache warm. Reports milliseconds per chart and per load.
#include <benchmark/benchmark.h>

#include <QSize>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <memory>

#include "PatchGrid.h"
#include "PatchIF.h"
#include "Target.h"
#include "imageload/RawImageIF.h"

namespace {

QString cgats(const QStringList& columns, const QStringList& rows)
{
    QString text = QStringLiteral("CGATS.17\nNUMBER_OF_FIELDS %1\nBEGIN_DATA_FORMAT\n%2\nEND_DATA_FORMAT\n")
                       .arg(columns.size())
                       .arg(columns.join(QLatin1Char(' ')));
    text += QStringLiteral("NUMBER_OF_SETS %1\nBEGIN_DATA\n").arg(rows.size());
    for (const QString& row : rows) text += row + QLatin1Char('\n');
    return text + QStringLiteral("END_DATA\n");
}

// Spectral reference data (36 wavelengths) and a definition of n patches.
void texts(int n, QString& reference, QString& definition)
{
    QStringList columns = {QStringLiteral("SAMPLE_ID")};
    for (int w = 380; w <= 730; w += 10) columns << QStringLiteral("R_%1").arg(w);
    QStringList rows, defRows;
    for (int i = 0; i < n; ++i) {
        QString row = QString::number(i + 1);
        for (int w = 380; w <= 730; w += 10) row += QStringLiteral(" %1").arg(0.05 + 0.9 * ((i * 7 + w) % 100) / 100.0);
        rows << row;
        defRows << QStringLiteral("%1 P%1 N").arg(i + 1);
    }
    reference = cgats(columns, rows);
    definition = cgats({QStringLiteral("SAMPLE_ID"), QStringLiteral("SAMPLE_LOC"), QStringLiteral("CONTROL")}, defRows);
}

// The parser's notes on missing header keywords would dominate the output.
void silent(QtMsgType, const QMessageLogContext&, const QString&) {}
const bool quiet = (qInstallMessageHandler(silent), true);

void BM_SampleChart(benchmark::State& state)
{
    const int rows = int(state.range(0)), columns = int(state.range(1));
    const uint32_t width = uint32_t(state.range(2)), height = uint32_t(state.range(3));
    std::unique_ptr<RawImageIF> image(RawImageIF::create(width, height, 3, 16, nullptr, nullptr, nullptr, 0, 0));
    for (uint32_t y = 0; y < height; y += 7)
        for (uint32_t x = 0; x < width; x += 5) image->set(x, y, 1, static_cast<unsigned short>(x + y));
    QString reference, definition;
    texts(rows * columns, reference, definition);
    Target target;
    target.rows(rows);
    target.columns(columns);
    target.loadReferenceFromISO12642(reference, 1);
    target.loadDefFromISO12642(definition);
    PatchGrid grid;
    grid.setImageSize(QSize(int(width), int(height)));
    grid.setTargetSize(rows, columns);
    grid.setCorners(QPoint(int(width) / 20, int(height) / 20), QPoint(int(width) * 19 / 20, int(height) / 20),
                    QPoint(int(width) / 20, int(height) * 19 / 20), QPoint(int(width) * 19 / 20, int(height) * 19 / 20));
    const QTransform identity;
    for (auto _ : state) {
        for (unsigned r = 0; r < unsigned(rows); ++r)
            for (unsigned c = 0; c < unsigned(columns); ++c) {
                grid.calcColorPoints(c, r, 0.5);
                grid.calcRawColorPoints(identity);
                grid.calcColor(c, r, &target, image.get(), false);
                grid.calcShading(c, r, &target, nullptr);
            }
        benchmark::DoNotOptimize(target.patch(0u)->sampledColor(1));
    }
}
BENCHMARK(BM_SampleChart)
    ->Args({4, 6, 3000, 2000})
    ->Args({4, 6, 3999, 2666})
    ->Args({12, 24, 3999, 2666})
    ->Unit(benchmark::kMillisecond);

void BM_LoadTarget(benchmark::State& state)
{
    const int n = int(state.range(0));
    QString reference, definition;
    texts(n, reference, definition);
    Target target;
    target.rows(1);
    target.columns(n);
    for (auto _ : state) {
        target.loadReferenceFromISO12642(reference, 1);
        target.loadDefFromISO12642(definition);
        benchmark::DoNotOptimize(target.loadReferenceFromISO12642(reference, 2));
    }
}
BENCHMARK(BM_LoadTarget)->Arg(24)->Arg(288)->Unit(benchmark::kMillisecond);

} // namespace
