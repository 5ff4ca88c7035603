/*
 * Fits polynomials from device values to X, Y, Z by least squares and evaluates them. A fit
 * expands the reference and the device values into the same list of monomials, one column per
 * patch, solves the normal equations through a pseudo-inverse, and reports the colour differences
 * of the result. There are two term orders, a graded one for any channel count and fixed ones for
 * RGB and CMYK, and a matrix gives correct results only with terms expanded in the order it was
 * fitted with. Failures travel as non-zero status codes, and the object owns its matrices,
 * including scratch space that several methods reuse.
 */
#include "PolyData.h"
#include "PolyTableSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/LaneMath.h"
#include "ColorScience/Lanes.h"
#include "ColorScience/Curves.h"
#include "ColorScience/DeltaE.h"
#include "ProfileDataRecords.h"
#include "patchdata/CollectData.h"
#include "patchdata/G_COLOR.h"

namespace {

// Device channels, or the bands of a spectrum in the spectral fit.
constexpr int kMaxGradedChannels = SPECTRUM::cMaxSamples;

// Monomials of degree 1 .. order in `channels` variables: sum of C(channels + d - 1, d).
double termCount(int order, int channels)
{
    // Computed in double because integer factorials overflow early. Adding 0.5 before the
    // truncation removes the rounding error of the division. For three channels, orders 1 to 5
    // give 3, 9, 19, 34 and 55 terms.
    auto factorial = [](int n) {
        double f = 1.0;
        for (double i = 2.0; i <= n; i += 1.0) f *= i;
        return f;
    };
    double total = 0.0;
    for (int d = 1; d <= order; ++d)
        total += std::trunc(factorial(channels + d - 1) / (factorial(d) * factorial(channels - 1)) + 0.5);
    return total;
}

// Appends the graded terms of degree 2 .. order to v[0 .. channels - 1], stopping at `limit`
// values. The degree-(d - 1) terms whose lowest variable is k or later are a suffix of their
// block, starting at start[k].
void expandGraded(double* v, int channels, int order, int limit)
{
    // For R, G, B the first block starts at 0, 1, 2 and ends at 3. Degree 2 then appends RR, RG,
    // RB at 3, GG, GB at 6 and BB at 8, so the next starts are 3, 6, 8 and the end is 9.
    // Multiplying v[k] only by terms whose lowest variable is k or later yields each monomial
    // once.
    int start[kMaxGradedChannels + 1];
    for (int k = 0; k <= channels; ++k) start[k] = k;
    int n = channels;
    for (int d = 2; d <= order && n < limit; ++d) {
        int next[kMaxGradedChannels + 1];
        const int blockEnd = start[channels];
        for (int k = 0; k < channels; ++k) {
            // Recorded before the products of k are appended, so it marks where the terms with
            // lowest variable k begin. Once the limit is reached the remaining starts all equal n
            // and the outer loop ends.
            next[k] = n;
            for (int t = start[k]; t < blockEnd && n < limit; ++t) v[n++] = v[k] * v[t];
        }
        next[channels] = n;
        std::copy(next, next + channels + 1, start);
    }
}

} // namespace

namespace polytable {

// The fixed three-channel order: terms 3 .. count - 1 from t[0..2], products in single precision.
void expandFixedRGB(double* t, int count)
{
    // The inputs are narrowed first, so the products carry single-precision rounding even though
    // they are stored as doubles.
    const float R = float(t[0]), G = float(t[1]), B = float(t[2]);
    const float RR = R * R, GG = G * G, BB = B * B;
    // Degree 2 fills positions 3 to 8, degree 3 positions 9 to 18, degree 4 positions 19 to 33 and
    // degree 5 positions 34 to 54. The positions are the matrix columns, so reordering the list
    // would break any matrix fitted with it. The order differs from the graded one: position 4 is
    // GG here and RG there.
    const float list[55 - 3] = {
        RR, GG, BB, R * G, R * B, G * B,
        RR * R, GG * G, BB * B, RR * G, R * GG, GG * B, G * BB, RR * B, R * BB, R * G * B,
        RR * RR, GG * GG, BB * BB, RR * R * G, RR * R * B, R * GG * G, GG * G * B, R * BB * B, G * BB * B,
        RR * GG, RR * BB, GG * BB, RR * G * B, R * GG * B, R * G * BB,
        RR * RR * R, GG * GG * G, BB * BB * B, RR * RR * G, RR * RR * B, R * GG * GG, GG * GG * B,
        R * BB * BB, G * BB * BB, RR * R * GG, RR * R * BB, RR * GG * G, GG * G * BB, RR * BB * B,
        GG * BB * B, RR * R * G * B, RR * GG * B, RR * G * BB, R * GG * G * B, R * GG * BB, R * G * BB * B,
    };
    // A smaller count cuts the list short; positions from 55 on are never written.
    for (int k = 3; k < std::min(count, 55); ++k) t[k] = list[k - 3];
}

} // namespace polytable

namespace {

using polytable::expandFixedRGB;

// The fixed CMYK order: terms 4 .. 32 from t[0..3].
void expandFixedCMYK(double* t, int count)
{
    const float C = float(t[0]), M = float(t[1]), Y = float(t[2]), K = float(t[3]);
    // As with RGB, the position in this list is the matrix column and must not change.
    const float list[33 - 4] = {
        C * C, M * M, Y * Y, K * K, C * M, C * Y, C * K, M * Y, M * K, Y * K,
        C * C * C, M * M * M, Y * Y * Y, K * K * K, C * C * M, C * M * M, M * M * Y, M * Y * Y,
        C * C * Y, C * Y * Y, C * C * K, C * K * K, M * M * K, M * K * K, Y * Y * K, Y * K * K,
        C * M * Y, C * M * K, M * Y * K,
    };
    for (int k = 4; k < std::min(count, 33); ++k) t[k] = list[k - 4];
}

// Runs expand over every column of m: gathers the column, expands it, writes rows back.
template <typename Expand>
void expandColumns(MATRIX* m, int firstRows, Expand expand)
{
    // The matrix is stored by rows while the terms of one patch run down a column, hence the
    // gathering into a contiguous buffer. With no rows beyond the inputs there is nothing to fill.
    const int rows = m->rows;
    if (rows <= firstRows) return;
    double* column = static_cast<double*>(std::calloc(size_t(rows), sizeof(double)));
    if (!column) return;
    for (int j = 0; j < m->cols; ++j) {
        for (int i = 0; i < firstRows; ++i) column[i] = m->data[i][j];
        expand(column, rows);
        for (int i = firstRows; i < rows; ++i) m->data[i][j] = column[i];
    }
    std::free(column);
}

// Copies src into dst over dst's size, taking src's rows and columns where they are smaller.
void copyRows(const MATRIX* src, MATRIX* dst)
{
    // Only the common part is copied; elements of dst outside it keep their values.
    const int rows = std::min(src->rows, dst->rows), cols = std::min(src->cols, dst->cols);
    for (int i = 0; i < rows; ++i) std::copy(src->data[i], src->data[i] + cols, dst->data[i]);
}

float biasCurve(double v, float bias)
{
    const float c = float(v);
    // The limits keep 1 / b finite. The curve fixes 0 and 1 and sends 0.5 to b: with b = 0.25 the
    // divisor is (4 - 2) * 0.5 + 1 = 2, which gives 0.25. A bias of 0.5 leaves values unchanged.
    const float b = bias >= 0.9f ? 0.9f : (bias <= 0.1f ? 0.1f : bias);
    return float(c / ((1.0 / b - 2.0) * (1.0 - c) + 1.0));
}

// Every element of a rows x cols matrix set to 0: the rows a fit never fills stay defined.
MATRIX* zeroMatrix(int rows, int cols, short* status)
{
    MATRIX* m = MatrixAllocate(short(rows), short(cols), status);
    // The loops include index rows and index cols, so this depends on MatrixAllocate reserving one
    // spare row and one spare column.
    if (*status == kPolyNoErr)
        for (int i = 0; i <= rows; ++i) std::fill(m->data[i], m->data[i] + cols + 1, 0.0);
    return m;
}

// Releases the matrices of one fit on every path.
struct FitMatrices
{
    MATRIX* y = nullptr;  // reference terms
    MATRIX* raw = nullptr;  // device values
    MATRIX* d = nullptr;  // device terms
    MATRIX* c1 = nullptr;
    // Holds D D^T until step 4 overwrites it with its pseudo-inverse.
    MATRIX* c2 = nullptr;
    ~FitMatrices()
    {
        // Runs on early returns too, when some of these are still null, so MatrixDispose must
        // accept a null pointer.
        for (MATRIX* m : {y, raw, d, c1, c2}) MatrixDispose(m);
    }
};

} // namespace

namespace polytable {

// The device values of patch p, divided by 255, into the first rows of column p.
void readDeviceValues(const CollectData* set, int32_t p, int rowsWanted, bool allChannels, MATRIX* m)
{
    const G_COLOR& c = set->colors[p];
    // The ink percentages become three RGB-like values with the black folded in. C = 20 and K = 50
    // give 80 * 50 / 100 = 40, times 2.55 is 102, and 102 / 255 is 0.4. A fourth wanted row is not
    // written here.
    if (set->colorSpace == kPDSigCMYK) {
        // Each value rounded to single precision before the division.
        for (int k = 0; k < std::min(3, rowsWanted); ++k)
            m->data[k][p] = float((100.0f - c.device[k]) * (100.0f - c.device[3]) / 100.0f * 2.55f) / 255.0;
        return;
    }
    // RGB sets have three values whatever was asked for; other spaces deliver more only when
    // allChannels is set.
    const int n = set->colorSpace == kPDSigRGB || !allChannels ? 3 : rowsWanted;
    for (int k = 0; k < std::min({n, rowsWanted, int(G_COLOR::cMaxChannels)}); ++k)
        m->data[k][p] = c.device[k] / 255.0;
}

} // namespace polytable

using polytable::readDeviceValues;

MATRIX* PolyData::mMatrixAllocate(short rows, short cols, short* status)
{
    return MatrixAllocate(rows, cols, status);
}

void PolyData::mMatrixDispose(MATRIX* m)
{
    MatrixDispose(m);
}

VECTOR* PolyData::mVectorAllocate(short count, short* status)
{
    *status = kPolyNoErr;
    VECTOR* v = static_cast<VECTOR*>(std::malloc(sizeof(VECTOR)));
    if (!v) {
        *status = kPolyMemFullErr;
        return nullptr;
    }
    // A negative count is taken as zero, and the spare element below keeps the allocation from
    // being one of zero bytes. The values are left uninitialised.
    const int n = std::max<int>(count, 0);
    v->count = int16_t(n);
    v->data = static_cast<double*>(std::malloc((size_t(n) + 1) * sizeof(double)));
    // The empty shell is still returned along with the error. The caller owns it and must dispose
    // of it, as mInit does by storing the pointer before it looks at the status.
    if (!v->data) {
        v->count = 0;
        *status = kPolyMemFullErr;
    }
    return v;
}

void PolyData::mVectorDispose(VECTOR* v)
{
    if (!v) return;
    std::free(v->data);
    std::free(v);
}

PolyData::PolyData(short order, short* status)
{
    construct(order, 3, status);
}

PolyData::PolyData(short order, short channels, short* status)
{
    construct(order, channels, status);
}

void PolyData::construct(short order_, short channels_, short* status)
{
    order = order_;
    channels = channels_;
    // The pointers must be null before mInit runs, because it begins by disposing of whatever they
    // point to.
    singular = superdiag = nullptr;
    std::fill(work, work + 4, nullptr);
    transform = altTransform = inverse = nullptr;
    hull = GamutMAP{0, 0, nullptr};
    std::fill(deviceBlack, deviceBlack + 3, -1.0f);
    std::fill(deviceWhite, deviceWhite + 3, -1.0f);
    const bool usable = order >= 1 && channels >= 1 && channels <= kMaxGradedChannels;
    const double terms = usable ? termCount(order, channels) : 0.0;
    // The allocators take 16-bit sizes, so a larger term count becomes 0, which mInit turns into
    // kPolySizeErr. For a huge order the factorials overflow and the count is NaN; the comparison
    // is then false and gives 0 as well.
    nTerms = nSize = terms <= std::numeric_limits<int16_t>::max() ? int32_t(terms) : 0;
    neutral = false;
    mediaWhite = kD50White;
    *status = mInit();
}

PolyData::~PolyData()
{
    mDispose();
}

short PolyData::mInit()
{
    // Makes a repeated call release the earlier matrices first. If an allocation below fails,
    // those already made stay in the members and are released by mDispose.
    mDispose();
    gammaType = 0;
    // An exponent of 1 leaves device values unchanged.
    std::fill(gamma, gamma + 8, 1.0f);
    std::fill(altGamma, altGamma + 8, 1.0f);
    std::fill(inverseGamma, inverseGamma + 8, 1.0f);
    for (int i = 0; i < 3; ++i) grayLut[i].count = altGrayLut[i].count = 0;
    std::memset(&hueCorrection, 0, sizeof hueCorrection);
    hull = GamutMAP{0, 0, nullptr};
    if (nSize < 1) return kPolySizeErr;

    const short n = short(nSize);
    short status = kPolyNoErr;
    singular = mVectorAllocate(n, &status);
    if (status) return status;
    superdiag = mVectorAllocate(n, &status);
    if (status) return status;
    for (MATRIX*& m : work) {
        m = mMatrixAllocate(n, n, &status);
        if (status) return status;
    }
    transform = mMatrixAllocate(n, n, &status);
    if (status) return status;
    altTransform = mMatrixAllocate(n, n, &status);
    if (status) return status;
    // Zero rows mark the alternative transform as not set, while the storage for n x n values is
    // kept for mAddAlt.
    altTransform->rows = 0;
    inverse = mMatrixAllocate(n, n, &status);
    if (status) return status;
    // Zero rows mean that no inverse exists yet; a fit with withInverse or mAddAlt fills it.
    inverse->rows = 0;
    return kPolyNoErr;
}

void PolyData::mDispose()
{
    // Matrices whose rows were lowered to 0 get their full size back so that every row is freed.
    for (MATRIX* m : {altTransform, inverse, transform})
        if (m && m->data) m->rows = uint16_t(std::max(nSize, int32_t(m->rows)));
    mVectorDispose(singular);
    mVectorDispose(superdiag);
    for (MATRIX*& m : work) {
        mMatrixDispose(m);
        m = nullptr;
    }
    mMatrixDispose(transform);
    mMatrixDispose(altTransform);
    mMatrixDispose(inverse);
    // Cleared so that a later call, from mInit or the destructor, does not free the same memory
    // twice.
    singular = superdiag = nullptr;
    transform = altTransform = inverse = nullptr;
    std::free(hull.cells);
    hull = GamutMAP{0, 0, nullptr};
}

short PolyData::mGetInverseMatrix(MATRIX* m)
{
    // mInit allocates singular and superdiag before the work matrices, so checking the latter
    // covers all four. The matrix may be smaller than nSize, as the 3 x 3 ones of weightedRows can
    // be.
    if (!m || m->rows != m->cols || m->rows > nSize || !work[0] || !work[1]) return kPolySizeErr;
    // The result replaces m. The scratch members are overwritten, so two inversions must not run
    // on one object at the same time.
    return PseudoInverse(m->data, m->rows, singular->data, superdiag->data, work[0]->data, work[1]->data);
}

void PolyData::mSetGammaType(int type)
{
    gammaType = type;
}

void PolyData::mAddAlt(MATRIX* alt, float* gamma_, ColorCorrStruct* corr, FLOAT_LUT* luts, MATRIX* inverse_)
{
    // Sizes are cut to nSize because that is what the storage was allocated for. Setting the rows
    // also marks the alternative as present.
    if (alt && altTransform) {
        altTransform->rows = uint16_t(std::min<int>(alt->rows, nSize));
        altTransform->cols = uint16_t(std::min<int>(alt->cols, nSize));
        copyRows(alt, altTransform);
    }
    // An inverse that is already there wins; the given one is taken only while the object has
    // none. Its exponents are the reciprocals, so 2.0 becomes 0.5. gamma_ must hold eight values.
    if (inverse_ && inverse_->rows && inverse && inverse->rows == 0) {
        inverse->rows = uint16_t(std::min<int>(inverse_->rows, nSize));
        inverse->cols = uint16_t(std::min<int>(inverse_->cols, nSize));
        copyRows(inverse_, inverse);
        for (int j = 0; j < 8; ++j) inverseGamma[j] = 1.0f / gamma_[j];
    }
    for (int j = 0; j < 8; ++j) altGamma[j] = gamma_[j];
    // An empty correction does not clear an earlier one.
    if (corr && (corr->hueCount != 0 || corr->regionCount != 0)) hueCorrection = *corr;
    // The first table speaks for all three: when it is empty, only its count is reset, and that
    // marks the set as absent.
    if (!luts || luts[0].count == 0) {
        altGrayLut[0].count = 0;
        return;
    }
    for (int i = 0; i < 3; ++i) altGrayLut[i] = luts[i];
}

void PolyData::mSetTransform(MATRIX* m, float* gamma_)
{
    transform->rows = uint16_t(std::min<int>(m->rows, nSize));
    transform->cols = uint16_t(std::min<int>(m->cols, nSize));
    copyRows(m, transform);
    // A zero exponent counts as not given. Used as it is, it would turn every device value into 1.
    for (int j = 0; j < 8; ++j) gamma[j] = gamma_[j] == 0.0f ? 1.0f : gamma_[j];
}

void PolyData::mSetGrayCorrection(FLOAT_LUT* luts)
{
    for (int i = 0; i < 3; ++i) {
        // The count is limited to the table's capacity before it sets the copy length, so a bad
        // count cannot write past the points.
        const int n = std::clamp<int>(luts[i].count, 0, FLOAT_LUT::cMaxPoints);
        grayLut[i].count = int16_t(n);
        std::copy(luts[i].points, luts[i].points + n, grayLut[i].points);
    }
}

short PolyData::mComputePoly(CollectData* device, CollectData* reference, float* gamma_, DeltaE_Report* report,
                             int deltaEType, bool withInverse)
{
    return fit(device, reference, PreStep::Exponents, gamma_, nullptr, report, deltaEType, withInverse);
}

short PolyData::mComputePoly(CollectData* device, CollectData* reference, Curves** curves, DeltaE_Report* report,
                             int deltaEType, bool withInverse)
{
    // The curves take the place of the exponents, and gamma keeps its earlier values because fit
    // stores exponents only for the other pre-step.
    return fit(device, reference, PreStep::Curves, nullptr, curves, report, deltaEType, withInverse);
}

// Patches are paired by index, and report must not be null because it is written without a check.
// An error return can come after transform has been replaced, so a caller must not go on with the
// object's old result. The ridge is multiplied by the patch count because the sums in C2 grow with
// it; that keeps its relative strength the same for small and large charts.
short PolyData::fit(CollectData* device, CollectData* reference, PreStep step, const float* exponents,
                    Curves** curves, DeltaE_Report* report, int deltaEType, bool withInverse)
{
    // Null when construction failed, for instance through an unusable order or channel count.
    if (!transform) return kPolySizeErr;
    const int32_t P = reference->count;
    if (P <= 0) return kPolyEmptyErr;
    // The patches become matrix columns, and column counts are passed to the allocator as short.
    // Device patches beyond the reference count are ignored.
    if (device->count < P || P > std::numeric_limits<int16_t>::max()) return kPolySizeErr;
    const int N = nTerms;

    FitMatrices t;
    short status = kPolyNoErr;
    // 1. Reference terms: X, Y, Z / 100 expanded like the device side, so that the transform is
    // square and can be inverted.
    t.y = zeroMatrix(N, P, &status);
    if (status) return status;
    for (int32_t p = 0; p < P; ++p) {
        XYZCol xyz;
        status = reference->mXYZ_Entry(p, &xyz);
        if (status) return status;
        // N can be below 3, for example 1 for a single channel of order 1, and the bound keeps the
        // writes inside the matrix.
        for (int k = 0; k < std::min(3, N); ++k) t.y->data[k][p] = (&xyz.X)[k] / 100.0;
    }
    // Uses the device's channel count so that both sides have N rows. With more than three
    // channels, the extra reference inputs are zero and so are the products that contain them.
    GenerateDMatrix(t.y, channels, order);

    // 2. Device terms after the pre-step.
    t.raw = zeroMatrix(N, P, &status);
    if (status) return status;
    t.d = zeroMatrix(N, P, &status);
    if (status) return status;
    // The curve step with up to four channels works on three values per patch; further rows stay
    // zero from the allocation.
    const bool allChannels = step == PreStep::Exponents || channels > 4;
    for (int32_t p = 0; p < P; ++p) readDeviceValues(device, p, std::min<int>(channels, N), allChannels, t.raw);
    if (step == PreStep::Curves) {
        ApplyLUTs(t.raw, t.d, curves, channels, order);
    } else if (gammaType == 1) {
        // In this mode the numbers passed as exponents are bias values for biasCurve. The cast
        // only meets the parameter type, since ApplyBiasGain does not write to them.
        ApplyBiasGain(t.raw, t.d, const_cast<float*>(exponents), channels, order, 1);
    } else {
        // Channels beyond the third are carried over linearly; only the first three get an
        // exponent. The products must be generated after the powers, since they are built from the
        // shaped values.
        copyRows(t.raw, t.d);
        for (int k = 0; k < std::min(3, N); ++k)
            for (int32_t p = 0; p < P; ++p) t.d->data[k][p] = std::pow(t.raw->data[k][p], double(exponents[k]));
        GenerateDMatrix(t.d, channels, order);
    }
    // Stored with the transform because evaluation must shape its input the same way. In bias mode
    // gamma therefore holds the bias values.
    if (step == PreStep::Exponents) std::copy(exponents, exponents + 3, gamma);

    // 3. C1 = Y D^T, C2 = D D^T (symmetric: each product is formed once and mirrored).
    t.c1 = MatrixAllocate(short(N), short(N), &status);
    if (status) return status;
    t.c2 = MatrixAllocate(short(N), short(N), &status);
    if (status) return status;
    for (int r = 0; r < N; ++r) {
        const double* yr = t.y->data[r];
        const double* dr = t.d->data[r];
        for (int s = 0; s < N; ++s) {
            const double* ds = t.d->data[s];
            double sum = 0.0;
            for (int32_t p = 0; p < P; ++p) sum += yr[p] * ds[p];
            t.c1->data[r][s] = sum;
            if (s < r) continue;
            sum = 0.0;
            for (int32_t p = 0; p < P; ++p) sum += dr[p] * ds[p];
            t.c2->data[r][s] = t.c2->data[s][r] = sum;
        }
    }
    // A ridge on the terms of order 2 and more (the first-order terms stay free).
    if (order > 1 && shrink > 0.0f)
        for (int k = channels; k < N; ++k) t.c2->data[k][k] += double(shrink) * P;
    // 4. C2^+.
    status = mGetInverseMatrix(t.c2);
    if (status) return status;
    // 5. transform = C1 C2^+.
    transform->rows = transform->cols = uint16_t(N);
    MulMatrix(t.c1, short(N), t.c2, short(N), transform, short(N));
    // For a first-order fit of three channels this replaces all nine coefficients by the
    // Lab-weighted solution. It comes before the inverse, which has to belong to the final
    // transform.
    if (weighByLab && order == 1 && N == 3 && (status = weightedRows(t.y, t.d, P)) != 0) return status;

    // 7. The inverse transform.
    if (withInverse) {
        // The size is set before the copy, and the inversion then works in place on the copy so
        // that transform survives. Without withInverse an earlier inverse is left as it was.
        inverse->rows = inverse->cols = uint16_t(N);
        CopyMatrix(transform, inverse);
        status = mGetInverseMatrix(inverse);
        if (status) return status;
    }

    // 6. and 8. Fitted X, Y, Z (rows 0 to 2 of transform * D) against the reference Lab.
    report->max = 0.0f;
    float sum = 0.0f;
    // Only the two CIEDE2000 variants have a batched form; other types go patch by patch even when
    // quickReport is set.
    const bool quick = quickReport && (deltaEType == 2 || deltaEType == 3);
    std::vector<LABCol> quickRefs, quickLabs;
    std::vector<float> quickDeltas;
    if (quick) quickRefs.resize(size_t(P)), quickLabs.resize(size_t(P)), quickDeltas.resize(size_t(P));
    for (int32_t p = 0; p < P; ++p) {
        LABCol ref;
        status = reference->mLAB_Entry(p, &ref);
        if (status) return status;
        double fitted[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < std::min(3, N); ++k) {
            double v = 0.0;
            // Row k of the transform times column p of the device terms, the same terms the fit
            // used, so the report measures the fit itself.
            for (int j = 0; j < N; ++j) v += transform->data[k][j] * t.d->data[j][p];
            fitted[k] = v;
        }
        const XYZCol xyz = {float(fitted[0] * 100.0), float(fitted[1] * 100.0), float(fitted[2] * 100.0)};
        LABCol lab;
        if (quick) {
            // The conversion is done here and the differences follow in one batch after the loop,
            // so each patch needs its own slot in the three vectors.
            XYZ2LabFit(&xyz, &quickLabs[size_t(p)]);
            quickRefs[size_t(p)] = ref;
            continue;
        }
        XYZ2Lab(&xyz, &lab);
        const float d = deltaE_T(ref, lab, deltaEType);
        report->max = std::max(report->max, d);
        sum += d;
    }
    if (quick) {
        DeltaE2000Lanes(LaneWidth(0), quickRefs.data(), quickLabs.data(), quickDeltas.data(), int(P), deltaEType == 3);
        for (const float d : quickDeltas) {
            report->max = std::max(report->max, d);
            sum += d;
        }
    }
    // P is above zero here because an empty reference returned at the start.
    report->mean = sum / float(P);
    return kPolyNoErr;
}

// Each output row gets its own patch weights and so its own 3 x 3 normal equations, unlike the
// main fit, where one matrix serves all rows.
short PolyData::weightedRows(const MATRIX* y, const MATRIX* d, int32_t P)
{
    // Below Lab's linear segment (t of 216/24389) the cube root's slope is constant.
    constexpr double kLinearBelow = 216.0 / 24389.0;
    short status = kPolyNoErr;
    // The deleter frees the matrix on the error returns as well.
    std::unique_ptr<MATRIX, void (*)(MATRIX*)> c2(MatrixAllocate(3, 3, &status), MatrixDispose);
    if (status) return status;
    for (int k = 0; k < 3; ++k) {
        // C1 and C2 of row k, each patch weighed by (its X, Y or Z)^(-2/3), squared.
        double c1[3] = {0.0, 0.0, 0.0};
        // Cleared for every row because the previous pass left an inverse in it.
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s) c2->data[r][s] = 0.0;
        for (int32_t p = 0; p < P; ++p) {
            // An error in a value t moves its cube root in proportion to t^(-2/3), and squaring
            // the error gives -4/3. A value of 0.125 thus weighs 16 times as much as 1. The lower
            // bound caps the weight at about 546 and keeps zero or negative values from giving an
            // infinite or undefined one.
            const double w = std::pow(std::max(y->data[k][p], kLinearBelow), -4.0 / 3.0);
            for (int r = 0; r < 3; ++r) {
                c1[r] += w * y->data[k][p] * d->data[r][p];
                for (int s = 0; s < 3; ++s) c2->data[r][s] += w * d->data[r][p] * d->data[s][p];
            }
        }
        if ((status = mGetInverseMatrix(c2.get())) != 0) return status;
        for (int s = 0; s < 3; ++s) {
            double v = 0.0;
            for (int r = 0; r < 3; ++r) v += c1[r] * c2->data[r][s];
            transform->data[k][s] = v;
        }
    }
    return kPolyNoErr;
}

void PolyData::mExecuteTransform(RGBCol* in, XYZCol* out, float* gamma_)
{
    // The vector singular serves as the buffer for the terms, which overwrites it and rules out
    // concurrent calls on one object. It has room for nTerms values, enough when the object was
    // built for three channels.
    ExecuteTransform(order, in, out, transform->data, singular->data, gamma_);
}

void GenerateDMatrix(MATRIX* m, int channels, int order)
{
    // Order 1 has no products, so the matrix is already complete.
    if (order <= 1 || channels < 1 || channels > kMaxGradedChannels) return;
    expandColumns(m, std::min<int>(channels, m->rows),
                  [&](double* v, int rows) { expandGraded(v, channels, order, rows); });
}

void GenerateDMatrix(MATRIX* m, unsigned colorSpace)
{
    // A colour space other than CMYK gets the RGB order, which takes three inputs.
    if (colorSpace == kPDSigCMYK)
        expandColumns(m, std::min<int>(4, m->rows), [](double* v, int rows) { expandFixedCMYK(v, rows); });
    else
        expandColumns(m, std::min<int>(3, m->rows), [](double* v, int rows) { expandFixedRGB(v, rows); });
}

void ApplyGamma(MATRIX* src, MATRIX* dst, float* gamma, int channels, int order)
{
    copyRows(src, dst);
    // Reads the powers from src rather than from the copied rows, so src needs at least as many of
    // these rows as dst.
    for (int k = 0; k < std::min<int>(3, dst->rows); ++k)
        for (int j = 0; j < dst->cols; ++j) dst->data[k][j] = std::pow(src->data[k][j], double(gamma[k]));
    GenerateDMatrix(dst, channels, order);
}

void ApplyGamma(MATRIX* src, MATRIX* dst, float* gamma, unsigned colorSpace)
{
    for (int k = 0; k < std::min<int>(3, dst->rows); ++k)
        for (int j = 0; j < dst->cols; ++j) dst->data[k][j] = std::pow(src->data[k][j], double(gamma[k]));
    // The fourth channel takes part without an exponent. For CMYK it is an input of the expansion
    // and must be in place before it; for RGB the expansion overwrites this row.
    if (dst->rows > 3) std::copy(src->data[3], src->data[3] + dst->cols, dst->data[3]);
    GenerateDMatrix(dst, colorSpace);
}

void ApplyBiasGain(MATRIX* src, MATRIX* dst, float* values, int channels, int order, int type)
{
    copyRows(src, dst);
    // A type other than 1 leaves the values linear, and the products are still generated.
    if (type == 1)
        for (int k = 0; k < std::min<int>(3, dst->rows); ++k)
            for (int j = 0; j < dst->cols; ++j) dst->data[k][j] = biasCurve(src->data[k][j], values[k]);
    GenerateDMatrix(dst, channels, order);
}

void ApplyLUTs(MATRIX* src, MATRIX* dst, Curves** curves, int channels, int order)
{
    copyRows(src, dst);
    // One top value, that of the first curve, scales all channels, which keeps their relation to
    // each other. If it is 0, the values pass through unchanged instead of being divided by zero.
    const float top = curves[0]->tableHigh;
    for (int k = 0; k < std::min<int>(3, dst->rows); ++k) {
        // Turns a value of 0 to 1 into a table position: with 256 entries, 0.5 reads at 127.5.
        const double last = double(curves[k]->length - 1);
        for (int j = 0; j < dst->cols; ++j)
            dst->data[k][j] = top != 0.0f ? curves[k]->mInterpolate(float(src->data[k][j] * last)) / top
                                          : src->data[k][j];
    }
    GenerateDMatrix(dst, channels, order);
}

namespace {

// X, Y, Z = rows[0..2] . terms, partial sums in single precision.
void sumTerms(double** rows, const double* terms, int count, float xyz[3])
{
    for (int r = 0; r < 3; ++r) {
        float sum = 0.0f;
        // The sum is rounded to single precision after every term, so the result depends slightly
        // on the order of the terms.
        for (int k = 0; k < count; ++k) sum = float(sum + rows[r][k] * terms[k]);
        xyz[r] = sum;
    }
}

void fixedTerms(const RGBCol* in, double* terms, const float* gamma, int count)
{
    // The powers are rounded to single precision here, unlike in the graded ExecuteTransform,
    // which keeps them in double.
    terms[0] = float(std::pow(double(in->R), double(gamma[0])));
    terms[1] = float(std::pow(double(in->G), double(gamma[1])));
    terms[2] = float(std::pow(double(in->B), double(gamma[2])));
    expandFixedRGB(terms, count);
}

void storeCleared(const float xyz[3], XYZCol* out)
{
    // Negative results are cut to 0; values above 1 pass.
    out->X = std::max(xyz[0], 0.0f);
    out->Y = std::max(xyz[1], 0.0f);
    out->Z = std::max(xyz[2], 0.0f);
}

} // namespace

void ExecuteTransform(int order, RGBCol* in, XYZCol* out, double** rows, double* terms, float* gamma)
{
    terms[0] = std::pow(double(in->R), double(gamma[0]));
    terms[1] = std::pow(double(in->G), double(gamma[1]));
    terms[2] = std::pow(double(in->B), double(gamma[2]));
    // The count comes from the order, 9 for order 2, and terms and each row must have room for
    // that many. An order below 1 uses the three linear terms.
    const int count = order >= 1 ? int(termCount(order, 3)) : 3;
    expandGraded(terms, 3, order, count);
    float xyz[3];
    sumTerms(rows, terms, count, xyz);
    storeCleared(xyz, out);
}

void ExecuteTransform(RGBCol* in, XYZCol* out, double** rows, double* terms, float* gamma, short count)
{
    // The fixed list has 55 terms, so a larger count would make the sum read terms that were never
    // set; fewer than 3 would drop a channel.
    const int n = std::clamp<int>(count, 3, 55);
    fixedTerms(in, terms, gamma, n);
    float xyz[3];
    sumTerms(rows, terms, n, xyz);
    storeCleared(xyz, out);
}

void ExecuteTransform(RGBCol* in, XYZCol* out, double** rows, double* terms, float* gamma, short count,
                      float* outOfRange)
{
    const int n = std::clamp<int>(count, 3, 55);
    fixedTerms(in, terms, gamma, n);
    float xyz[3];
    sumTerms(rows, terms, n, xyz);
    *outOfRange = 0.0f;
    // Tested before storeCleared, which would hide negative values. One channel outside 0 to 1 is
    // enough to set the flag.
    for (float v : xyz)
        if (v < 0.0f || v > 1.0f) *outOfRange = 1.0f;
    storeCleared(xyz, out);
}

float deltaE_T(LABCol a, LABCol b, int type)
{
    switch (type) {
    // The typed null selects the overload that takes an LCHCol pointer.
    case 0: return DeltaE(a, b, static_cast<LCHCol*>(nullptr));
    case 1: return DeltaE96(a, b, nullptr);
    case 3: return DeltaE2000L(a, b, nullptr);
    // Type 2 and unknown numbers end here, so a wrong type gives plain CIEDE2000 rather than an
    // error.
    default: return DeltaE2000(a, b, nullptr, false);
    }
}
