// bench-libs: qmrk_Color PkgConfig::LCMS2
// A 24-megapixel 16-bit RGB image from sRGB to Lab: through a match world's matchImage (row copies,
// the world mutex per row, the platform's Lab encoding) beside LittleCMS's own cmsDoTransform on
// the same pixels with the same profiles, intent and quality flags. Items are pixels, so
// items_per_second is the pixel rate; the ratio of the two is our overhead.

#include "qmrk_ColorImage.h"
#include "qmrk_ColorWorld.h"

#include <QImage>

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Fixture
{
    std::unique_ptr<qmrk_ColorProfileIF> srgb{qmrk_ColorProfileIF::createSRGBProfile()};
    std::unique_ptr<qmrk_ColorProfileIF> lab{qmrk_ColorProfileIF::createLabProfile()};
    std::unique_ptr<qmrk_ColorImageIF> source{qmrk_ColorImageIF::createColorImage(
        kWidth, kHeight, qmrk_ColorProfileIF::eColorSpace_RGB, 16, 3, 0, false)};
    std::unique_ptr<qmrk_ColorImageIF> destination{qmrk_ColorImageIF::createColorImage(
        kWidth, kHeight, qmrk_ColorProfileIF::eColorSpace_Lab, 16, 3, 0, false)};

    Fixture()
    {
        // Touch the destination once, so that neither side pays for first-use page faults.
        std::memset(destination->data(0), 0, size_t(kWidth) * kHeight * 6);
        // A smooth gradient with some noise-like texture, so that no cache of the transform
        // sees repeated pixels.
        for (int r = 0; r < kHeight; ++r) {
            auto* row = reinterpret_cast<quint16*>(source->data(r));
            for (int c = 0; c < kWidth; ++c) {
                row[3 * c] = quint16(c * 65535 / (kWidth - 1));
                row[3 * c + 1] = quint16(r * 65535 / (kHeight - 1));
                row[3 * c + 2] = quint16((c * 7919u + r * 104729u) & 0xFFFF);
            }
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_MatchImage_World(benchmark::State& state)
{
    Fixture& f = fixture();
    std::unique_ptr<qmrk_ColorWorldIF> world(qmrk_ColorWorldIF::createMatchWorld(
        f.srgb.get(), f.lab.get(), qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric));
    if (!world) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        const bool ok = world->matchImage(*f.source, *f.destination);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * qint64(kWidth) * kHeight);
}

// The chart view's path: an 8-bit view over a 32-bit QImage (B, G, R, A in memory, read in
// reverse) into the same 16-bit Lab image; the row copies repack and widen every sample.
void BM_MatchImage_WorldFromQImageView(benchmark::State& state)
{
    Fixture& f = fixture();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int r = 0; r < kHeight; ++r) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < kWidth; ++c)
            row[c] = qRgba(c * 255 / (kWidth - 1), r * 255 / (kHeight - 1), (c * 31 + r * 17) & 0xFF, 255);
    }
    std::unique_ptr<qmrk_ColorImageIF> view(
        qmrk_ColorImageIF::createColorImage(image, qmrk_ColorProfileIF::eColorSpace_RGB));
    std::unique_ptr<qmrk_ColorWorldIF> world(qmrk_ColorWorldIF::createMatchWorld(
        f.srgb.get(), f.lab.get(), qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric));
    if (!world || !view) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        const bool ok = world->matchImage(*view, *f.destination);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * qint64(kWidth) * kHeight);
}

void BM_MatchImage_LittleCms(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray s = f.srgb->buffer(), l = f.lab->buffer();
    cmsHPROFILE hs = cmsOpenProfileFromMem(s.constData(), cmsUInt32Number(s.size()));
    cmsHPROFILE hl = cmsOpenProfileFromMem(l.constData(), cmsUInt32Number(l.size()));
    cmsHTRANSFORM xf = cmsCreateTransform(hs, TYPE_RGB_16, hl, TYPE_Lab_16,
                                          INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_HIGHRESPRECALC);
    std::vector<quint16> out(size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        // The whole packed image in one call: LittleCMS at its best.
        cmsDoTransform(xf, f.source->data(0), out.data(), cmsUInt32Number(kWidth) * kHeight);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(kWidth) * kHeight);
    cmsDeleteTransform(xf);
    cmsCloseProfile(hs);
    cmsCloseProfile(hl);
}

} // namespace

BENCHMARK(BM_MatchImage_World)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_MatchImage_WorldFromQImageView)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_MatchImage_LittleCms)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
