// What a raw converter makes of a camera value through a DNG camera profile of colour matrices and a
// tone curve: the white of the shot found from the camera's neutral (the matrices blended by inverse
// temperature between their calibration illuminants, repeated until the white settles), camera to
// XYZ (D50) by the blended colour matrix and a Bradford adaptation from that white, the camera
// neutral at full scale giving Y = 1, each channel held at the raw white level after the white
// balance (qmrk_DcpRendering::whiteLevelsOf) in the reports, then the tone curve on linear ProPhoto RGB in the hue-keeping
// form of the DNG reference code. The DNG road of the camera run fits its tone curve and reports
// its colour differences through it, so that they hold where the profile is used.
#pragma once

#include "ColorScience/ColorRecords.h"
#include "ColorScience/DeltaE_Report.h"

#include <array>
#include <cstdint>
#include <vector>

struct DcpRenderModel
{
    // XYZ (seen under the matrix's calibration illuminant, Y = 1 for its white) to camera values.
    double colorMatrix1[3][3] = {};
    double colorMatrix2[3][3] = {};
    uint32_t illuminant1 = 23, illuminant2 = 0;  // EXIF light sources; 0: a single matrix
    // The tone curve at i / (n - 1); empty: none.
    std::vector<float> tone;

    // The temperature a converter gives an EXIF light source (its DNG value); 0 for unknown ones.
    static double temperatureOf(uint32_t lightSource);
    // The EXIF standard light source nearest to a white (XYZ) in inverse temperature.
    static uint32_t lightSourceOf(const XYZCol& white);

    // The colour matrix blended for a temperature by the reader's weight; the first alone for a
    // single matrix.
    void colorMatrixAt(double kelvin, double m[3][3]) const;
    // The white (XYZ, Y = 1) a converter finds for a camera neutral and its temperature; false for
    // a neutral the matrices cannot place. The rules of the program's own rendering of a profile
    // (qmrk_DcpRendering), which the quality view shows.
    bool whiteOf(const double neutral[3], double white[3], double* kelvin) const;
    // Camera values (full scale 1) to XYZ (D50) for a shot of that neutral, by the same rules.
    bool cameraToXYZ(const double neutral[3], double m[3][3]) const;
    // The Lab (D50) of camera values through cameraToXYZ's matrix, the exposure factor and the
    // tone curve.
    LABCol render(const double m[3][3], const double camera[3], double exposure) const;
};

// One shot of a chart as the profile will meet it: the camera values of its patches (full scale
// 1), their reference Lab (D50), their class codes and the shot's camera neutral.
struct DcpShot
{
    std::vector<std::array<double, 3>> camera;
    std::vector<LABCol> reference;
    std::vector<std::array<char, 2>> classes;
    double neutral[3] = {1.0, 1.0, 1.0};
};

// The colour differences (formula 0 CIE76, 1 CIE94, 2 CIEDE2000, 3 its variant L) of the shots
// rendered through the model with the exposure factor, over all their patches; a mean of the
// largest float when a shot cannot be rendered.
DeltaE_Report DcpRenderedReport(const DcpRenderModel& model, const std::vector<DcpShot>& shots, double exposure,
                                int formula);
// The same with each shot at an exposure factor of its own (exposures[i] for shots[i]; the last one
// for shots beyond).
DeltaE_Report DcpRenderedReport(const DcpRenderModel& model, const std::vector<DcpShot>& shots,
                                const std::vector<double>& exposures, int formula);

// The tone curve of a reproduction profile: the straight line clamp((x - black) x gain) that
// renders the shots closest to their reference (the exposure and flare of the shots), or the
// identity when nothing renders them better; n values at i / (n - 1).
std::vector<float> DcpFitToneCurve(DcpRenderModel model, const std::vector<DcpShot>& shots, int formula, int n);
// The exposure factor that renders the shots closest to their reference without a tone curve: what
// a converter's user sets for a profile that leaves the tone to the converter.
double DcpBestExposure(const DcpRenderModel& model, const std::vector<DcpShot>& shots, int formula);
