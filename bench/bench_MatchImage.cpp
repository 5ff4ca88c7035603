// bench-libs: qmrk_Color PkgConfig::LCMS2
// A 24-megapixel 16-bit RGB image from sRGB to Lab: through a match world's matchImage (row copies,
// the world mutex per row, the platform's Lab encoding) beside LittleCMS's own cmsDoTransform on
// the same pixels with the same profiles, intent and quality flags. Items are pixels, so
// items_per_second is the pixel rate; the ratio of the two is our overhead. Beside them the quality
// view's road for a camera profile: the same image as camera RGB through a dual-light DNG camera
// profile with forward matrices and a tone curve into 16-bit XYZ, as a raw converter renders it.

#include "DcpProfile.h"
#include "DcpTestWriter.h"
#include "qmrk_ColorImage.h"
#include "qmrk_ColorProfileDCPIF.h"
#include "qmrk_ColorWorld.h"

#include <QImage>

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cmath>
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

void BM_MatchImage_CameraProfile(benchmark::State& state)
{
    Fixture& f = fixture();
    using R = qmrk_DcpReader;
    DcpTestWriter w;
    const double forward[3][3] = {{0.7976, 0.1352, 0.0313}, {0.2880, 0.7118, 0.0002}, {0.0, 0.0, 0.8249}};
    w.addShort(R::eTag_CalibrationIlluminant1, 17);
    w.addShort(R::eTag_CalibrationIlluminant2, 21);
    w.addMatrix(R::eTag_ColorMatrix1, kDcpSampleColorMatrix);
    w.addMatrix(R::eTag_ColorMatrix2, kDcpSampleColorMatrix2);
    w.addMatrix(R::eTag_ForwardMatrix1, forward);
    w.addMatrix(R::eTag_ForwardMatrix2, forward);
    std::vector<float> curve;
    for (int i = 0; i <= 256; ++i) {
        const float x = float(i) / 256.0f;
        curve.push_back(x);
        curve.push_back(std::pow(x, 0.8f));
    }
    w.addFloats(R::eTag_ProfileToneCurve, curve);
    std::unique_ptr<qmrk_ColorProfileIF> dcp(qmrk_ColorProfileIF::createProfile(w.bytes()));
    const auto* camera = dynamic_cast<const qmrk_ColorProfileDCPIF*>(dcp.get());
    std::unique_ptr<qmrk_ColorImageIF> xyz(qmrk_ColorImageIF::createColorImage(
        kWidth, kHeight, qmrk_ColorProfileIF::eColorSpace_XYZ, 16, 3, 0, false));
    if (!camera || !xyz) {
        state.SkipWithError("no camera profile");
        return;
    }
    std::memset(xyz->data(0), 0, size_t(kWidth) * kHeight * 6);
    for (auto _ : state) {
        const bool ok = camera->matchImage(*f.source, *xyz, nullptr);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * qint64(kWidth) * kHeight);
}

} // namespace

BENCHMARK(BM_MatchImage_CameraProfile)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_MatchImage_World)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_MatchImage_WorldFromQImageView)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_MatchImage_LittleCms)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
