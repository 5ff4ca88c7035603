// What the colour-table builders of the polynomial model share: the table's grid (g points per
// axis at i * 256 / (g - 1), first input slowest), the percent scale of model results, the grey
// blend and the hue angle.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "ColorScience/ColorRecords.h"
#include "PolyMatrix.h"
#include "ProfileDataRecords.h"

struct CollectData;

namespace polytable {

// The range of the power that continues a colour table below the chart's black: linear data (1) to
// a strongly encoded file (gamma 2.2 and more); a model bent past it at the black is no response a
// camera has, and the continuation keeps to the nearer end.
constexpr float kBlackPowerLow = 1.0f, kBlackPowerHigh = 4.0f;
// How many device greys, evenly in logarithms from the black to the white, the file's tone is read from.
constexpr int kToneSamples = 32;

// The file's tone, the power a table continues with below the chart's black: the slope in
// logarithms of the luminance a model gives the device's greys v, v, v from `low` (the darkest
// patch's level) to `high` (the lightest's), which the chart's greys pin, within kBlackPowerLow ..
// kBlackPowerHigh; the low end where the luminance is not positive throughout or the range too
// short to tell it. Not a slope at the black alone: an offset the fit found (flare, or the camera's
// departure from the model) bends a model there, and a first-order model's curves take whatever
// power fits its matrix best, not the file's.
template <class Luminance>
double fileTone(double low, double high, Luminance luminance);
double fileTone(const std::vector<double>& v, const std::vector<double>& Y);

// Terms 3 .. count - 1 of the fixed three-channel order from t[0..2], in single precision.
void expandFixedRGB(double* t, int count);
// The device values of patch p, divided by 255, into the first rows of column p of m: R, G, B
// (from C, M, Y, K for "CMYK"), or every channel up to rowsWanted with allChannels.
void readDeviceValues(const CollectData* set, int32_t p, int rowsWanted, bool allChannels, MATRIX* m);

// The table's grid for g^inputs points of `values` values of `bytes` bytes each, or null when the
// grid is missing or too short (or g is below 2). *points gets g^inputs.
void* tableGridBytes(const CLUT* table, int inputs, int values, int bytes, long* points);
// The same for three 16-bit values per point.
uint16_t* tableGrid(const CLUT* table, int inputs, long* points);
// Grid value i of g per axis on the 0 .. 256 scale.
float gridValue(int i, int g);
// Every point of a three-input grid of g per axis, in table order.
template <class F>
void forEachGridPoint(int g, F f)
{
    for (int i0 = 0; i0 < g; ++i0)
        for (int i1 = 0; i1 < g; ++i1)
            for (int i2 = 0; i2 < g; ++i2) f(i0, i1, i2);
}
// XYZ / 100 on the 0 .. 200 scale, limited.
XYZCol toPercent(const XYZCol& v);
bool hasGrayTables(const FLOAT_LUT* luts);
// The grey correction of a colour (XYZ 0 .. 100): the three tables' values in *corrected and the
// weight towards them, (min(1.15 - C / 128, 1))^5 but at least 0, C the corrected colour's
// chroma (from the unlimited Lab conversion when noLimit).
float greyCorrectionWeight(const XYZCol& xyz, const FLOAT_LUT* luts, XYZCol* corrected, bool noLimit);
// Moves XYZ towards the grey tables' values, fully up to a chroma of 19.2, not at all from 147.2.
void grayBlend(XYZCol* xyz, const FLOAT_LUT* luts);
// a* and b* into the range of the version 2 Lab encoding.
void limitAb(LABCol* lab);
// Moves *xyz towards the alternative model's colour by min(CIEDE2000(*lab, altLab), 15) / 15, so the
// alternative takes over only where the two models part, and gives the blended colour's Lab in *lab.
void blendTowardsAlternative(XYZCol* xyz, LABCol* lab, const XYZCol& altXYZ, const LABCol& altLab);
// A grey of lightness L (D50 a* = b* = 0 once rendered absolutely) as a table relative to the
// media white `white` holds it: the opposite of the white's tint, none for a white of D50's colour.
LABCol greyRelativeTo(float L, const XYZCol& white);
// Writes one node of a Lab table: a* and b* limited; with `neutral`, a grid point on the grey axis
// (r = g = b) that the model puts within 2 of grey is made that grey (greyRelativeTo the table's
// media white; the top one L* 100 where topIsWhite, the device's full scale at or above the chart's
// white), one 4 and more from it keeps the model's colour, and one between is moved towards the
// grey in proportion.
void encodeNode(LABCol lab, bool neutral, const XYZCol& white, int ir, int ig, int ib, int g, uint16_t* out,
                bool topIsWhite = true);
// Hue in degrees, 0 .. 360, of a colour.
float hueOf(float a, float b);
// Makes the table's lightness rise, or stay, along each channel of `rising`, node by node (first
// channel slowest). Where a table blends colours of different sources with weights that change from node to node
// (the polynomial's and the first-order model's, the black axis's correction and the fit's), a small
// change of weight may outweigh a channel's rise: the colour turns darker as the channel rises (a
// fold a gradient shows as a band). A node lighter than its neighbour a
// step up lifts that neighbour to its lightness, unless the neighbour is `held` (the polynomial
// renders the chart's patches there), when the lighter node comes down to it instead, and so on
// down from there; where the polynomial itself falls between two nodes it holds, they meet halfway.
// The same on the nodes' lightness alone, for a table that holds its colours otherwise.
void keepRising(int g, const bool rising[3], const std::vector<uint8_t>& held, std::vector<float>* lightness);
void keepRising(int g, const bool rising[3], const std::vector<uint8_t>& held, std::vector<LABCol>* nodes);

// A point of the device's neutral axis in a table's grid: the nodes of its cell with the shares
// the grid's interpolation gives them there, and the value the point aims at.
struct AxisPoint
{
    std::vector<std::pair<long, double>> corners;
    double aim = 0.0;
    double weight = 1.0;  // as many points as it counts for
};
// A node the axis's correction moves, and the value it would take alone (its own, moved by the
// axis's ratio at its level).
struct AxisNode
{
    long node = 0;
    double prior = 0.0;
};
// The values of the nodes moved (in *values, which holds every node's, the others' kept) that
// bring the points interpolated from them nearest their aims, each node held to its prior as much
// as by one point through it in full: least squares over all the nodes together, solved node by
// node until it settles. A node's value found alone takes the whole of a point's miss from each of
// the several nodes around it, and the axis overshoots its aim by as much as their shares add to
// past one.
void solveAxisNodes(const std::vector<AxisPoint>& points, const std::vector<AxisNode>& nodes,
                    std::vector<double>* values);

// One of the chart's greys: its device values as a table's input takes them (0 .. 1, after any
// transfer function) and its reference XYZ (the chart white's Y 1).
struct ChartGrey
{
    double device[3];
    double xyz[3];
};

// The device's neutral axis at and below the chart's darkest grey, as the chart's greys pin it.
// A fit with an offset (flare, or a camera's departure from a matrix, which the offset stands in
// for) may miss the darkest grey by a few L*, and every table carries that miss down to black;
// the greys' reference and the file's tone do not: equal device values v below the darkest grey's
// level are its reference scaled by (v / its level)^tone, the tone the slope in logarithms of the
// greys' luminance over their device level. A table's colour at a device value is moved by the
// ratio of that aim to the table's own colour on the axis at the same level, in full on the axis
// at and below the darkest grey, not at all from the next grey up or a little off the axis (a
// dark saturated colour keeps the fit, and a near-neutral one keeps its difference from grey).
// The set's patches of a reference within 4 of the neutral axis (C*ab), device values / 255;
// none where the set's darkest patch is not one of them.
std::vector<ChartGrey> chartGreys(const CollectData& set);

class BlackAxis
{
public:
    BlackAxis() = default;
    // Without two greys, or a darkest one below the others in every channel, there is no axis.
    BlackAxis(const std::vector<ChartGrey>& greys);
    // A darkest grey whose channels spread past the axis (a metamer of a grey the camera sees
    // tinted, or one a compressed file moved) gives no aim for equal device values; what it does
    // tell is how far the table misses the chart there. With the table's own luminance at that
    // grey's device values (holdMiss), the axis at and below it takes the ratio of that miss.
    bool on() const { return on_ && (!missOnly_ || missHeld_); }
    bool missOnly() const { return missOnly_; }
    const double* darkestDevice() const { return darkest_; }
    // The darkest grey's reference (XYZ, the chart white's Y 1).
    const double* darkestAim() const { return aim_; }
    // Off the axis, the darkest grey itself is one of the points a table's nodes near the axis aim
    // at, and counts for as many as lie along the axis in a grid cell or two: the axis's points
    // above it aim at a blend of the miss's ratio and the fit that fades to the fit at the next
    // grey, and would otherwise pull the nodes round that grey, and the patch with them, towards
    // the fit's miss there. On the axis the axis's own points pass through it, and weighing it
    // as well would tint a near-black patch that shares its cell.
    static constexpr double kDarkestWeight = 8.0;
    void holdMiss(double tableY);
    // The share of the correction device values d take: 0 off.
    double weight(const double* d) const;
    // Their level on the axis: the mean of the three.
    static double level(const double* d) { return (d[0] + d[1] + d[2]) / 3.0; }
    // The level from which the axis takes no correction.
    double reach() const { return next_; }
    // The level up to which it takes it in full: the darkest grey's.
    double full() const { return black_; }
    // The ratio (per X, Y, Z) to move a colour of device values d by, with weight w (from weight),
    // given the table's own colour `axis` of the axis at d's level (XYZ, the chart white's Y 1).
    void ratio(const double* d, double w, const double* axis, double* out) const;

private:
    bool on_ = false, missOnly_ = false, missHeld_ = false;
    double black_ = 0.0, next_ = 0.0, tone_ = 1.0, miss_ = 1.0;
    double aim_[3] = {};      // the darkest grey's reference
    double darkest_[3] = {};  // its device values
};

template <class Luminance>
double fileTone(double low, double high, Luminance luminance)
{
    std::vector<double> v, Y;
    for (int k = 0; low > 0.0 && high > low && k <= kToneSamples; ++k) {
        v.push_back(low * std::pow(high / low, double(k) / kToneSamples));
        Y.push_back(luminance(v.back()));
    }
    return fileTone(v, Y);
}

} // namespace polytable
