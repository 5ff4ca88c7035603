// CIE conversions of the single-precision colour library: XYZ <-> CIELAB, chromaticity xyY,
// CIELUV, LMS cone space, Hunter Lab, a*b* <-> chroma/hue and small piecewise-linear lookups.
// Free functions without state; they allocate nothing and may run on any thread.
//
// Forms that name no white use D50 (kD50White). The clamped forms limit L* to [0, 100], a* and
// b* to [-128, 127.996] and XYZ to [0, 200]; a NaN is clamped to the upper limit.
#pragma once

#include "ColorRecords.h"

// Lab limits of the clamped conversions (a* and b* of the 8-bit ICC Lab encoding).
constexpr float kLabAbMin = -128.0f;
constexpr float kLabAbMax = 127.996f;
constexpr float kXYZClampMax = 200.0f;

// CIELUV white chromaticity (D50).
constexpr float kD50_un = 0.20916004f;
constexpr float kD50_vn = 0.48807338f;

// Clamps v to [low, high]; NaN gives high.
float ClampValue(float v, float low, float high);

// The CIELAB companding function f(t) and its inverse g(u).
// Its two pieces as this library computes them: the cube root above kLabFEpsilon, kLabFSlope t +
// kLabFOffset up to it.
constexpr double kLabFEpsilon = 0.008856;  // (6/29)^3
constexpr double kLabFSlope = 7.787;       // (29/6)^2 / 3
constexpr double kLabFOffset = 0.13793103; // 16 / 116
float LabF(double t);
float LabFInverse(double u);
// The cube root of t, equal to std::cbrt within a few parts in 1e15 and some four times cheaper
// (an estimate from the exponent bits refined by two Halley steps); values that are not positive,
// normal and finite go to std::cbrt.
double CubeRoot(double t);

// CIE L* of a luminance relative to the white (Y 1), and the luminance of an L*: the cube root
// above Lab's linear segment (Y 216/24389, L* 8), the straight line below it.
double LightnessOfY(double Y);
double YOfLightness(double L);

void XYZ2Lab(const XYZCol* in, LABCol* out);
void XYZ2Lab(const XYZCol* in, LABCol* out, const XYZCol* white);
void XYZ2LabNoLimit(const XYZCol* in, LABCol* out);
// L* limited to [0, 100]; a* and b* unlimited.
void XYZ2LabNoLimit(const XYZCol* in, LABCol* out, const XYZCol* white);
// XYZ2LabNoLimit (D50) for model fits, which convert millions of values: f(t) from the true cube
// root (CubeRoot) in place of the single-precision exponent of LabF, at most one float step
// apart from it.
void XYZ2LabNoLimitFit(const XYZCol* in, LABCol* out);
// XYZ2Lab (D50, limited) with the f of XYZ2LabNoLimitFit: for searches that rank many fits.
void XYZ2LabFit(const XYZCol* in, LABCol* out);
// Its two halves, for a fit that keeps the f of a component while the component stays: f(t) of
// one white-relative component (X / kD50_X, ...), and L*a*b* of the three.
float LabFFit(double t);
LABCol LabFromF(float fx, float fy, float fz);
void XYZ2Lab(float X, float Y, float Z, float* L, float* a, float* b);

void Lab2XYZ(const LABCol* in, XYZCol* out);
void Lab2XYZ(const LABCol* in, XYZCol* out, const XYZCol* white);
void Lab2XYZ(float L, float a, float b, float* X, float* Y, float* Z);

// Black (X + Y + Z = 0) has no chromaticity of its own: it gets the D50 white's, so that a black
// patch never spreads NaN through a fit.
void XYZ2xyY(float X, float Y, float Z, float* x, float* y, float* Yout);
void xyY2XYZ(float x, float y, float Y, float* X, float* Yout, float* Z);

void XYZ2u1v1(float X, float Y, float Z, float* u1, float* v1);
void XYZ2LuvCh(float X, float Y, float Z, float* L, float* u, float* v, float* C, float* h);
void Luv2XYZ(float L, float u, float v, float* X, float* Y, float* Z);
void u1v12XYZ(float u1, float v1, float* X, float* Y, float* Z);

void XYZ2LMS(float X, float Y, float Z, float* L, float* M, float* S, bool normalise);
void LMS2XYZ(float L, float M, float S, float* X, float* Y, float* Z, bool normalise);

void XYZ2HunterLab(const XYZCol* in, LABCol* out, const XYZCol* white);
void HunterLab2XYZ(const LABCol* in, XYZCol* out, const XYZCol* white);

// Hue angle of (a, b) in degrees, [0, 360); 0 for a = b = 0. Shared by every function that
// needs a hue so that they all agree to the last bit.
float HueAngle(float a, float b);

// h in degrees.
void ab2ch_360(float a, float b, float* C, float* h);
// h on a 0 to 100 scale (degrees * 100/360); multiply by 3.6 before passing it to ch2ab.
void ab2ch(float a, float b, float* C, float* h);
// h in degrees; returns b.
float ch2ab(float C, float h, float* a, float* b);

// Linear inside the table, clamped to the first and last outputs outside it.
float Interpolate_1D_Float(float x, const FLOAT_LUT* table);
// Linear between the integer positions of a 16-bit table of n entries; x is clamped to the table.
float Interpolate_1D_LUT(float x, const short* table, short n);
