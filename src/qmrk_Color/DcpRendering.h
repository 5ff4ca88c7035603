#pragma once
// Rendering through a DNG camera profile as raw converters render: camera values to XYZ (D50) by
// the profile's matrices, the hue/saturation map applied in the HSV space of ProPhoto RGB and the
// tone curve on linear ProPhoto RGB keeping the hue (the methods of the DNG reference code), the
// blend of the two maps by colour temperature, the identity fillers of a map, and text dumps of
// curves, matrices and maps for diagnosis.

#include "DcpProfile.h"

#include "ColorScience/qmrk_ColorimetryIF.h"

#include <functional>
#include <vector>

class qmrk_DcpRendering
{
public:
    qmrk_DcpRendering() = delete;

    // The profile's hue/saturation table at temperature kelvin (the two maps blended by the
    // weight of the first matrix), a new array of three doubles per entry, or null when the
    // dimensions are unusable or both maps are empty. The caller deletes it with delete[].
    static double* createHueSatMap(const qmrk_DcpData& data, double kelvin);

    // Changes colour (XYZ on 0..1) in place by the table; encoding 1 encodes the value axis of a
    // 3-D table with the sRGB curve. Nothing happens for a null table or for dimensions that
    // cannot address it (hue < 1, saturation < 2, value < 1).
    static void applyHueSatMap(unsigned hueDivisions, unsigned satDivisions, unsigned valDivisions,
                               const double* table, int encoding,
                               qmrk_ColorimetryIF::xyzColor& colour);

    // Identity entries (hue shift 0, saturation scale 1, value scale 1). The pointer form does
    // nothing for a null table or a count below 1; the vector form fills at most the entries the
    // table already holds.
    static void fillHueSatMap(double* table, int hueDivisions, int satDivisions, int valDivisions);
    static void fillHueSatMap(std::vector<double>& table, const std::vector<int>& dims);

    // What the rendering of one call needs, computed once per call.
    struct PixelSetup
    {
        bool hasMatrix = false;                    // camera RGB to XYZ exists
        double cam2xyz[3][3] = {};
        const qmrk_GradationCurve* toneCurve = nullptr;
        double exposure = 1.0;                      // factor on linear ProPhoto RGB before the curve
        const double* hueSatTable = nullptr;        // may be null
        unsigned hueDivisions = 0, satDivisions = 0, valDivisions = 0;
        int encoding = 0;
        // Where a camera value reaches the raw white level once the shot is white balanced
        // (whiteLevelsOf); with clipsAtWhite false nothing is clipped before the matrix.
        bool clipsAtWhite = false;
        double whiteLevels[3] = {1.0, 1.0, 1.0};
    };
    // The camera values (raw full scale 1) at which a converter's white balance of a shot with
    // this camera neutral brings each channel to the raw white level: a converter multiplies
    // each channel by its balance factor (the smallest factor 1) and clips it there, so a channel
    // reaches no further than the neutral's share of its largest channel. A clipped white thus
    // renders neutral, at the level of its clipped channel. rawWhite (null: 1 each) holds the camera
    // values at which each channel's raw data stands at the shot's raw white level, where the
    // decode put it: a converter reads each channel at its own white level as 1, so its balance
    // factors are those of the neutral in those terms. False for a neutral not above 0.
    static bool whiteLevelsOf(const double neutral[3], double levels[3], const double* rawWhite = nullptr);
    // One pixel of n camera values (0..1) to XYZ (0..1 scale, white Y = 1): with three channels
    // and a matrix clipped at the white levels, then by the matrix, the map, and linear ProPhoto RGB times the exposure, clipped to
    // 0..1 and through the tone curve keeping the hue; with one channel and a tone curve as L* on
    // the D50 white. False for every other case.
    static bool renderPixel(const PixelSetup& setup, const double* values, int n,
                            qmrk_ColorimetryIF::xyzColor& xyz);

    // The 16-bit ICC encoding of an XYZ component (1.0 = 32768), rounded half away from zero
    // and clamped to 0..65535; NaN encodes as 0.
    static quint16 encodeXYZ(double value);

    // --- a shot's white and camera to XYZ (D50) by the DNG rules, for any colour matrices: a
    // profile's own (qmrk_DcpData) and the camera-profile fit's model of the profile it writes ---
    // The colour matrix (XYZ to camera) blended for a temperature in kelvin; false when there is
    // none.
    using ColorMatrixAt = std::function<bool(double kelvin, double m[3][3])>;
    // The white (XYZ, Y = 1) of the chromaticity x, y.
    static void whiteOfXY(double x, double y, double white[3]);
    // The correlated colour temperature of a white (XYZ) by Robertson's method.
    static double temperatureOfWhite(const double white[3]);
    // The white (XYZ, Y = 1) a converter finds for a camera neutral: the colour matrix at the
    // white's temperature maps it onto the neutral, found by repeating from D50 until it settles;
    // its temperature in *kelvin. False when the matrices cannot place the neutral.
    static bool whiteOfNeutral(const ColorMatrixAt& colorMatrix, const double neutral[3], double white[3],
                               double* kelvin = nullptr);
    // Camera values (full scale 1) to XYZ (D50) by a colour matrix for a shot of that white: D50
    // adapted to the white by Bradford, then to camera values, scaled so that D50 comes to full
    // scale, and inverted. False when D50 gives no positive camera value or nothing inverts.
    static bool cameraToPcsByColorMatrix(const double cm[3][3], const double white[3], double m[3][3]);

    // The D50 white (Y = 1) every rendering of a camera profile lands on.
    static constexpr double kPcsWhite[3] = {0.96422, 1.0, 0.82521};

    // XYZ (0..1) to linear ProPhoto RGB and back; the inverse is computed once per process.
    static void xyzToProPhoto(const double xyz[3], double rgb[3]);
    static void proPhotoToXyz(const double rgb[3], double xyz[3]);

    // A tone curve on linear RGB that keeps the hue, as raw converters apply a camera profile's
    // curve: the largest and the smallest component go through the curve, the middle one keeps
    // its place between them (three equal ones all go through it). curve(x) gives the curve at x.
    template <typename Curve>
    static void applyToneKeepingHue(const Curve& curve, double rgb[3])
    {
        int hi = 0, lo = 0;
        for (int k = 1; k < 3; ++k) {
            if (rgb[k] > rgb[hi])
                hi = k;
            if (rgb[k] < rgb[lo])
                lo = k;
        }
        if (hi == lo) {
            rgb[0] = rgb[1] = rgb[2] = curve(rgb[0]);
            return;
        }
        const int mid = 3 - hi - lo;
        const double hiIn = rgb[hi], loIn = rgb[lo];
        const double hiOut = curve(hiIn), loOut = curve(loIn);
        rgb[mid] = loOut + (hiOut - loOut) * (rgb[mid] - loIn) / (hiIn - loIn);
        rgb[hi] = hiOut;
        rgb[lo] = loOut;
    }

    // Diagnostic dumps, one debug line of "vx.color" each; a null label takes the default.
    static void dumpCurve(const qmrk_GradationCurve& curve, const char* label = nullptr);
    static void dumpMatrix(const double m[3][3], const char* label = nullptr);
    static void dumpVector(const double v[3], const char* label = nullptr);
    static void dumpHueSatMap(const double* table, int hueDivisions, int satDivisions,
                              int valDivisions, const char* label = nullptr);
    static void dumpHueSatMap(const std::vector<double>& table, const std::vector<int>& dims,
                              const char* label = nullptr);
};
