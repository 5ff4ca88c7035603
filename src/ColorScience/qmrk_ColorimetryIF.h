#pragma once
// Colorimetric value types and stateless colour functions on doubles: the currency of profile
// queries, colour matching and camera-profile rendering, plus the colour-difference dispatcher
// of the quality view. Everything is static; the class is a namespace with nested types.

#include "ColorRecords.h"

#include <QString>

class qmrk_ColorimetryIF
{
public:
    qmrk_ColorimetryIF() = delete;

    struct xyzColor;
    struct XYZColor;
    struct xyYColor;
    struct LabColor;

    // Chromaticity x, y with Y on 0..100.
    struct xyYColor
    {
        double x = 0.0, y = 0.0, Y = 0.0;
        XYZColor toXYZ() const;
        xyzColor toxyz() const;
        LabColor toLab(const xyYColor& white) const;
    };

    // Tristimulus on 0..100 (white Y = 100).
    struct XYZColor
    {
        double X = 0.0, Y = 0.0, Z = 0.0;
        xyzColor toxyz() const;
        xyYColor toxyY(const xyYColor& fallback) const;
        LabColor toLab(const XYZColor& white) const;
    };

    // Tristimulus on 0..1 (white Y = 1).
    struct xyzColor
    {
        double X = 0.0, Y = 0.0, Z = 0.0;
        XYZColor toXYZ() const;
        xyYColor toxyY(const xyYColor& fallback) const;
        LabColor toLab(const xyzColor& white) const;
    };

    struct LabColor
    {
        double L = 0.0, a = 0.0, b = 0.0;
        xyzColor toxyz(const xyzColor& white) const;
        XYZColor toXYZ(const XYZColor& white) const;
    };

    struct rgbColor
    {
        double r = 0.0, g = 0.0, b = 0.0;
        // Hue in sextants (0 <= h < 6), saturation and value on 0..1.
        void setFromHsv(double h, double s, double v);
        void setToHsv(double* h, double* s, double* v) const;
    };

    // Device values of a CMYK space; no functions work on it here.
    struct cmykColor
    {
        double c = 0.0, m = 0.0, y = 0.0, k = 0.0;
    };

    // The single-precision records of the colour-difference functions (the C-style library's).
    using LABCol = ::LABCol;
    // Lightness, chroma and hue parts of a difference (first minus second).
    using LCHCol = ::LCHCol;

    enum eIlluminant : int {
        eIlluminant_D50 = 1, eIlluminant_A = 2, eIlluminant_D65 = 3,
        eIlluminant_F1 = 4, eIlluminant_F2, eIlluminant_F3, eIlluminant_F4, eIlluminant_F5,
        eIlluminant_F6, eIlluminant_F7, eIlluminant_F8, eIlluminant_F9, eIlluminant_F10,
        eIlluminant_F11, eIlluminant_F12 = 15,
        eIlluminant_E = 16, eIlluminant_D55 = 17, eIlluminant_D75 = 18, eIlluminant_B = 19,
        eIlluminant_C = 20
    };

    // LightSource codes of the EXIF standard.
    enum eExifLightSource : int {
        eLightSource_Unknown = 0, eLightSource_Daylight = 1, eLightSource_Fluorescent = 2,
        eLightSource_Tungsten = 3, eLightSource_Flash = 4, eLightSource_FineWeather = 9,
        eLightSource_CloudyWeather = 10, eLightSource_Shade = 11,
        eLightSource_DaylightFluorescent = 12, eLightSource_DayWhiteFluorescent = 13,
        eLightSource_CoolWhiteFluorescent = 14, eLightSource_WhiteFluorescent = 15,
        eLightSource_WarmWhiteFluorescent = 16,
        eLightSource_StandardLightA = 17, eLightSource_StandardLightB = 18,
        eLightSource_StandardLightC = 19, eLightSource_D55 = 20, eLightSource_D65 = 21,
        eLightSource_D75 = 22, eLightSource_D50 = 23, eLightSource_ISOStudioTungsten = 24,
        eLightSource_Other = 255
    };

    enum dE_type : int { dE_CIE76 = 0, dE_CIE94 = 1, dE_CIE2000 = 2, dE_CIE2000L = 3 };

    // --- CIELAB ---
    static void xyz2lab(const xyzColor& xyz, LabColor& lab, const xyzColor& white);
    static void xyz2lab(const xyzColor* xyz, LabColor* lab, int count, const xyzColor& white);
    static void lab2xyz(const LabColor& lab, xyzColor& xyz, const xyzColor& white);
    static void lab2xyz(const LabColor* lab, xyzColor* xyz, int count, const xyzColor& white);

    // --- transfer functions ---
    static double sRGB_Gamma_forward(double x);
    static double sRGB_Gamma_inverse(double x);
    static double Rec709_Gamma_forward(double x);
    static double Rec709_Gamma_inverse(double x);

    // C and the hue on a 0..100 scale (degrees x 0.27777777).
    static void ab2ch(float a, float b, float* C, float* h);

    // --- illuminants ---
    static QString illuminantName(eIlluminant illuminant);
    static double illuminantTemperature(eIlluminant illuminant);
    // The temperature raw converters give a camera profile's calibration light source (2850 K
    // for standard light A and tungsten, 3200 K for ISO studio tungsten, ...); 0 for one without.
    static double lightSourceTemperature(eExifLightSource lightSource);
    // The EXIF light source of a CIE illuminant (A, B, C, D50, D55, D65, D75); Unknown for others.
    static eExifLightSource lightSourceOf(eIlluminant illuminant);
    // The tables are constants; these only exist for callers that prime them explicitly.
    static void fillIlluminantNameMap();
    static void fillIlluminantTempMap();
    static void fillLightSourceTempMap();

    // --- chromatic adaptation ---
    static void getBradfordMapWhite(const double srcWhite[3], const double dstWhite[3],
                                    double out[3][3]);

    // --- 3 x 3 matrices (row-major) and 3-vectors ---
    static void mult(const double m[3][3], const double v[3], double out[3]);
    static void mult(const double a[3][3], const double b[3][3], double out[3][3]);
    static void mult(double s, const double m[3][3], double out[3][3]);
    static void mult(double s, const double v[3], double out[3]);
    static bool invert(const double m[3][3], double out[3][3]);
    static double det(const double m[3][3]);
    static void addWeighted(double a, const double m1[3][3], double b, const double m2[3][3],
                            double out[3][3]);
    static void copy(const double m[3][3], double out[3][3]);
    static bool isNull(const double m[3][3]);
    static void setDiag(double d, double out[3][3]);
    static void setDiag(const double v[3], double out[3][3]);
    static void setNull(double out[3][3]);
    static void setUnity(double out[3][3]);
    static double maxV(const double v[3]);
    static double minV(const double v[3]);
    static double normV(const double v[3]);
    static double smult(const double a[3], const double b[3]);

    // --- colour differences (reference first, sample second) ---
    static LCHCol DeltaLCH(const LABCol& ref, const LABCol& sample);
    static double DeltaEStd(const LABCol& ref, const LABCol& sample, LCHCol* parts = nullptr);
    static double DeltaE96(const LABCol& ref, const LABCol& sample, LCHCol* parts = nullptr);
    static double DeltaE2000(const LABCol& ref, const LABCol& sample, LCHCol* parts = nullptr,
                             bool unitSL = false);
    static double DeltaE2000L(const LABCol& ref, const LABCol& sample, LCHCol* parts = nullptr);
    static double deltaE(const LabColor& ref, const LabColor& sample, dE_type type,
                         double* dL = nullptr, double* dC = nullptr, double* dH = nullptr);
};
