// bench-libs: chartview
// Speed of one GUI-thread preparation of the QA overlay, as every repaint runs it while the
// measurement is on: re-sampling a 140-patch chart (14 x 10) on a 2000 x 1400 16-bit image, the
// shading, neutralize and scale steps, evaluating every patch through an image profile, and
// recording the grid and patches (no quick-profile build: nothing is pending). The target is one
// frame, 16 ms.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <memory>

#include "PatchGrid.h"
#include "Target.h"
#include "RawImageIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"

namespace {

constexpr int kColumns = 14, kRows = 10, kWidth = 2000, kHeight = 1400;

QString cgats(const QString& format, const QStringList& rows)
{
    return QStringLiteral("CGATS.17\nORIGINATOR \"bench\"\nDESCRIPTOR \"bench\"\nCREATED \"2026\"\n"
                          "NUMBER_OF_FIELDS %1\nBEGIN_DATA_FORMAT\n%2\nEND_DATA_FORMAT\nNUMBER_OF_SETS %3\n"
                          "BEGIN_DATA\n%4\nEND_DATA\n")
        .arg(format.split(' ').size())
        .arg(format)
        .arg(rows.size())
        .arg(rows.join('\n'));
}

class BenchJob : public vx_Job
{
public:
    BenchJob() : vx_Job(QDir::tempPath(), QDir::tempPath())
    {
        QStringList def, ref;
        for (int i = 0; i < kColumns * kRows; ++i) {
            // A grey row for the neutralize factors, two light controls, the rest colours.
            const QString control = i / kColumns == kRows - 1 ? "GB" : i == 3 || i == 4 ? "LC" : "N";
            def << QStringLiteral("%1 P%1 %2").arg(i + 1).arg(control);
            ref << QStringLiteral("%1 %2 %3 %4").arg(i + 1).arg(20 + (i * 37) % 75).arg((i * 13) % 60 - 30).arg((i * 29) % 70 - 35);
        }
        const QString reference = cgats("SAMPLE_ID LAB_L LAB_A LAB_B", ref);
        m_target.rows(kRows);
        m_target.columns(kColumns);
        m_target.loadReferenceFromISO12642(reference, 1);
        m_target.loadDefFromISO12642(cgats("SAMPLE_ID SAMPLE_LOC CONTROL", def));
        m_target.loadReferenceFromISO12642(reference, 2);
    }
    Target* target() override { return &m_target; }
    int loadTarget(bool) override { return 0; }

private:
    Target m_target;
};

class BenchView : public vx_ImagePatchGridWidget
{
public:
    using vx_ImageWidget::m_measurementPending;
};

struct Fixture
{
    BenchJob job;
    BenchView view;
    Fixture()
    {
        std::unique_ptr<RawImageIF> raw(RawImageIF::create(kWidth, kHeight, 3, 16, nullptr, nullptr, nullptr, 0, 0));
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint32_t cell = (x * kColumns / kWidth) * 7 + (y * kRows / kHeight) * 11;
                for (uint32_t c = 0; c < 3; ++c)
                    raw->set(x, y, c, (unsigned short)(8000 + (cell * (c + 3) * 977) % 50000));
            }
        QPixmap preview(kWidth, kHeight);
        preview.fill(Qt::gray);
        view.setJob(&job);
        view.setPixmap(&preview, raw.get());
        job.patchGrid()->setTargetSize(kRows, kColumns);
        view.setSize(QSizeF(1000, 700));
        const std::unique_ptr<qmrk_ColorProfileIF> srgb(qmrk_ColorProfileIF::createSRGBProfile());
        view.setImageProfile(*srgb);
        view.setGridMovable(true);
        view.setLightnessControlVisible(true);
        view.setDeltaColorsEnabled(true);
        view.setMeasurementEnabled(true);
        view.m_measurementPending = false;
        view.preparePaint(); // fits the image and fills the display cache once
    }
};

Fixture& fixture()
{
    static int argc = 1;
    static char name[] = "bench_QAPreparation";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    static Fixture f;
    return f;
}

void BM_QAPreparation_140Patches(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.view.preparePaint();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kColumns * kRows);
}
BENCHMARK(BM_QAPreparation_140Patches)->Unit(benchmark::kMillisecond);

} // namespace
