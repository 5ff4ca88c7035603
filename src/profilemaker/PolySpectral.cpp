/*
 * Fits a matrix from polynomial terms of device values to reflectance spectra, then applies it to
 * single colours or whole colour tables. The fit writes transform, the stored gammas and, on
 * request, inverse; evaluation reads transform, nTerms, channels and order, so a fit must come
 * first. Evaluation takes its gammas from the argument, not the stored ones, so callers pass those
 * of the fit. Colours and tables share one path: device values go into a one-column work matrix,
 * are expanded to terms there and multiplied by the leading rows of transform, one row per band.
 */
#include "PolySpectral.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/Spectra.h"
#include "LabEncoding.h"
#include "PolyTableSupport.h"
#include "ProfileDataRecords.h"
#include "patchdata/CollectData.h"

using namespace polytable;

namespace {

// Graded terms of degree 1 .. order in vars variables, counted up to cap.
uint64_t gradedTerms(int order, int vars, uint64_t cap)
{
    // With vars = 3 the blocks are 3, 6 and 10, so the totals run 3, 9, 19. The product is
    // divisible by d at each step, so the integer division is exact. Stopping at cap keeps the
    // numbers small; the result may exceed cap.
    uint64_t total = 0, block = 1;  // block: monomials of degree d, C(vars + d - 1, d)
    for (int d = 1; d <= order && total < cap; ++d) {
        block = block * uint64_t(vars + d - 1) / uint64_t(d);
        total += block;
    }
    return total;
}

// Owns the work matrices of one call, so that every early return releases them.
struct Matrices
{
    std::vector<MATRIX*> list;
    ~Matrices()
    {
        for (MATRIX* m : list) MatrixDispose(m);
    }
    MATRIX* make(int rows, int cols, short* status)
    {
        MATRIX* m = MatrixAllocate(short(rows), short(cols), status);
        // Listed before the status is looked at: a record that came back without all its rows is
        // released too, and a null one is ignored by MatrixDispose.
        list.push_back(m);
        if (*status == 0)
            for (int i = 0; i <= rows; ++i) std::fill(m->data[i], m->data[i] + cols + 1, 0.0);
        return m;
    }
};

bool sameGrid(const SPECTRUM& a, const SPECTRUM& b)
{
    // Exact equality, so that band b means the same wavelength in every patch of the fit.
    return a.start == b.start && a.end == b.end && a.increment == b.increment;
}

// Values of the model for n device values (0 .. 1; the first three raised to gamma) into column
// 0 of the work column, then the first `bands` values of transform * terms as percentages.
void evaluate(const PolyData& model, const float* in, int n, const float* gamma, MATRIX* column, int bands,
              SPECTRUM* out)
{
    // The column still holds the terms of the colour before, so it is cleared before the new
    // values go in.
    for (int k = 0; k < column->rows; ++k) column->data[k][0] = 0.0;
    for (int k = 0; k < std::min<int>(n, column->rows); ++k)
        column->data[k][0] = k < 3 ? std::pow(double(in[k]), double(gamma[k])) : double(in[k]);
    GenerateDMatrix(column, model.channels, model.order);
    const int N = model.nTerms;
    // Rows of transform past the bands belong to products of bands and are not needed here. Where
    // bands exceeds N, the samples from N on keep what they held. A sum of 0.42 is stored as 42,
    // and -0.02 as 0.
    for (int b = 0; b < std::min(N, bands); ++b) {
        double v = 0.0;
        for (int j = 0; j < N; ++j) v += model.transform->data[b][j] * column->data[j][0];
        out->samples[b] = std::clamp(v * 100.0, 0.0, 200.0);
    }
}

} // namespace

short PolyData::mComputePolySpectral(CollectData* device, CollectData* reference, float* gamma_,
                                     DeltaE_Report* report, int deltaEType, bool withInverse)
{
    if (!reference->hasSpectra) return kPolyNoSpectraErr;
    const int32_t P = reference->count;
    if (P <= 0) return kPolyEmptyErr;
    if (device->count != P) return kPolyCountMismatchErr;
    // P becomes a matrix dimension and is passed as a short below.
    if (P > std::numeric_limits<int16_t>::max() || !transform) return kPolySizeErr;
    const int N = nTerms;
    const SPECTRUM& first = reference->colors[0].spectrum;
    const int bands = spectrumSampleCount(first);
    if (bands < 1 || bands > N) return kPolyUnsupportedSpaceErr;
    for (int32_t p = 1; p < P; ++p)
        if (!sameGrid(reference->colors[p].spectrum, first)) return kPolyUnsupportedSpaceErr;
    // Ends because bands is at least 1, so each further degree adds a term. With 3 bands and N =
    // 10, order 2 gives 9 terms and order 3 gives 19, so q is 3.
    int q = 1;
    while (gradedTerms(q, bands, uint64_t(N)) < uint64_t(N)) ++q;

    Matrices m;
    short status = 0;
    // Spectral terms: the bands (reflectance 0 .. 1), then their graded products up to N rows.
    MATRIX* S = m.make(N, P, &status);
    if (status) return status;
    for (int32_t p = 0; p < P; ++p)
        for (int b = 0; b < bands; ++b) S->data[b][p] = reference->colors[p].spectrum.samples[b] / 100.0;
    GenerateDMatrix(S, bands, q);
    // Device terms.
    MATRIX* raw = m.make(N, P, &status);
    if (status) return status;
    MATRIX* D = m.make(N, P, &status);
    if (status) return status;
    for (int32_t p = 0; p < P; ++p) readDeviceValues(device, p, std::min<int>(channels, N), channels > 4, raw);
    ApplyGamma(raw, D, gamma_, channels, order);
    std::copy(gamma_, gamma_ + 3, gamma);
    // transform = (S D^T) (D D^T)^+.
    MATRIX* Dt = m.make(P, N, &status);
    if (status) return status;
    TransposeMatrix(Dt, D);
    MATRIX* C1 = m.make(N, N, &status);
    if (status) return status;
    MATRIX* C2 = m.make(N, N, &status);
    if (status) return status;
    // Both products sum over the patches, so the system to invert is N x N however many patches
    // there are. With fewer patches than terms C2 is singular, which is why a pseudo-inverse is
    // used.
    MulMatrix(S, short(P), Dt, short(N), C1, short(N));
    MulMatrix(D, short(P), Dt, short(N), C2, short(N));
    if ((status = mGetInverseMatrix(C2))) return status;
    // The sizes are set by hand because MulMatrix does not set them, and CopyMatrix below goes by
    // those of transform.
    transform->rows = transform->cols = uint16_t(N);
    MulMatrix(C1, short(N), C2, short(N), transform, short(N));
    if (withInverse) {
        inverse->rows = inverse->cols = uint16_t(N);
        // The inversion works in place, so it is given a copy and transform stays usable. inverse
        // must already have room for N x N.
        CopyMatrix(transform, inverse);
        if ((status = mGetInverseMatrix(inverse))) return status;
    }
    // Fitted spectra against the reference spectra, both through the same colorimetry.
    SPECTRUM fitted = first;
    report->max = 0.0f;
    float sum = 0.0f;
    for (int32_t p = 0; p < P; ++p) {
        // D already holds the expanded terms, so they are not generated again. Unlike in evaluate
        // the values are not limited, so the report measures the bare fit.
        for (int b = 0; b < bands; ++b) {
            double v = 0.0;
            for (int j = 0; j < N; ++j) v += transform->data[b][j] * D->data[j][p];
            fitted.samples[b] = v * 100.0;
        }
        XYZCol xyz;
        LABCol ref, lab;
        // An error return from here on comes after transform was replaced, and leaves report->mean
        // unset by this call.
        if ((status = Spectral2XYZLAB(&reference->colors[p].spectrum, &xyz, &ref))) return status;
        if ((status = Spectral2XYZLAB(&fitted, &xyz, &lab))) return status;
        const float d = deltaE_T(ref, lab, deltaEType);
        report->max = std::max(report->max, d);
        sum += d;
    }
    report->mean = sum / float(P);
    return kPolyNoErr;
}

namespace {

// Spectra of n colours on the grid of spectra[0]; input(i, values) gives colour i's `count` device
// values on 0 .. 1.
template <class Input>
short colourSpectra(PolyData& model, SPECTRUM* spectra, int n, int count, const float* gamma, Input input)
{
    // Must come before spectra[0] is read, as an empty array has no first element.
    if (n <= 0) return kPolyNoErr;
    short status = 0;
    Matrices m;
    MATRIX* column = m.make(model.nTerms, 1, &status);
    if (status) return status;
    const SPECTRUM grid = spectra[0];
    const int bands = spectrumSampleCount(grid);
    for (int i = 0; i < n; ++i) {
        float in[G_COLOR::cMaxChannels];
        input(i, in);
        spectra[i].start = grid.start;
        spectra[i].end = grid.end;
        spectra[i].increment = grid.increment;
        evaluate(model, in, count, gamma, column, bands, &spectra[i]);
    }
    return kPolyNoErr;
}

} // namespace

short PolyData::mRGB2Spectral(RGBCol* colours, SPECTRUM* spectra, int n, float* gamma_)
{
    return colourSpectra(*this, spectra, n, 3, gamma_, [&](int i, float* in) {
        in[0] = colours[i].R / 255.0f;
        in[1] = colours[i].G / 255.0f;
        in[2] = colours[i].B / 255.0f;
    });
}

short PolyData::mMulti2Spectral(MCCol* colours, SPECTRUM* spectra, int n, float* gamma_)
{
    // Treats an MCCol as a plain run of floats starting at R, so the struct must hold nothing
    // else.
    constexpr int kMCChannels = int(sizeof(MCCol) / sizeof(float));
    if (channels > kMCChannels) return kPolySizeErr;
    return colourSpectra(*this, spectra, n, channels, gamma_, [&](int i, float* in) {
        const float* values = &colours[i].R;
        for (int k = 0; k < channels; ++k) in[k] = values[k] / 255.0f;
    });
}

namespace {

// Runs store(spectrum, out) for every grid point of the table after the model gave its spectrum.
template <class Store>
short spectralTable(PolyData& model, SPECTRUM* spectrum, CLUT* table, float* gamma, unsigned colorSpace,
                    int valuesPerPoint, Store store)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    const int bands = spectrumSampleCount(*spectrum);
    if (bands < 1 || !model.transform) return kPolySizeErr;
    long points = 0;
    // Zero valuesPerPoint means one value per band. A grid of 33 points with 36 bands needs 33 *
    // 33 * 33 * 36 * 2 = 2587464 bytes.
    auto* out = static_cast<uint16_t*>(
        tableGridBytes(table, 3, valuesPerPoint > 0 ? valuesPerPoint : bands, sizeof(uint16_t), &points));
    if (!out) return kPolySizeErr;
    short status = 0;
    Matrices m;
    MATRIX* column = m.make(model.nTerms, 1, &status);
    if (status) return status;
    const int g = table->grid_points;
    forEachGridPoint(g, [&](int i0, int i1, int i2) {
        // With g = 33, index 16 gives 128 / 256 = 0.5 and index 32 gives 1.
        const float in[3] = {gridValue(i0, g) / 256.0f, gridValue(i1, g) / 256.0f, gridValue(i2, g) / 256.0f};
        evaluate(model, in, 3, gamma, column, bands, spectrum);
        // store returns the next free position and must advance by exactly the count the size
        // check used. The caller's spectrum is the work area, so its samples are overwritten at
        // each point.
        out = store(*spectrum, bands, out);
    });
    return kPolyNoErr;
}

} // namespace

short PolyData::mComputeSpectralCLUT(SPECTRUM* spectrum, CLUT* table, float* gamma_, unsigned colorSpace, bool)
{
    return spectralTable(*this, spectrum, table, gamma_, colorSpace, 0,
                         [](const SPECTRUM& s, int bands, uint16_t* out) {
                             // Samples may reach 200, but anything above 100 is stored as 65535;
                             // 50 becomes 32767.
                             for (int b = 0; b < bands; ++b)
                                 *out++ = uint16_t(std::clamp(s.samples[b] / 100.0, 0.0, 1.0) * 65535.0);
                             return out;
                         });
}

short PolyData::mComputeCLUTSpectral(SPECTRUM* spectrum, CLUT* table, float* gamma_, unsigned colorSpace, bool)
{
    const bool gray = hasGrayTables(grayLut);
    // Lab against the white of a perfect reflector on the same wavelengths and by the same
    // colorimetry: a flat spectrum is neutral.
    SPECTRUM perfect = *spectrum;
    // Only the wavelength grid of the template is kept. Without grey tables a flat 50 percent
    // spectrum has half of each white value, giving a = b = 0 and L of about 76.
    std::fill(perfect.samples, perfect.samples + SPECTRUM::cMaxSamples, 100.0);
    XYZCol white;
    LABCol unused;
    Spectral2XYZLAB(&perfect, &white, &unused);
    return spectralTable(*this, spectrum, table, gamma_, colorSpace, 3,
                         [&](const SPECTRUM& s, int, uint16_t* out) {
                             XYZCol xyz;
                             LABCol lab;
                             Spectral2XYZLAB(&s, &xyz, &lab);
                             xyz = {std::clamp(xyz.X, 0.0f, 200.0f), std::clamp(xyz.Y, 0.0f, 200.0f),
                                    std::clamp(xyz.Z, 0.0f, 200.0f)};
                             // Blended in XYZ before the conversion, so that the stored Lab
                             // includes the grey correction.
                             if (gray) grayBlend(&xyz, grayLut);
                             XYZ2Lab(&xyz, &lab, &white);
                             // Brings a and b into the range of the encoding before they are
                             // turned into integers.
                             limitAb(&lab);
                             EncodeLabV2(lab, out);
                             return out + 3;
                         });
}
