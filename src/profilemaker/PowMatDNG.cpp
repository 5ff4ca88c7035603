// The DNG camera profile's view of the fitted camera model: tone curve, colour matrix and
// forward matrix.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/qmrk_ColorimetryIF.h"
#include "vx_ProfileLog.h"
#include "PolyData.h"
#include "PowMat.h"
#include "patchdata/CollectData.h"

namespace {

constexpr const double (&kD50)[3] = PowMat::kModelWhite;

void printRows(const double m[9], const char* format)
{
    for (int i = 0; i < 3; ++i) {
        QString row;
        for (int j = 0; j < 3; ++j) row += QString::asprintf(format, m[i * 3 + j]);
        qCDebug(vxProfile, "%s", qPrintable(row));
    }
}

} // namespace

short PowMat::mComputeDNGextras(float* forward, float* colorMatrix, float* tone, float*, int count, float* gain,
                                bool withForward)
{
    if (params.channels != 3 || !params.matrix || !data || data->count <= 0 || count < 2 || !colorMatrix || !tone
        || !gain)
        return kPolySizeErr;
    const unsigned flags = effectiveFlags(unsigned(params.flags));
    const OptimParams& p = params;
    auto mean3 = [](const double* v) { return (v[0] + v[1] + v[2]) / 3.0; };

    // 1. The output-side stages with the per-output parameters averaged.
    for (int w = 0; w < count; ++w) {
        double x = w / double(count - 1);
        if (flags & kOptOutOffset)
            x += p.out_offsets[0] * 0.5;
        else if (flags & kOptOutOffsets)
            x += (p.out_offsets[0] + p.out_offsets[1] + p.out_offsets[2]) / 6.0;
        if (flags & (kOptOutBias | kOptOutCurve)) {
            if (flags & kOptOutBias) x = std::min(PowMatBias(x, p.out_bias[0]), 1.0);
            if (flags & kOptOutCurve) x = std::min(PowMatCurve(x, p.out_curve[0]), 1.0);
        } else if (flags & (kOptOutBiasEach | kOptOutCurveEach)) {
            if (flags & kOptOutBiasEach) x = std::min(PowMatBias(x, mean3(p.out_bias)), 1.0);
            if (flags & kOptOutCurveEach) x = std::min(PowMatCurve(x, mean3(p.out_curve)), 1.0);
        }
        double g = 0.0;
        if (flags & kOptOutGamma)
            g = p.out_gamma[0];
        else if (flags & kOptOutGammaEach)
            g = mean3(p.out_gamma);
        if (g != 0.0) x = std::pow(std::clamp(x, 0.0, 1.0), std::max(g, 1e-6));
        tone[w] = float(std::clamp(x, 0.0, 1.0));
    }

    // 2. The brightest patch, and the white's device values from the grey patches.
    int brightest = 0;
    float white[3] = {-1.0f, -1.0f, -1.0f};
    for (int j = 0; j < data->count; ++j) {
        const G_COLOR& c = data->colors[j];
        if (c.lab.L > data->colors[brightest].lab.L) brightest = j;
        if (std::strncmp(c.control, "GBW", 3) == 0) std::copy(c.device, c.device + 3, white);
    }
    if (white[0] < 0.0f) {
        float least = 999.0f;
        for (int j = 0; j < data->count; ++j) {
            const G_COLOR& c = data->colors[j];
            if (std::strncmp(c.control, "GB", 2) != 0) continue;
            float C = 0.0f, h = 0.0f;
            ab2ch(c.lab.a, c.lab.b, &C, &h);
            if (C < least) least = C, std::copy(c.device, c.device + 3, white);
        }
    }

    // 3. The colour matrix: the model matrix inverted.
    double model[9], inverse[9];
    std::copy(p.matrix, p.matrix + 9, model);
    const double det = model[0] * (model[4] * model[8] - model[5] * model[7])
                     - model[1] * (model[3] * model[8] - model[5] * model[6])
                     + model[2] * (model[3] * model[7] - model[4] * model[6]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return kPolyNoConvergenceErr;
    {
        short status = 0;
        PolyData solver(1, &status);
        if (status) return status;
        MATRIX* m = solver.mMatrixAllocate(3, 3, &status);
        if (status || !m) {
            solver.mMatrixDispose(m);
            return kPolyMemFullErr;
        }
        for (int i = 0; i < 9; ++i) m->data[i / 3][i % 3] = model[i];
        status = solver.mGetInverseMatrix(m);
        for (int i = 0; i < 9; ++i) inverse[i] = m->data[i / 3][i % 3];
        solver.mMatrixDispose(m);
        if (status) return status;
    }
    double product[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            product[i * 3 + j] = model[i * 3] * inverse[j] + model[i * 3 + 1] * inverse[3 + j] + model[i * 3 + 2] * inverse[6 + j];
    printRows(product, "%8.5f\t");
    // The model maps to XYZ adapted to D50; the colour matrix takes XYZ as seen under the light
    // of the chart, so that a converter finds that light from a shot's neutral.
    if (!std::equal(calibration_white, calibration_white + 3, kD50)) {
        double toD50[3][3];
        const double d50[3] = {kD50[0], kD50[1], kD50[2]};
        qmrk_ColorimetryIF::getBradfordMapWhite(calibration_white, d50, toD50);
        double adapted[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                adapted[i * 3 + j] = inverse[i * 3] * toD50[0][j] + inverse[i * 3 + 1] * toD50[1][j]
                                     + inverse[i * 3 + 2] * toD50[2][j];
        std::copy(adapted, adapted + 9, inverse);
    }
    // Converters scale the matrix themselves; its own scale is the exposure at which the program's
    // rendering of the profile shows a shot. Scaled so that the camera's neutral under the light
    // peaks at 1, the inverse renders a shot as exposed, as converters do.
    if (neutral_scaled_matrix) {
        double peak = 0.0;
        for (int i = 0; i < 3; ++i)
            peak = std::max(peak, inverse[i * 3] * calibration_white[0] + inverse[i * 3 + 1] * calibration_white[1]
                                      + inverse[i * 3 + 2] * calibration_white[2]);
        if (peak > 0.0 && std::isfinite(peak))
            for (double& v : inverse) v /= peak;
    }
    printRows(inverse, "%8.5f\t");

    // 4. The factor: the Y row at the normalised white, or 3 over the colour matrix's trace.
    if (white[0] > 0.0f && white[1] > 0.0f && white[2] > 0.0f) {
        const float top = std::max({white[0], white[1], white[2]});
        *gain = float((model[3] * white[0] + model[4] * white[1] + model[5] * white[2]) / top);
    } else {
        *gain = float(3.0 / (inverse[0] + inverse[4] + inverse[8]));
    }
    qCDebug(vxProfile, "factor = %8.5f", *gain);

    // 5. The forward matrix: the model matrix with its columns scaled to the white's device values
    // and its rows to the D50 white.
    if (withForward && forward) {
        for (double& v : inverse) v *= *gain;
        const G_COLOR& b = data->colors[brightest];
        XYZCol ref;
        Lab2XYZ(&b.lab, &ref);
        double rgbWhite[3];
        for (int c = 0; c < 3; ++c) rgbWhite[c] = ref.Y > 0.0f ? b.device[c] * 100.0 / ref.Y / 255.0 : 1.0;
        qCDebug(vxProfile, "RGB white = %5.2f,%5.2f,%5.2f", rgbWhite[0], rgbWhite[1], rgbWhite[2]);
        double xyzWhite[3];
        for (int i = 0; i < 3; ++i)
            xyzWhite[i] = model[i * 3] * rgbWhite[0] + model[i * 3 + 1] * rgbWhite[1] + model[i * 3 + 2] * rgbWhite[2];
        qCDebug(vxProfile, "XYZ white = %5.2f,%5.2f,%5.2f", xyzWhite[0], xyzWhite[1], xyzWhite[2]);
        double f[9], divisor[3];
        for (int i = 0; i < 3; ++i) {
            double sum = 0.0;
            for (int c = 0; c < 3; ++c) sum += f[i * 3 + c] = model[i * 3 + c] * rgbWhite[c];
            divisor[i] = sum / kD50[i];
            QString row;
            for (int c = 0; c < 3; ++c) row += QString::asprintf("%5.4f\t", f[i * 3 + c]);
            qCDebug(vxProfile, "%s\t%5.4f\t", qPrintable(row), sum / kD50[i] * 100.0);
            for (int c = 0; c < 3; ++c) f[i * 3 + c] = divisor[i] != 0.0 ? f[i * 3 + c] / divisor[i] : f[i * 3 + c];
        }
        qCDebug(vxProfile, "matrix scale factor for X = %5.2f", divisor[0]);
        qCDebug(vxProfile, "matrix scale factor for Y = %5.2f", divisor[1]);
        qCDebug(vxProfile, "matrix scale factor for Z = %5.2f", divisor[2]);
        for (int i = 0; i < 9; ++i) forward[i] = float(f[i]);
    }
    for (int i = 0; i < 9; ++i) colorMatrix[i] = float(inverse[i]);
    *gain = 1.0f;
    return 0;
}
