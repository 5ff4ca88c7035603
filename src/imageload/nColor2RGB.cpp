/*
 * Mixes ink amounts into display RGB by multiplying per-channel filter factors in XYZ, then
 * applying a matrix, a clip and a tone curve. The constructor sets default factors and setPrimary
 * replaces them, so primaries must be set before convert is called. The integer overloads build on
 * the floating-point path.
 */
#include "nColor2RGB.h"

#include <algorithm>
#include <cmath>

namespace {

double decodeTone(double t)
{
    // The branch is chosen on the linear value, as in encodeTone: 0.03 gives 0.00232 and stays
    // linear, while 0.04 gives 0.0031 and takes the power curve.
    const double linear = t / 12.92;
    return linear <= 0.00304 ? linear : std::pow((t + 0.055) / 1.055, 2.4);
}

double encodeTone(double v)
{
    return v <= 0.00304 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

double clip01(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

void linearToXyz(double r, double g, double b, double& X, double& Y, double& Z)
{
    X = 0.4384 * r + 0.3876 * g + 0.1431 * b;
    Y = 0.223 * r + 0.7162 * g + 0.0604 * b;
    Z = 0.0138 * r + 0.0966 * g + 0.7127 * b;
}

int to8(double v)
{
    return v < 0.0 ? 0 : v > 1.0 ? 255 : int(std::floor(v * 255.0 + 0.5));
}

} // namespace

void xyz2rgb(double X, double Y, double Z, double& r, double& g, double& b)
{
    r = encodeTone(clip01(3.122657 * X - 1.6239623 * Y - 0.4892946 * Z));
    g = encodeTone(clip01(-0.9783196 * X + 1.921132 * Y + 0.0335341 * Z));
    b = encodeTone(clip01(0.0721107 * X - 0.2289581 * Y + 1.4079524 * Z));
}

void rgb2xyz(double r, double g, double b, double& X, double& Y, double& Z)
{
    linearToXyz(decodeTone(r), decodeTone(g), decodeTone(b), X, Y, Z);
}

nColor2RGB::nColor2RGB(unsigned count)
    : _count(count), _xFactors(new double[count]), _yFactors(new double[count]), _zFactors(new double[count])
{
    static const double defaults[4][3] = {{0.8, 0, 0}, {0, 0.8, 0}, {0, 0, 0.8}, {0.08, 0.08, 0.08}};
    for (unsigned i = 0; i < count; ++i) {
        // A factor of 1 leaves the product in convert unchanged at any amount.
        _xFactors[i] = i < 4 ? defaults[i][0] : 1.0;
        _yFactors[i] = i < 4 ? defaults[i][1] : 1.0;
        _zFactors[i] = i < 4 ? defaults[i][2] : 1.0;
    }
}

void nColor2RGB::setPrimary(unsigned channel, double X, double Y, double Z)
{
    if (channel >= _count)
        return;
    _xFactors[channel] = X / 100.0;
    _yFactors[channel] = Y / 100.0;
    _zFactors[channel] = Z / 100.0;
}

// Arguments of type int select this overload, so 80 here is an 8-bit level, not 80 on the 0 to 100
// XYZ scale.
void nColor2RGB::setPrimary(unsigned channel, int r, int g, int b)
{
    if (channel >= _count)
        return;
    rgb2xyz(r / 255.0, g / 255.0, b / 255.0, _xFactors[channel], _yFactors[channel], _zFactors[channel]);
}

void nColor2RGB::convert(const double* values, double& r, double& g, double& b) const
{
    double X = 1.0, Y = 1.0, Z = 1.0;
    for (unsigned i = 0; i < _count; ++i) {
        const double w = values[i] * values[i];
        // Amount 0 gives 1 and amount 1 gives the full factor; amount 0.5 with factor 0.8 gives w
        // = 0.25 and 0.25 * 0.8 + 0.75 = 0.95.
        X *= w * _xFactors[i] + 1.0 - w;
        Y *= w * _yFactors[i] + 1.0 - w;
        Z *= w * _zFactors[i] + 1.0 - w;
    }
    xyz2rgb(X, Y, Z, r, g, b);
}

void nColor2RGB::convert(const double* values, int& r, int& g, int& b) const
{
    double dr, dg, db;
    convert(values, dr, dg, db);
    r = to8(dr);
    g = to8(dg);
    b = to8(db);
}
