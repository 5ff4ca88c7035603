#pragma once
// Chromatic adaptation and colour temperature: single-precision 3 x 3 matrices, cone-response
// transforms (linear Bradford, von Kries in Hunt-Pointer-Estevez space, CAT02), the adaptation
// transforms built on them, the CIE 1960 UCS, the Planck radiator, Mori's isotemperature
// coefficients and the correlated colour temperature by Robertson's method.

#include <cstdint>

class csSpectrum;

// Row-major cone matrices (forward directions).
extern const float MBFD[3][3];
extern const float MvKries[3][3];
extern const float MCAT02[3][3];

// Inverse by the adjugate over the determinant (in double). Returns false and leaves out
// unchanged when the matrix is singular (determinant 0 or not finite).
bool matinv(const float m[3][3], float out[3][3]);
void matmul(const float a[3][3], const float b[3][3], float out[3][3]);
void matvec(const float m[3][3], const float v[3], float out[3]);
void matcpy(const float m[3][3], float out[3][3]);

void xyz2coneLinearBradford(const float xyz[3], float cone[3]);
void cone2xyzLinearBradford(const float cone[3], float xyz[3]);
void xyz2coneVonKries(const float xyz[3], float cone[3]);
void cone2xyzVonKries(const float cone[3], float xyz[3]);
void xyz2coneCAT02(const float xyz[3], float cone[3]);
void cone2xyzCAT02(const float cone[3], float xyz[3]);

// Adaptation of colour from the source to the destination white. D is the degree of
// adaptation (1 full, 0 none). The Bradford forms need a colour with Y != 0; all need white
// cone responses != 0.
void catVonKriesHPE(const float colour[3], const float srcWhite[3], const float dstWhite[3],
                    float out[3]);
void catLinearBradford(const float colour[3], const float srcWhite[3], const float dstWhite[3],
                       float out[3], float D);
void catBradford(const float colour[3], const float srcWhite[3], const float dstWhite[3],
                 float out[3], float D);
void cat02(const float colour[3], const float srcWhite[3], const float dstWhite[3], float out[3],
           float D);

// CIE 1960 UCS.
void XYZ2UVW(double X, double Y, double Z, double* U, double* V, double* W);
void UVW2XYZ(double U, double V, double W, double* X, double* Y, double* Z);
// u, v; both 1/3 for a zero sum.
void UVW2uv(double U, double V, double W, double* u, double* v);

// Planck radiator: spectral radiant exitance (W m^-3) at a wavelength in nm.
double spectralRadiantExitancePlanck(double temperatureK, double wavelengthNm);
double maxExitanceWavelength(double temperatureK); // nm
double maxExitance(double temperatureK);
// A new spectrum (owned by the caller) of the exitance on the given grid; null for an invalid
// grid.
csSpectrum* newPlanckSpectrum(double temperatureK, uint32_t count, uint32_t startNm,
                              uint32_t incNm);

// Chromaticity u, v of the Planckian locus at T in the CIE 1960 UCS (1931 2 degree observer at
// 1 nm) and the slope of the isotemperature line there.
void coeffMori(double temperatureK, double* slope, double* u, double* v);

// Correlated colour temperature (K) of a colour by Robertson's method.
double correlatedColorTempFromXYZ(double X, double Y, double Z);
// The same from the CIE 1960 chromaticity u, v.
double correlatedColorTempFromUV(double u, double v);

// One row of the Robertson table: reciprocal temperature (mired), locus u, v and the slope of
// the isotemperature line.
struct csRobertsonRow
{
    double mired;
    double u;
    double v;
    double t;
};
constexpr int kRobertsonRows = 127;
// The table, computed once from coeffMori at the row temperatures (thread-safe first use).
const csRobertsonRow* robertsonTable();
// The row temperatures in K (row 0, the infinite temperature, is listed as 0).
const double* robertsonTemperatures();
