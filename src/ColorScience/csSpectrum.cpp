/*
 * Keeps float samples on a regular wavelength grid in a heap buffer and offers arithmetic, inner
 * products, point evaluation and resampling on them. validGrid() is checked before a buffer is
 * allocated for a new grid, so start + i * inc cannot wrap in the sampling loops. In-place
 * resampling fills a fresh buffer from the old one and hands it to adopt() last, so a failed
 * allocation leaves the samples untouched. Arithmetic between different grids goes through the
 * four-point cubic with repeated end samples, whereas innerProduct() and newResample() read
 * value() with its ramp from 300 nm, so their results can differ.
 */
#include "csSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Below this wavelength no spectrum of the system carries energy; value() ramps from 0 here to
// the first sample so that spectra starting late still integrate smoothly.
constexpr uint32_t kRampStartNm = 300;

// The zeroed memory provides the zero samples of a spectrum built from a null pointer. It must be
// released with std::free, and the result is null when memory runs out.
float* allocSamples(uint32_t count)
{
    return static_cast<float*>(std::calloc(count, sizeof(float)));
}

} // namespace

bool csSpectrum::validGrid(uint32_t count, uint32_t start, uint32_t inc)
{
    if (count == 0 || inc == 0)
        return false;
    // 64 bits keep the check itself from wrapping: start 4294967290, inc 10 and count 2 give
    // 4294967300, which is above the 32-bit limit and is refused.
    const uint64_t last = uint64_t(start) + uint64_t(count - 1) * uint64_t(inc);
    return last <= std::numeric_limits<uint32_t>::max();
}

csSpectrum::csSpectrum() = default;

// The grid members are set only once the allocation has succeeded; on either early return the
// default initialisers leave a consistent empty spectrum.
csSpectrum::csSpectrum(const float* values, uint32_t num, uint32_t start, uint32_t lInc)
{
    if (!validGrid(num, start, lInc))
        return;
    samples_ = allocSamples(num);
    if (!samples_)
        return;
    if (values)
        std::memcpy(samples_, values, num * sizeof(float));
    num_ = num;
    start_ = start;
    inc_ = lInc;
}

// Assignment inspects and frees the old members, which works here because the default initialisers
// have already made this an empty spectrum with a null buffer.
csSpectrum::csSpectrum(const csSpectrum& other)
{
    *this = other;
}

csSpectrum& csSpectrum::operator=(const csSpectrum& other)
{
    if (this == &other)
        return *this;
    // An equal sample count reuses the buffer. Otherwise the old samples are released before the
    // new block is requested, so a failed allocation ends in an empty spectrum, not in the
    // previous contents.
    if (num_ != other.num_) {
        std::free(samples_);
        samples_ = other.num_ ? allocSamples(other.num_) : nullptr;
        if (other.num_ && !samples_) {
            num_ = 0;
            start_ = 0;
            inc_ = 1;
            return *this;
        }
    }
    if (other.num_)
        std::memcpy(samples_, other.samples_, other.num_ * sizeof(float));
    num_ = other.num_;
    start_ = other.start_;
    inc_ = other.inc_;
    return *this;
}

csSpectrum::~csSpectrum()
{
    std::free(samples_);
}

// Takes ownership of samples, which must come from allocSamples(). The old buffer is freed here,
// so callers have to finish reading it first.
void csSpectrum::adopt(float* samples, uint32_t count, uint32_t start, uint32_t inc)
{
    std::free(samples_);
    samples_ = samples;
    num_ = count;
    start_ = start;
    inc_ = inc;
}

// Both spectra must be non-empty, because an empty one would still contribute its start and
// increment; the callers test for that beforehand.
void csSpectrum::combine(const csSpectrum& other, uint32_t& count, uint32_t& start,
                         uint32_t& inc) const
{
    start = std::min(start_, other.start_);
    inc = std::max(1u, std::min(inc_, other.inc_));
    const uint32_t end = std::max(endWavelength(), other.endWavelength());
    // The division truncates, so the last point can fall short of the larger end: 380 to 730 by 10
    // joined with 395 to 795 by 4 gives 415 / 4 + 1 = 104 points from 380, the last at 792.
    count = (end - start) / inc + 1;
}

csSpectrum& csSpectrum::apply(const csSpectrum& other, Op op)
{
    if (num_ == 0 || other.num_ == 0)
        return *this;
    const csSpectrum* right = &other;
    csSpectrum tmp;
    // The union increment is never larger than either operand's, so both calls interpolate and do
    // not reach resampleDown(). Mode 0 with flag 1 makes an operand act with its edge sample
    // outside its own range. The copy in tmp keeps other unchanged.
    if (!sameGrid(other)) {
        uint32_t count, start, inc;
        combine(other, count, start, inc);
        resampleSelfAdv(count, start, inc, 0, 1);
        tmp = other;
        tmp.resampleSelfAdv(count, start, inc, 0, 1);
        right = &tmp;
        if (!sameGrid(tmp))
            return *this; // out of memory while resampling: leave the operand as it is
    }
    const float* q = right->samples_;
    for (uint32_t i = 0; i < num_; ++i) {
        switch (op) {
        case Op::Add: samples_[i] += q[i]; break;
        case Op::Sub: samples_[i] -= q[i]; break;
        case Op::Mul: samples_[i] *= q[i]; break;
        case Op::Div: samples_[i] /= q[i]; break;
        }
    }
    return *this;
}

csSpectrum& csSpectrum::operator+=(const csSpectrum& other) { return apply(other, Op::Add); }
csSpectrum& csSpectrum::operator-=(const csSpectrum& other) { return apply(other, Op::Sub); }
csSpectrum& csSpectrum::operator*=(const csSpectrum& other) { return apply(other, Op::Mul); }
csSpectrum& csSpectrum::operator/=(const csSpectrum& other) { return apply(other, Op::Div); }

csSpectrum& csSpectrum::operator*=(float factor)
{
    for (uint32_t i = 0; i < num_; ++i)
        samples_[i] *= factor;
    return *this;
}

csSpectrum& csSpectrum::operator/=(float divisor)
{
    for (uint32_t i = 0; i < num_; ++i)
        samples_[i] /= divisor;
    return *this;
}

// The binary forms copy the left operand and run the compound operator on it, so the result lies
// on the union grid, or equals a when either spectrum is empty.
csSpectrum operator+(const csSpectrum& a, const csSpectrum& b) { csSpectrum r(a); r += b; return r; }
csSpectrum operator-(const csSpectrum& a, const csSpectrum& b) { csSpectrum r(a); r -= b; return r; }
csSpectrum operator*(const csSpectrum& a, const csSpectrum& b) { csSpectrum r(a); r *= b; return r; }
csSpectrum operator/(const csSpectrum& a, const csSpectrum& b) { csSpectrum r(a); r /= b; return r; }
csSpectrum operator*(const csSpectrum& s, float factor) { csSpectrum r(s); r *= factor; return r; }
csSpectrum operator*(float factor, const csSpectrum& s) { csSpectrum r(s); r *= factor; return r; }
csSpectrum operator/(const csSpectrum& s, float divisor) { csSpectrum r(s); r /= divisor; return r; }

csSpectrum operator/(float dividend, const csSpectrum& s)
{
    csSpectrum r(s);
    float* p = r.samples();
    for (uint32_t i = 0; i < r.numEntries(); ++i)
        p[i] = dividend / p[i];
    return r;
}

// Equal grids multiply the stored samples directly, including those at or below 300 nm; on a union
// grid value() turns these into 0.
float csSpectrum::innerProduct(const csSpectrum& other) const
{
    if (sameGrid(other)) {
        float sum = 0.0f;
        for (uint32_t i = 0; i < num_; ++i)
            sum += samples_[i] * other.samples_[i];
        return sum;
    }
    if (num_ == 0 || other.num_ == 0)
        return 0.0f;
    uint32_t count, start, inc;
    combine(other, count, start, inc);
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t lambda = start + i * inc;
        sum += value(lambda) * other.value(lambda);
    }
    return sum;
}

float innerProduct(const csSpectrum& a, const csSpectrum& b)
{
    return a.innerProduct(b);
}

float csSpectrum::interior(uint32_t lambda) const
{
    const uint32_t t = (lambda - start_) / inc_;
    // From the last sample on, its value is held. This also covers a one-sample spectrum and
    // guarantees that samples_[t + 1] exists further down.
    if (t >= num_ - 1)
        return samples_[num_ - 1];
    const uint32_t d = (lambda - start_) - t * inc_;
    if (d == 0)
        return samples_[t];
    // Only an even increment has an exact midpoint. Between 2 and 4 in the samples 1, 2, 4, 8 the
    // mean is 3 and c = -1 + 2 + 4 - 8 = -3, giving 3 - 3 / 16 = 2.8125.
    if (2 * uint64_t(d) == inc_) {
        // Exact midpoint: the four-point cubic, which reduces to the mean plus 1/16 of the
        // neighbours' curvature; a neighbour beyond an end is replaced by the end sample.
        const float m = (samples_[t] + samples_[t + 1]) / 2.0f;
        // With two samples both neighbours would be end samples and c would be 0, so the mean is
        // already the result.
        if (num_ == 2)
            return m;
        const float before = t == 0 ? samples_[0] : samples_[t - 1];
        const float after = t + 2 >= num_ ? samples_[t + 1] : samples_[t + 2];
        const float c = -before + samples_[t] + samples_[t + 1] - after;
        return m + c / 16.0f;
    }
    const float f = float(d) / float(inc_);
    return f * samples_[t + 1] + (1.0f - f) * samples_[t];
}

float csSpectrum::value(uint32_t lambda) const
{
    // Testing the limit first means that lambda < start_ below implies start_ > 300, which keeps
    // the divisor of the ramp positive.
    if (num_ == 0 || lambda <= kRampStartNm)
        return 0.0f;
    // A first sample of 0.5 at 380 nm yields 40 / 80 * 0.5 = 0.25 at 340 nm.
    if (lambda < start_)
        return float(double(lambda - kRampStartNm) / double(start_ - kRampStartNm) * samples_[0]);
    return interior(lambda);
}

// Has no 300 nm limit, so samples stored below that wavelength are returned here although value()
// gives 0 for them.
float csSpectrum::valueNull(uint32_t lambda) const
{
    if (num_ == 0 || lambda < start_ || lambda > endWavelength())
        return 0.0f;
    return interior(lambda);
}

float csSpectrum::findMinValue() const
{
    if (num_ == 0)
        return 0.0f;
    return *std::min_element(samples_, samples_ + num_);
}

float csSpectrum::findMaxValue() const
{
    if (num_ == 0)
        return 0.0f;
    return *std::max_element(samples_, samples_ + num_);
}

void csSpectrum::setEntry(uint32_t index, float v)
{
    if (index < num_)
        samples_[index] = v;
}

void csSpectrum::clipMinValue(float limit)
{
    for (uint32_t i = 0; i < num_; ++i)
        if (samples_[i] < limit)
            samples_[i] = limit;
}

void csSpectrum::clipMaxValue(float limit)
{
    for (uint32_t i = 0; i < num_; ++i)
        if (samples_[i] > limit)
            samples_[i] = limit;
}

// Takes the logarithm without changing its sign: 0.1 becomes -1, 0 becomes minus infinity and a
// negative sample becomes NaN. fromDensity() is the inverse for positive samples.
void csSpectrum::toDensity()
{
    for (uint32_t i = 0; i < num_; ++i)
        samples_[i] = std::log10(samples_[i]);
}

void csSpectrum::fromDensity()
{
    for (uint32_t i = 0; i < num_; ++i)
        samples_[i] = std::pow(10.0f, samples_[i]);
}

// Reads the first and last sample when the ends are repeated, so callers must have ruled out an
// empty spectrum.
void csSpectrum::outsideValues(uint32_t outsideMode, uint32_t outsideFlag, float& low,
                               float& high) const
{
    if (outsideMode == 0 && outsideFlag == 1) {
        low = samples_[0];
        high = samples_[num_ - 1];
    } else {
        low = high = 0.0f;
    }
}

bool csSpectrum::resampleSelfAdv(uint32_t count, uint32_t start, uint32_t inc,
                                 uint32_t outsideMode, uint32_t outsideFlag)
{
    if (num_ == 0 || !validGrid(count, start, inc))
        return false;
    if (count == num_ && start == start_ && inc == inc_)
        return true;
    // Only a coarser grid is averaged, since interpolating single points would skip old samples.
    // An equal increment with a shifted start is interpolated.
    if (inc > inc_)
        return resampleDown(count, start, inc, outsideMode, outsideFlag);

    float low, high;
    outsideValues(outsideMode, outsideFlag, low, high);
    float* out = allocSamples(count);
    if (!out)
        return false;
    const uint32_t last = endWavelength();
    const double D = inc_;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t lambda = start + i * inc;
        if (lambda < start_) {
            out[i] = low;
            continue;
        }
        if (lambda > last) {
            out[i] = high;
            continue;
        }
        const uint32_t t = (lambda - start_) / inc_;
        const uint32_t d = (lambda - start_) - t * inc_;
        // Returning the stored sample also protects the upper end: at lambda == last, t is num_ -
        // 1 and samples_[t + 1] would lie past the buffer.
        if (d == 0) {
            out[i] = samples_[t];
            continue;
        }
        // Four-point Lagrange cubic through the old samples at -D, 0, D, 2D around d; a sample
        // beyond an end is replaced by the end sample.
        const double pm = t == 0 ? samples_[0] : samples_[t - 1];
        const double p0 = samples_[t];
        const double p1 = samples_[t + 1];
        const double p2 = t + 2 >= num_ ? samples_[t + 1] : samples_[t + 2];
        // The four weights sum to 1. Halfway, at x = D / 2, they are -1/16, 9/16, 9/16 and -1/16,
        // which matches the midpoint rule in interior().
        const double x = d;
        const double v = pm * (-x * (D - x) * (2 * D - x) / (6 * D * D * D))
                         + p0 * ((D + x) * (D - x) * (2 * D - x) / (2 * D * D * D))
                         + p1 * ((D + x) * x * (2 * D - x) / (2 * D * D * D))
                         + p2 * (-(D + x) * x * (D - x) / (6 * D * D * D));
        out[i] = float(v);
    }
    adopt(out, count, start, inc);
    return true;
}

bool csSpectrum::resampleSelf(uint32_t count, uint32_t start, uint32_t inc)
{
    return resampleSelfAdv(count, start, inc, 0, 1);
}

// The result of resampleSelf() is not passed on: if the new grid is refused, the copy comes back
// on its old grid.
csSpectrum csSpectrum::resampledCopy(uint32_t count, uint32_t start, uint32_t inc) const
{
    csSpectrum copy(*this);
    copy.resampleSelf(count, start, inc);
    return copy;
}

csSpectrum* csSpectrum::newResample(uint32_t count, uint32_t start, uint32_t inc) const
{
    if (num_ == 0 || !validGrid(count, start, inc))
        return nullptr;
    csSpectrum* s = new csSpectrum(nullptr, count, start, inc);
    // The grid was validated above, so an empty spectrum here can only mean that its buffer could
    // not be allocated.
    if (s->isEmpty()) {
        delete s;
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
        s->samples_[i] = value(start + i * inc);
    return s;
}

// Takes point values even when the new grid is coarser, so old samples between the new points have
// no influence, unlike in resampleDown().
bool csSpectrum::resampleSmooth(uint32_t count, uint32_t start, uint32_t inc, uint32_t)
{
    if (num_ == 0 || !validGrid(count, start, inc))
        return false;
    float* out = allocSamples(count);
    if (!out)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = valueNull(start + i * inc);
    adopt(out, count, start, inc);
    return true;
}

bool csSpectrum::resampleDown(uint32_t count, uint32_t start, uint32_t inc, uint32_t outsideMode,
                              uint32_t outsideFlag)
{
    if (num_ == 0 || !validGrid(count, start, inc))
        return false;
    float low, high;
    outsideValues(outsideMode, outsideFlag, low, high);
    float* out = allocSamples(count);
    if (!out)
        return false;
    // Wavelength arithmetic in signed 64 bits: the window lambda - inc may lie below 0 nm or
    // below the first old sample, which unsigned arithmetic would wrap to huge values.
    const int64_t s0 = start_;
    const int64_t D = inc_;
    const int64_t W = inc;
    const int64_t last = s0 + int64_t(num_ - 1) * D;
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t lambda = int64_t(start) + int64_t(i) * W;
        if (lambda + W < s0) {
            out[i] = low;
            continue;
        }
        if (last < lambda - W) {
            out[i] = high;
            continue;
        }
        // Finds the old samples strictly inside lambda - W to lambda + W, as those on the edge
        // have weight 0. With old samples from 400 by 10, W = 20 and lambda = 500, j0 is 8 and e /
        // D = 12 is exact and drops to 11, so k = 9, 10, 11 get the weights 0.5, 1, 0.5.
        const int64_t j0 = (lambda - W - s0) / D; // rounds toward zero
        const int64_t e = lambda + W - s0;
        int64_t kLast = e / D;
        if (e % D == 0)
            kLast -= 1;
        float sum = 0.0f, wsum = 0.0f;
        for (int64_t k = j0 + 1; k <= kLast; ++k) {
            const int64_t dist = lambda - (s0 + k * D);
            const float w = float(W - (dist < 0 ? -dist : dist)) / float(W);
            if (w <= 0.0f)
                continue;
            // Grid positions beyond the old range take part with low or high. In the same example
            // at lambda = 400, k = -1 adds low with weight 0.5.
            const float v = k < 0 ? low : (k >= int64_t(num_) ? high : samples_[k]);
            sum += v * w;
            wsum += w;
        }
        // Dividing by the weights actually used keeps a constant spectrum constant wherever the
        // new points lie.
        if (wsum > 0.0f) {
            out[i] = sum / wsum;
        } else {
            // The window holds no old sample (new increment finer than the old one): take the
            // point value instead of dividing by zero.
            out[i] = lambda < s0 ? low : (lambda > last ? high : valueNull(uint32_t(lambda)));
        }
    }
    adopt(out, count, start, inc);
    return true;
}
