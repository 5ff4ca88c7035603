// A one-dimensional tone curve through control points (or a pure power law), sampled into a float
// table and a 16-bit table of a fixed number of entries. The patch data preparation fits grey and
// linearisation curves with it, the profile computation builds and looks up its profile curves,
// and the spectral refinement interpolates between samples with a 65536-entry curve.
//
// Control points and ranges are public: set them (or call mControls) and then mCompute. The
// object owns both tables (C allocator). Not copyable: use mCopy.
#pragma once

#include <cstdint>

class Curves
{
public:
    static constexpr int cMaxControls = 101;

    // Status codes of the colour library.
    static constexpr short cOK = 0;
    static constexpr short cOutOfMemory = -108;
    static constexpr short cOutOfRange = -32764;

    // Type 0, gamma -1, table high n - 1.
    Curves(long n, short* status);
    Curves(short type, float gamma, long n, short* status);
    Curves(short type, float gamma, long n, long high, short* status);
    ~Curves();

    Curves(const Curves&) = delete;
    Curves& operator=(const Curves&) = delete;

    // Identity control points (0, 0) ... (100, 100), ranges 0 to 100, allocation of both tables
    // and mCompute. -108 when memory runs out; -32764 for a table length below 1.
    short mInit();
    void mCompute();
    // bezier: afterwards rebuild the tables from one Bezier curve through all control points.
    void mCompute(bool bezier);
    // Copies up to 101 control points and recomputes.
    void mControls(const float* x, const float* y, short n);
    // Copies the curve into dst, which keeps its table high. dst's tables are reallocated when
    // their length differs, so nothing is written past them: -108 when that fails (dst then
    // unchanged), else 0.
    short mCopy(Curves* dst) const;
    // The 16-bit entries at the given indices of a control-point curve (type 0, default ranges:
    // x, y and output 0 to 100, table 0 to length - 1) through the n points (x, y): the values
    // mControls(x, y, n) would put into table16, computed from the few samples of the segment
    // that writes each entry instead of the whole table. For callers that read a handful of
    // entries of a long table. -108 when a curve that has to be built whole cannot be had.
    static short mControlEntries16(const float* x, const float* y, short n, long length,
                                   const long* index, uint16_t* out, int count);
    // The float table at a fractional index, clamped to the table.
    float mInterpolate(float x) const;
    void mDispose();

    float gamma;          // exponent of the 16-bit table when the type is not 0
    int16_t type;         // 0 control points, 1 linear ramp ^ gamma, other: control points ^ gamma
    float controlX[cMaxControls];  // ascending, in [xLow, xHigh]
    float controlY[cMaxControls];  // percent of [outputLow, outputHigh]
    long length;          // entries of both tables
    int16_t controlCount;
    float xLow, xHigh;
    float yLow, yHigh;
    float outputLow, outputHigh;
    float tableLow;
    float tableHigh;      // largest table value, and the base of the power
    uint16_t* table16;    // rounded, clamped and raised to the gamma
    float* tableFloat;    // before clamping, power and rounding

private:
    void construct(short type, float gamma, long n, float high, short* status);
    void computeControlCurve();
    void computeBezier();
    void fillTable16(bool applyGamma);
};

// Copies each source curve into its destination with x and y of the control points swapped and
// every 16-bit entry v replaced by (table high - v).
void InvertCurves(Curves** source, Curves** destination, short n);
// Turns each curve by 180 degrees about the middle of its ranges (16-bit table and control
// points; the float table stays). -108 when a working buffer cannot be had, else 0.
short FlipCurves(Curves** curves, short n);
