// Fixed-matrix conversions between XYZ (0-100, D50 unless said) and device RGB, HSV and HLS in
// float and 8-bit forms, an achromatic/opponent (ATD) decomposition, the sRGB and Rec. 709
// transfer curves, seven colourant amounts and the DICOM grayscale JND scale.
// Pure functions: no state, no allocation; called per sampled pixel and per table node.
#pragma once

#include "ColorRecords.h"

// Matrix conversions. Unless said, X' = X/100 and results are scaled back by 100.
void XYZ2RGB(float X, float Y, float Z, float* R, float* G, float* B);
void RGB2XYZ(float R, float G, float B, float* X, float* Y, float* Z);
// R, G, B on 0 to 65535; each channel raised to gamma with its sign kept; X, Y, Z limited to
// [0, 150]. normalise makes full RGB the D50 white.
void RGB162XYZGamma(float R, float G, float B, float* X, float* Y, float* Z, float gamma,
                    bool normalise);
void RGB162XYZ(unsigned short R, unsigned short G, unsigned short B, float* X, float* Y, float* Z,
               bool normalise);
void XYZ2RGB16(float X, float Y, float Z, unsigned short* R, unsigned short* G, unsigned short* B,
               bool normalise);
// R, G, B on 0 to 255; X, Y, Z limited to [0, 150].
void RGB82XYZ(float R, float G, float B, float* X, float* Y, float* Z);
// Results on 0 to 65535 with the sign kept through the power: negative channels stay negative.
void XYZ2RGB16Gamma(float X, float Y, float Z, float* R, float* G, float* B, float gamma,
                    bool normalise);
void XYZ2RGB16GammaD65(float X, float Y, float Z, float* R, float* G, float* B, float gamma,
                       bool normalise);
void XYZ2RGB16MonGamma(float X, float Y, float Z, float* R, float* G, float* B, float gamma,
                       bool normalise);

// Transfer curves on 0 to 1 (IEC 61966-2-1 and ITU-R BT.709).
double sRGB_Gamma_forward(double x);
double sRGB_Gamma_inverse(double x);
double Rec709_Gamma_forward(double x);
double Rec709_Gamma_inverse(double x);

// HSV with R, G, B and S, V on 0 to 1 and H in degrees; black gets H = -1.
void RGBtoHSV(const RGBCol* in, HSVCol* out);
void HSVtoRGB(const HSVCol* in, RGBCol* out);
// Through a linear wide-gamut RGB; decode replaces V by its sRGB-decoded value.
void XYZtoHSV(const XYZCol* in, HSVCol* out, bool decode);
// encode first replaces V by its sRGB-encoded value.
void HSVtoXYZ(const HSVCol* in, XYZCol* out, bool encode);

// R, G, B on 0 to 255 in; H in degrees, L and S on 0 to 100. The hue carries the "+ 1" of the
// integer formula (pure red has H = 1/510), so that float and 8-bit hues sort alike.
void RGB2HLS(const RGBCol* in, float* H, float* L, float* S);
// H in degrees, L and S on 0 to 100; R, G, B out on 0 to 100.
void HLS2RGB(float H, float L, float S, RGBCol* out);
// 8-bit HLS: every value 0 to 255, H 0 to 255 for the full circle.
void rgb_to_hls(int R, int G, int B, unsigned char* H, unsigned char* L, unsigned char* S);
void hls_to_rgb(int H, int L, int S, unsigned char* R, unsigned char* G, unsigned char* B);
// 16-bit R, G, B in; out[0] = H * 257, out[1] = S * 257, out[2] = L * 257.
void RGB2HSLa(const unsigned short rgb[3], unsigned short hsl[3]);

// Opponent decomposition of 16-bit RGB: achromatic A, chroma C and hue h (degrees), ratio the
// brightness ratio the inverse needs.
void RGB162ATD(float R, float G, float B, float* A, float* T, float* D, float* ratio, float* C,
               float* h);
void ATD2XYZ(float A, float C, float h, float ratio, float* X, float* Y, float* Z);
void ATD2RGB16(float A, float C, float h, float ratio, float* R, float* G, float* B);

// Seven colourant amounts of an RGB colour on 0 to 255.
void RGB2RYGCBMK(const RGBCol* in, RYGCBMKCol* out);
void RGB2RYGCBMK(const RGBCol* in, MCCol* out);

// DICOM PS3.14 Grayscale Standard Display Function.
float Luminance2JND(float L);
// The first luminance of 0.01, 0.02, ... cd/m2 whose JND index reaches j; the search ends at the
// top of the scale (4000 cd/m2).
float JND2Luminance(int j);
// Luminance of device value d (0 to 1) on a display from L0 to L1, evenly spaced in JND steps.
float Device2LumJND(float d, float L1, float L0);
