// The white of a shot and camera to XYZ by the DNG rules, the hue/saturation map of DNG camera
// profiles and the diagnostic dumps.

#include "DcpRendering.h"
#include "vx_ColorLog.h"

#include "ColorScience/ColorTemperature.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using C = qmrk_ColorimetryIF;

namespace {

// XYZ (D50) to linear ProPhoto RGB (ROMM RGB), the matrix of the DNG reference code.
constexpr double kXyzToProPhoto[3][3] = {
    {1.3457530096, -0.25560312, -0.0510246682},
    {-0.5444259963, 1.5080962194, 0.0204718467},
    {0.0, 0.0, 1.2119675456},
};

// Clamps to 0..1; NaN becomes 0 so that no later index is formed from it.
double clamp01(double v)
{
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

// The three numbers of entry (h, s) on value division vd, interpolated over hue and saturation.
void blend2(const double* table, size_t hueDivisions, size_t satDivisions, size_t vd, size_t h0,
            size_t h1, size_t s0, double hf, double sf, double out[3])
{
    // Entries lie with saturation running fastest, then hue, then value, three doubles each. With
    // 90 hue and 30 saturation divisions, entry (h 5, s 7) on value division 2 starts at 3 * (2 *
    // 90 * 30 + 5 * 30 + 7) = 16671.
    const size_t plane = vd * hueDivisions * satDivisions;
    const double* e00 = table + 3 * (plane + h0 * satDivisions + s0);
    const double* e10 = table + 3 * (plane + h1 * satDivisions + s0);
    // The next saturation entry is three doubles further on, so s0 may be at most satDivisions -
    // 2. The caller caps it; nothing is checked here.
    const double* e01 = e00 + 3;
    const double* e11 = e10 + 3;
    for (int k = 0; k < 3; ++k)
        out[k] = (1.0 - sf) * ((1.0 - hf) * e00[k] + hf * e10[k])
               + sf * ((1.0 - hf) * e01[k] + hf * e11[k]);
}

// As many blanks as the label has characters, so that continuation rows of a dump line up under
// the first.
std::string blanks(const char* label)
{
    return std::string(std::char_traits<char>::length(label), ' ');
}

} // namespace

// Scales a chromaticity to Y = 1; y must not be 0. For x = 0.3457, y = 0.3585 this gives about
// (0.9643, 1, 0.8251).
void qmrk_DcpRendering::whiteOfXY(double x, double y, double white[3])
{
    white[0] = x / y;
    white[1] = 1.0;
    white[2] = (1.0 - x - y) / y;
}

double qmrk_DcpRendering::temperatureOfWhite(const double white[3])
{
    const XYZCol c = {float(white[0]), float(white[1]), float(white[2])};
    double kelvin = 0.0, tint = 0.0;
    // The tint comes out of the same call but is dropped: the matrices are blended along
    // temperature alone.
    PlanckStrahlungsTemperaturRobertson(kelvin, tint, &c);
    return kelvin;
}

// The matrix depends on the white's temperature and the white on the matrix, so each pass takes
// the matrix at the last white, inverts it and reads a new white off the neutral.
bool qmrk_DcpRendering::whiteOfNeutral(const ColorMatrixAt& colorMatrix, const double neutral[3], double white[3],
                                       double* kelvin)
{
    double x = 0.3457, y = 0.3585; // D50 to start from
    for (int pass = 0; pass < 30; ++pass) {
        double xyz[3], cm[3][3], inv[3][3];
        whiteOfXY(x, y, xyz);
        if (!colorMatrix(temperatureOfWhite(xyz), cm) || !C::invert(cm, inv))
            return false;
        C::mult(inv, neutral, xyz);
        const double sum = xyz[0] + xyz[1] + xyz[2];
        // The negated comparisons also refuse NaN. Y has to be positive because whiteOfXY divides
        // by y on the next pass and after the loop.
        if (!(sum > 0.0) || !(xyz[1] > 0.0) || !std::isfinite(sum))
            return false;
        const double nx = xyz[0] / sum, ny = xyz[1] / sum;
        // Must be taken before x and y are overwritten, as it measures how far this pass moved the
        // white.
        const bool settled = std::fabs(nx - x) + std::fabs(ny - y) < 1e-7;
        // A white that swings between two places is taken half way on the last pass.
        x = pass == 29 ? (x + nx) / 2.0 : nx;
        y = pass == 29 ? (y + ny) / 2.0 : ny;
        if (settled)
            break;
    }
    // Reached after settling and also when all 30 passes are used up; in both cases the last x and
    // y are the answer.
    whiteOfXY(x, y, white);
    if (kelvin)
        *kelvin = temperatureOfWhite(white);
    return true;
}

// Builds the way from D50 XYZ to camera values (Bradford to the shot's white, then the colour
// matrix) and inverts it. False when the camera's largest response to white is not positive or the
// matrix has no inverse.
bool qmrk_DcpRendering::cameraToPcsByColorMatrix(const double cm[3][3], const double white[3], double m[3][3])
{
    double toWhite[3][3], pcsToCamera[3][3], d50Camera[3];
    C::getBradfordMapWhite(kPcsWhite, white, toWhite);
    C::mult(cm, toWhite, pcsToCamera);
    C::mult(pcsToCamera, kPcsWhite, d50Camera);
    const double scale = C::maxV(d50Camera);
    if (!(scale > 0.0))
        return false;
    // Scaling before the inversion fixes the exposure: if D50 white gives camera values (0.5,
    // 1.25, 0.8), they become (0.4, 1, 0.64), and the inverse takes exactly those back to the D50
    // white with Y = 1.
    C::mult(1.0 / scale, pcsToCamera, pcsToCamera);
    return C::invert(pcsToCamera, m);
}

void qmrk_DcpRendering::xyzToProPhoto(const double xyz[3], double rgb[3])
{
    C::mult(kXyzToProPhoto, xyz, rgb);
}

void qmrk_DcpRendering::proPhotoToXyz(const double rgb[3], double xyz[3])
{
    // Built once for the process; the initialisation of a local static is thread-safe.
    struct Inverse
    {
        double m[3][3];
        // Computed from the forward matrix rather than typed in, so that the two conversions undo
        // each other up to rounding.
        Inverse() { C::invert(kXyzToProPhoto, m); }
    };
    static const Inverse inverse;
    C::mult(inverse.m, rgb, xyz);
}

// 1.0 is stored as 32768 and 0.5 as 16384; the largest code, 65535, stands for just under 2.
quint16 qmrk_DcpRendering::encodeXYZ(double value)
{
    const double v = value * 32768.0;
    // Written as a negation so that NaN ends up as 0 together with zero and negative values.
    if (!(v > 0.0))
        return 0;
    const double r = std::round(v);
    if (r <= 0.0)
        return 0;
    // The limit has to come before the cast, since converting a double beyond the range of quint16
    // is undefined. Infinity ends here too.
    if (r >= 65535.0)
        return 65535;
    return static_cast<quint16>(r);
}

// Finds the camera values at which the first channel of a neutral reaches its white level. Neutral
// (0.45, 0.9, 0.6) with raw whites (0.5, 0.9, 1) reads as (0.9, 1, 0.6), so the levels equal the
// neutral; without raw whites the divisor is 0.9 and they are (0.5, 1, 0.667).
bool qmrk_DcpRendering::whiteLevelsOf(const double neutral[3], double levels[3], const double* rawWhite)
{
    // The neutral as the converter reads it, each channel over its own white level.
    double read[3];
    for (int k = 0; k < 3; ++k) {
        // A missing, zero, negative or NaN white level counts as full scale, 1.
        const double white = rawWhite && rawWhite[k] > 0.0 ? rawWhite[k] : 1.0;
        read[k] = neutral[k] / white;
    }
    const double top = std::max({read[0], read[1], read[2]});
    // Tested before levels is written, so a refused neutral leaves the caller's array as it was.
    if (!(neutral[0] > 0.0) || !(neutral[1] > 0.0) || !(neutral[2] > 0.0) || !std::isfinite(top))
        return false;
    for (int k = 0; k < 3; ++k)
        levels[k] = neutral[k] / top;
    return true;
}

// Three values go through the matrix, the optional map, exposure and the optional curve, in that
// order; a single value needs a curve. Any other combination returns false and leaves xyz
// untouched.
bool qmrk_DcpRendering::renderPixel(const PixelSetup& setup, const double* values, int n,
                                    C::xyzColor& xyz)
{
    const bool hasCurve = setup.toneCurve && !setup.toneCurve->isEmpty();
    if (n == 3 && setup.hasMatrix) {
        double camera[3] = {values[0], values[1], values[2]}, out[3];
        // Clipping comes before the matrix so that a pixel blown out in all channels becomes a
        // multiple of the neutral and renders without a colour cast.
        if (setup.clipsAtWhite)
            for (int k = 0; k < 3; ++k)
                camera[k] = std::min(camera[k], setup.whiteLevels[k]);
        C::mult(setup.cam2xyz, camera, out);
        xyz = {out[0], out[1], out[2]};
        if (setup.hueSatTable)
            applyHueSatMap(setup.hueDivisions, setup.satDivisions, setup.valDivisions,
                           setup.hueSatTable, setup.encoding, xyz);
        // A converter works in linear ProPhoto RGB from here: what lies outside it is clipped, and
        // the tone curve leaves each colour's hue as it was.
        const double lit[3] = {xyz.X, xyz.Y, xyz.Z};
        double rgb[3];
        xyzToProPhoto(lit, rgb);
        // Exposure is applied before the clamp, so what it lifts above 1 is cut off and the curve
        // receives only 0..1.
        for (double& c : rgb)
            c = clamp01(c * setup.exposure);
        if (hasCurve)
            applyToneKeepingHue([&setup](double v) { return setup.toneCurve->apply(v); }, rgb);
        proPhotoToXyz(rgb, out);
        xyz = {out[0], out[1], out[2]};
        return true;
    }
    if (n == 1 && hasCurve) {
        static constexpr C::xyzColor kD50{kPcsWhite[0], kPcsWhite[1], kPcsWhite[2]};
        // The curve's result is taken as a fraction of L*, not of luminance: 0.5 gives L* 50, a
        // neutral grey with Y of about 0.18.
        xyz = C::LabColor{100.0 * setup.toneCurve->apply(values[0]), 0.0, 0.0}.toxyz(kD50);
        return true;
    }
    return false;
}

// Returns an array the caller must release with delete[], or null when the data hold no usable
// map.
double* qmrk_DcpRendering::createHueSatMap(const qmrk_DcpData& data, double kelvin)
{
    const std::vector<int>& dims = data.hueSatMapDims;
    // Two saturation divisions are the minimum because the lookup interpolates between neighbours
    // in saturation; hue and value can do with one.
    if (dims.size() != 3 || dims[0] < 1 || dims[1] < 2 || dims[2] < 1)
        return nullptr;
    const std::vector<double>& d1 = data.hueSatMapData1;
    const std::vector<double>& d2 = data.hueSatMapData2;
    // The reader keeps map data only when it matches the dimensions; a table shorter than the
    // dimensions ask for would be read beyond its end, so it is refused here as well.
    const size_t needed = size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]) * 3;
    const std::vector<double>* source = nullptr;
    bool blend = false;
    // Only two tables of equal size can be blended entry by entry. If the sizes differ the first
    // is used alone, and the second serves alone only when the first is empty.
    if (d1.empty())
        source = d2.empty() ? nullptr : &d2;
    else if (!d2.empty() && d1.size() == d2.size())
        blend = true, source = &d1;
    else
        source = &d1;
    if (!source || source->size() < needed)
        return nullptr;
    double* table = new double[source->size()];
    if (blend) {
        // The weight belongs to the first table: at 0.25, hue shifts of 8 and 4 degrees give 5.
        // With an unknown calibration temperature it is 0 and the second table results.
        const double w = data.weightFromTemperature(kelvin);
        for (size_t i = 0; i < d1.size(); ++i)
            table[i] = w * d1[i] + (1.0 - w) * d2[i];
    } else {
        std::copy(source->begin(), source->end(), table);
    }
    return table;
}

void qmrk_DcpRendering::applyHueSatMap(unsigned hueDivisions, unsigned satDivisions,
                                       unsigned valDivisions, const double* table, int encoding,
                                       C::xyzColor& colour)
{
    if (!table || hueDivisions < 1 || satDivisions < 2 || valDivisions < 1)
        return;
    const double xyz[3] = {colour.X, colour.Y, colour.Z};
    double rgbv[3];
    xyzToProPhoto(xyz, rgbv);
    C::rgbColor rgb{clamp01(rgbv[0]), clamp01(rgbv[1]), clamp01(rgbv[2])};
    double h, s, v;
    rgb.setToHsv(&h, &s, &v);

    // Hue runs over 0..6 here, so 90 divisions give a scale of 15 and h = 2.5 falls at 37.5, half
    // way between entries 37 and 38. A single division gives scale 0 and always entry 0.
    const double hueScale = hueDivisions >= 2 ? hueDivisions / 6.0 : 0.0;
    const double hs = h * hueScale;
    const double ss = s * (satDivisions - 1);
    size_t h0 = static_cast<size_t>(hs);
    size_t h1 = h0 + 1;
    // With 90 divisions, 89.4 blends entry 89 with entry 0 at 0.4. A hue of exactly 6 gives 90,
    // held at entry 89 with fraction 1, which is entry 0 in full.
    if (h0 >= hueDivisions - 1) {
        h0 = hueDivisions - 1;
        h1 = 0; // the hue wraps round
    }
    // Full saturation would otherwise start at the last entry and read beyond it: with 30
    // divisions, s = 1 becomes entry 28 with fraction 1.
    const size_t s0 = std::min(static_cast<size_t>(ss), size_t(satDivisions) - 2);
    const double hf = hs - double(h0);
    const double sf = ss - double(s0);

    double e[3];
    const bool threeD = valDivisions >= 2;
    const bool srgbValue = threeD && encoding == 1;
    if (!threeD) {
        blend2(table, hueDivisions, satDivisions, 0, h0, h1, s0, hf, sf, e);
    } else {
        // The value is looked up and scaled in sRGB encoding, then decoded after the scaling; a
        // map with one value division ignores the encoding.
        if (srgbValue)
            v = C::sRGB_Gamma_forward(clamp01(v));
        const double vs = v * (valDivisions - 1);
        const size_t vlo = std::min(static_cast<size_t>(vs), size_t(valDivisions) - 2);
        const double vf = vs - double(vlo);
        double lower[3], upper[3];
        blend2(table, hueDivisions, satDivisions, vlo, h0, h1, s0, hf, sf, lower);
        blend2(table, hueDivisions, satDivisions, vlo + 1, h0, h1, s0, hf, sf, upper);
        for (int k = 0; k < 3; ++k)
            e[k] = (1.0 - vf) * lower[k] + vf * upper[k];
    }

    // A hue shift of any size lands in 0..6: a huge shift from a file must not leave the hue
    // where adding 6 no longer changes it.
    h = std::fmod(h + e[0] / 60.0, 6.0);
    // An infinite or NaN shift makes fmod return NaN; the hue then falls back to 0.
    if (std::isnan(h))
        h = 0.0;
    // fmod keeps the sign: h = 0.2 with a shift of -42 degrees gives -0.5, which becomes 5.5.
    if (h < 0.0)
        h += 6.0;
    s = std::min(s * e[1], 1.0);
    // std::min returns its first argument when the comparison fails, so a NaN gets through the cap
    // above and has to be caught here.
    if (std::isnan(s))
        s = 0.0;
    v = clamp01(v * e[2]);
    if (srgbValue)
        v = C::sRGB_Gamma_inverse(v);
    rgb.setFromHsv(h, s, v);
    const double back[3] = {rgb.r, rgb.g, rgb.b};
    double out[3];
    proPhotoToXyz(back, out);
    colour.X = clamp01(out[0]);
    colour.Y = clamp01(out[1]);
    colour.Z = clamp01(out[2]);
}

// Fills in the map that changes nothing: hue shift 0, both scales 1. The table must have room for
// three doubles per entry.
void qmrk_DcpRendering::fillHueSatMap(double* table, int hueDivisions, int satDivisions,
                                      int valDivisions)
{
    if (!table || hueDivisions < 1 || satDivisions < 1 || valDivisions < 1)
        return;
    const size_t n = size_t(hueDivisions) * size_t(satDivisions) * size_t(valDivisions);
    for (size_t i = 0; i < n; ++i) {
        table[3 * i] = 0.0;
        table[3 * i + 1] = 1.0;
        table[3 * i + 2] = 1.0;
    }
}

void qmrk_DcpRendering::fillHueSatMap(std::vector<double>& table, const std::vector<int>& dims)
{
    if (dims.size() != 3 || dims[0] < 1 || dims[1] < 1 || dims[2] < 1)
        return;
    // The vector is not resized; when it is shorter than the dimensions ask for, only its whole
    // entries are filled.
    const size_t n = std::min(size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]), table.size() / 3);
    for (size_t i = 0; i < n; ++i) {
        table[3 * i] = 0.0;
        table[3 * i + 1] = 1.0;
        table[3 * i + 2] = 1.0;
    }
}

void qmrk_DcpRendering::dumpCurve(const qmrk_GradationCurve& curve, const char* label)
{
    if (!label)
        label = "toneCurve";
    const std::string pad = blanks(label);
    const int n = curve.size();
    // Every point of a short curve; of a long one every 16th and always the last.
    std::vector<int> shown;
    const int step = n <= 32 ? 1 : 16;
    for (int i = 0; i < n; i += step)
        shown.push_back(i);
    // A curve of 40 points shows 0, 16, 32 and then 39; one of 33 already ends on 32 and gets no
    // duplicate. Testing n first keeps back() off an empty list.
    if (n > 0 && shown.back() != n - 1)
        shown.push_back(n - 1);
    bool first = true;
    for (int i : shown) {
        const double x = curve.x(i), y = curve.y(i);
        QString line = QString::asprintf("%s[%10.6lf] = %10.6lf", first ? label : pad.c_str(), x, y);
        // The slope is given only strictly inside the range, which also keeps x = 0 out of the
        // division.
        if (x > 0.0 && y > 0.0 && y < 1.0)
            line += QString::asprintf(" - approx.slope = %10.6lf", y / x);
        qCDebug(vxColor, "%s", qPrintable(line));
        first = false;
    }
}

void qmrk_DcpRendering::dumpMatrix(const double m[3][3], const char* label)
{
    if (!m)
        return;
    if (!label)
        label = "matrix";
    const std::string pad = blanks(label);
    for (int i = 0; i < 3; ++i) {
        QString line = i == 0 ? QString::asprintf("%s =", label) : QString::asprintf("%s  ", pad.c_str());
        for (int j = 0; j < 3; ++j)
            line += QString::asprintf(" %10.6lf", m[i][j]);
        qCDebug(vxColor, "%s", qPrintable(line));
    }
}

void qmrk_DcpRendering::dumpVector(const double v[3], const char* label)
{
    if (!v)
        return;
    if (!label)
        label = "vector";
    const std::string pad = blanks(label);
    qCDebug(vxColor, "%s = %10.6lf", label, v[0]);
    qCDebug(vxColor, "%s   %10.6lf", pad.c_str(), v[1]);
    qCDebug(vxColor, "%s   %10.6lf", pad.c_str(), v[2]);
}

void qmrk_DcpRendering::dumpHueSatMap(const double* table, int hueDivisions, int satDivisions,
                                      int valDivisions, const char* label)
{
    if (!table || hueDivisions < 1 || satDivisions < 1 || valDivisions < 1)
        return;
    if (!label)
        label = "hueSatMap";
    const std::string pad = blanks(label);
    qCDebug(vxColor, "%s           :   hueDim = %d   satDim = %d   valDim = %d", label, hueDivisions, satDivisions,
            valDivisions);
    const int vs[3] = {0, (valDivisions - 1) / 2, valDivisions - 1};
    // Samples the ends and points between: 90 hue divisions give 0, 29, 59 and 89. In a small map
    // indices coincide and the same entry is logged more than once.
    const int hs[4] = {0, (hueDivisions - 1) / 3, 2 * (hueDivisions - 1) / 3, hueDivisions - 1};
    const int ss[3] = {0, (satDivisions - 1) / 2, satDivisions - 1};
    for (int v : vs)
        for (int h : hs)
            for (int s : ss) {
                // The same entry order as in blend2; the two must change together.
                const size_t i = 3 * (size_t(v) * size_t(hueDivisions) * size_t(satDivisions)
                                      + size_t(h) * size_t(satDivisions) + size_t(s));
                qCDebug(vxColor, "%s[%2d,%2d,%2d] :   hDelta = %10.6lf   sScale = %10.6lf   vScale = %10.6lf",
                        pad.c_str(), h, s, v, table[i], table[i + 1], table[i + 2]);
            }
}

void qmrk_DcpRendering::dumpHueSatMap(const std::vector<double>& table, const std::vector<int>& dims,
                                      const char* label)
{
    if (dims.size() != 3 || dims[0] < 1 || dims[1] < 1 || dims[2] < 1)
        return;
    // Only a table that holds every entry the dimensions name can be dumped without reading
    // beyond it.
    if (table.size() / 3 < size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]))
        return;
    dumpHueSatMap(table.data(), dims[0], dims[1], dims[2], label);
}
