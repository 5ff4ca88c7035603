// libFuzzer entry: any bytes as a DNG camera profile. Builds the profile from them (the reader
// of its tag table) and then runs every computation that uses what was read (interpolation of
// the matrices, the hue/saturation map, the tone curve and its tables), so that values a file can
// carry are driven through the arithmetic too.
//
// Build and run (clang) over the seeds in corpus_dcp, which the test DcpFuzzSeeds writes:
//   scripts/fuzz.sh fuzz_DcpProfile 600 src/qmrk_Color/fuzz/corpus_dcp

#include "qmrk_ColorImageIF.h"
#include "qmrk_ColorProfileDCP.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::unique_ptr<qmrk_ColorProfileIF> p(qmrk_ColorProfileDCP::createProfile(bytes));
    if (!p)
        return 0;
    auto* dcp = static_cast<qmrk_ColorProfileDCP*>(p.get());
    dcp->dataColorSpace();
    dcp->description();

    double m[3][3];
    const double neutral[3] = {0.5, 1.0, 0.7};
    for (double kelvin : {0.0, 2856.0, 5000.0, 6504.0, 20000.0}) {
        dcp->setTemperature(kelvin);
        dcp->getWeightFromTemperature();
        dcp->getColorMatrix(m);
        dcp->getForwardMatrix(m);
        dcp->data().cameraToPcs(neutral, m);
        double n[3];
        if (dcp->data().neutralAt(kelvin, n))
            dcp->data().cameraToPcs(n, m);
        qmrk_DcpRendering::PixelSetup setup;
        std::unique_ptr<double[]> table;
        dcp->renderSetup(setup, table);
    }

    // The pixel rendering as matchImage sets it up, on a lattice of camera values, balanced on
    // a shot's white patch under a light.
    qmrk_ColorProfileIF::ShotWhite shot;
    shot.camera[0] = 0.4, shot.camera[1] = 0.8, shot.camera[2] = 0.6;
    shot.reference[0] = 0.87, shot.reference[1] = 0.9, shot.reference[2] = 0.74;
    shot.hasLight = true;
    shot.light[0] = 0.98, shot.light[1] = 1.0, shot.light[2] = 1.18;
    dcp->setShotWhite(&shot);
    qmrk_DcpRendering::PixelSetup setup;
    std::unique_ptr<double[]> table;
    dcp->renderSetup(setup, table);
    for (int i = 0; i < 27; ++i) {
        const double v[3] = {(i % 3) / 2.0, (i / 3 % 3) / 2.0, (i / 9) / 2.0};
        qmrk_ColorimetryIF::xyzColor xyz;
        for (int n : {1, 3})
            if (qmrk_DcpRendering::renderPixel(setup, v, n, xyz))
                qmrk_DcpRendering::encodeXYZ(xyz.Y);
    }

    const qmrk_GradationCurve& curve = dcp->data().toneCurve;
    for (int i = 0; i <= 8; ++i)
        curve.apply(i / 8.0 * 1.5 - 0.25);
    curve.apply(static_cast<unsigned char>(200));

    // The image rendering on a small lattice of camera values in the profile's own colour space.
    const int channels = dcp->dataColorSpace() == qmrk_ColorProfileIF::eColorSpace_RGB ? 3 : 1;
    std::unique_ptr<qmrk_ColorImageIF> src(qmrk_ColorImageIF::createColorImage(
        3, 3, dcp->dataColorSpace(), 16, channels, 0, false));
    std::unique_ptr<qmrk_ColorImageIF> dst(qmrk_ColorImageIF::createColorImage(
        3, 3, qmrk_ColorProfileIF::eColorSpace_XYZ, 16, 3, 0, false));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < channels; ++k) {
                const quint16 v = quint16((r * 3 + c + k) * 8191);
                std::memcpy(src->data(r, c, k), &v, sizeof v);
            }
    dcp->matchImage(*src, *dst, nullptr);

    // A copy through the interface reads the bytes again.
    std::unique_ptr<qmrk_ColorProfileIF> copy(qmrk_ColorProfileIF::createProfile(*p));
    return 0;
}
