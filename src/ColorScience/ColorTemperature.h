// Correlated colour temperature and the viewing conditions of the single-precision colour library:
// a tabulated white-point locus (2000 K to 12000 K), McCamy's approximation, the CIE daylight
// locus, Robertson's method with a tint, combined conversions that fill chromaticity, u', v', XYZ
// and tint at once, and a record of the CIECAM02 viewing-condition parameters.
//
// The statistics of installed profiles estimate a white point's temperature with xy2Kbb.
#pragma once

#include "ColorRecords.h"

struct WhitePointRow
{
    float x;
    float y;
    float K;
};

// One isotemperature line: reciprocal temperature (inverse megakelvin), the Planckian point in
// the CIE 1960 UCS and the line's slope dv/du.
struct RobertsonRow
{
    double mired;
    double u;
    double v;
    double t;
};

constexpr int kWhitePointRows = 20;
constexpr int kRobertsonRows = 31;

extern const WhitePointRow fWhitePoints[kWhitePointRows];
extern const RobertsonRow kTempTable[kRobertsonRows];

// Viewing-condition parameters of a colour appearance model, in the order the library keeps them.
struct ViewingConditions
{
    float Ncb, Nbb;        // chromatic induction factors (equal)
    float n;               // background Y over white Y
    float whiteX, whiteY, whiteLum;  // white x, y, Y
    float backX, backY, backLum;     // background x, y, Y
    float c0333a, c100, c0333b;      // constants 0.333, 100, 0.333
    float LA;              // adapting luminance
    float k, FL;           // luminance-level adaptation
    float F, c, FLL, Nc;   // surround
};

// The one process-wide record; CC_Test and CC_SetWhite overwrite it without a lock.
extern ViewingConditions fCC;

// Temperature by linear interpolation in x along the white-point table (y is not used); below
// the table's smallest x the 11000-12000 K segment is extended, at or above its largest x the
// result is 2000 K.
void xy2K(float x, float y, float* K);
// Chromaticity from the white-point table, linear in K between rows, held at the table's ends.
void K2xy(float K, float* x, float* y);
// McCamy's cubic (in double precision).
void xy2Kbb(float x, float y, float* K);
// McCamy's cubic with the reversed sign convention of n.
void xy2KD(double x, double y, double* K);
// CIE daylight locus; 1 for 3000 <= K <= 25000, else 0 with x and y untouched.
int DK2xy(double K, double* x, double* y);

// Robertson's method: temperature (1666.67 K to 100000 K) and tint (-3000 times the signed
// distance from the Planckian locus along the isotemperature line, in the 1960 UCS).
void PlanckStrahlungsTemperaturRobertson(double& K, double& tint, const XYZCol* in);
// Chromaticity of a temperature and tint; Y = 100.
void PlanckStrahlungsXYZTripelRobertson(double K, double tint, xyYCol* out);

// Combined conversions. u and v are u' = 4X/(X + 15Y + 3Z), v' = 9Y/(X + 15Y + 3Z) (negative
// X, Y and Z taken as 0; both 0 without light); Y is always 100; the tint is Robertson's.
void K2xyuvXYZt(float& K, float& x, float& y, float& u, float& v, float& X, float& Y, float& Z,
                float& tint);
void Kt2xyuvXYZ(float& K, float& tint, float& x, float& y, float& u, float& v, float& X, float& Y,
                float& Z);
void xy2KuvXYZt(float& x, float& y, float& K, float& u, float& v, float& X, float& Y, float& Z,
                float& tint);
void uv2KxyXYZt(float& u, float& v, float& K, float& x, float& y, float& X, float& Y, float& Z,
                float& tint);

// Fills fCC with a fixed test set (illuminant A-like white of Y 90 on a background of Y 18).
void CC_Test();
// Fills fCC from a white, a background and a surround: 1 average, 2 dim, 3 dark, 4 dark (cut
// sheet); any other value the average surround without luminance-level factor.
void CC_SetWhite(xyYCol white, xyYCol background, short surround);
// Does nothing: the appearance conversion was never completed.
void CC_XYZ2Lab(XYZCol in, LABCol* out);
// out = M (X/Y, 1, Z/Y), with ratios below 0 (and those of a colour without Y) taken as 0; M is
// three rows.
void CC_XYZ2RGB(XYZCol in, const RGBCol* matrix, float* out);
