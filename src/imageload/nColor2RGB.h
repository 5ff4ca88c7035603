#pragma once
// Display RGB of n ink-like channel values by subtractive mixing: every channel filters white
// light by its own X, Y, Z factors in proportion to the square of its amount. Used for the
// preview of separated (CMYK) chart images. RGB and XYZ are on the scale 0 to 1; RGB is encoded
// with the sRGB-like tone curve below.

#include <memory>

class nColor2RGB
{
public:
    // Channels 0 to 2 filter to X, Y and Z (0.8 each), channel 3 is a neutral 0.08, further
    // channels filter nothing.
    explicit nColor2RGB(unsigned count);

    // The channel's factors become X / 100, Y / 100, Z / 100 (nothing for channel >= count).
    void setPrimary(unsigned channel, double X, double Y, double Z);
    // The channel's factors become the XYZ of the 8-bit colour (r, g, b).
    void setPrimary(unsigned channel, int r, int g, int b);

    // values holds count amounts of 0 to 1.
    void convert(const double* values, double& r, double& g, double& b) const;
    // The same as 8-bit values: below 0 gives 0, above 1 gives 255, else floor(v * 255 + 0.5).
    void convert(const double* values, int& r, int& g, int& b) const;

private:
    unsigned _count;
    std::unique_ptr<double[]> _xFactors;
    std::unique_ptr<double[]> _yFactors;
    std::unique_ptr<double[]> _zFactors;
};

// XYZ to encoded RGB (clipped to 0..1 before encoding), and encoded RGB to XYZ.
void xyz2rgb(double X, double Y, double Z, double& r, double& g, double& b);
void rgb2xyz(double r, double g, double b, double& X, double& Y, double& Z);
