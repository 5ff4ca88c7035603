#pragma once
// A spectral quantity sampled on a regular wavelength grid (illuminant power, colour-matching
// function, remission, weighting function), with arithmetic between spectra on different grids,
// inner products, point evaluation at any wavelength and resampling.
//
// The grid is start + i * increment (nm) for i = 0 .. numEntries() - 1. A spectrum either has a
// valid grid (at least one sample, increment at least 1 nm, last wavelength representable) or is
// empty; constructions and resamplings that would give anything else are refused and leave the
// spectrum empty (construction) or unchanged (resampling).

#include <cstdint>

class csSpectrum
{
public:
    csSpectrum();
    // Copies num samples from values (num zeros when values is null). num == 0, lInc == 0 or a
    // last wavelength beyond the 32-bit range give an empty spectrum.
    csSpectrum(const float* values, uint32_t num, uint32_t start, uint32_t lInc);
    csSpectrum(const csSpectrum& other);
    csSpectrum& operator=(const csSpectrum& other);
    ~csSpectrum();

    uint32_t numEntries() const { return num_; }
    uint32_t startWavelength() const { return start_; }
    uint32_t increment() const { return inc_; }
    uint32_t endWavelength() const { return num_ ? start_ + (num_ - 1) * inc_ : start_; }
    const float* samples() const { return samples_; }
    float* samples() { return samples_; }
    bool isEmpty() const { return num_ == 0; }
    bool sameGrid(const csSpectrum& other) const
    {
        return num_ == other.num_ && start_ == other.start_ && inc_ == other.inc_;
    }

    // The union grid of both spectra: smallest start, smallest increment, up to the larger end.
    void combine(const csSpectrum& other, uint32_t& count, uint32_t& start, uint32_t& inc) const;

    // Sample-wise arithmetic on the union grid. An empty operand leaves the left one unchanged.
    csSpectrum& operator+=(const csSpectrum& other);
    csSpectrum& operator-=(const csSpectrum& other);
    csSpectrum& operator*=(const csSpectrum& other);
    csSpectrum& operator/=(const csSpectrum& other);
    csSpectrum& operator*=(float factor);
    csSpectrum& operator/=(float divisor);

    // Sum of sample products (no wavelength-step factor); different grids are evaluated on the
    // union grid by value().
    float innerProduct(const csSpectrum& other) const;

    // The spectrum at any wavelength: 0 up to 300 nm, a ramp from 300 nm to the first sample,
    // constant above the last sample, linear inside with the cubic 1/16 rule at exact midpoints.
    float value(uint32_t lambda) const;
    // The same inside the sampled range, 0 outside it.
    float valueNull(uint32_t lambda) const;

    float findMinValue() const;
    float findMaxValue() const;
    void setEntry(uint32_t index, float v);
    void clipMinValue(float limit);
    void clipMaxValue(float limit);
    void toDensity();
    void fromDensity();

    // In-place resampling. outsideMode 0 with outsideFlag 1 repeats the end samples outside the
    // old range, any other pair uses 0. Coarser grids are averaged by a triangular filter
    // (resampleDown), finer ones interpolated by a four-point cubic. Returns false (and changes
    // nothing) for an empty spectrum or an invalid new grid.
    bool resampleSelfAdv(uint32_t count, uint32_t start, uint32_t inc, uint32_t outsideMode,
                         uint32_t outsideFlag);
    bool resampleSelf(uint32_t count, uint32_t start, uint32_t inc);
    csSpectrum resampledCopy(uint32_t count, uint32_t start, uint32_t inc) const;
    // A new spectrum (owned by the caller) whose samples are value() at the new grid; null for
    // an empty spectrum or an invalid grid.
    csSpectrum* newResample(uint32_t count, uint32_t start, uint32_t inc) const;
    // In place, new samples are valueNull() at the new grid. The fourth argument has no effect.
    bool resampleSmooth(uint32_t count, uint32_t start, uint32_t inc, uint32_t unused = 0);
    // Triangular filter whose half-width is the new increment.
    bool resampleDown(uint32_t count, uint32_t start, uint32_t inc, uint32_t outsideMode,
                      uint32_t outsideFlag);

    // A grid is usable when it has a sample, a positive increment and its last wavelength fits.
    static bool validGrid(uint32_t count, uint32_t start, uint32_t inc);

private:
    enum class Op { Add, Sub, Mul, Div };
    csSpectrum& apply(const csSpectrum& other, Op op);
    void outsideValues(uint32_t outsideMode, uint32_t outsideFlag, float& low, float& high) const;
    void adopt(float* samples, uint32_t count, uint32_t start, uint32_t inc);
    float interior(uint32_t lambda) const; // start_ <= lambda, num_ > 0

    float* samples_ = nullptr;
    uint32_t num_ = 0;
    uint32_t start_ = 0;
    uint32_t inc_ = 1;
};

csSpectrum operator+(const csSpectrum& a, const csSpectrum& b);
csSpectrum operator-(const csSpectrum& a, const csSpectrum& b);
csSpectrum operator*(const csSpectrum& a, const csSpectrum& b);
csSpectrum operator/(const csSpectrum& a, const csSpectrum& b);
csSpectrum operator*(const csSpectrum& s, float factor);
csSpectrum operator*(float factor, const csSpectrum& s);
csSpectrum operator/(const csSpectrum& s, float divisor);
// The number divided by each sample (a reciprocal spectrum scaled by the number).
csSpectrum operator/(float dividend, const csSpectrum& s);

float innerProduct(const csSpectrum& a, const csSpectrum& b);
