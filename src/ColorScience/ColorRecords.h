// The plain colour records of the single-precision colour library. Every C-style colour function
// takes and fills these; they have no base class and are copied by value, so a patch record or a
// lookup-table node can hold them directly.
#pragma once

#include <cstdint>

// CIE tristimulus values on the 0 to 100 scale (a perfect white has Y = 100).
struct XYZCol
{
    float X;
    float Y;
    float Z;
};

// CIELAB L*, a*, b*; the Hunter functions put Hunter L, a, b in it as well.
struct LABCol
{
    float L;
    float a;
    float b;
};

// Lightness, chroma and hue; the colour differences write their lightness, chroma and hue parts
// (first colour minus second) into it.
struct LCHCol
{
    float L;
    float C;
    float H;
};

// Device RGB; the scale (0-255, 0-1 or 0-100) is that of the function using it.
struct RGBCol
{
    float R;
    float G;
    float B;
};

// Hue in degrees (-1 marks black), saturation and value 0 to 1.
struct HSVCol
{
    float H;
    float S;
    float V;
};

// Four channel values, or four status densities.
struct CMYKCol
{
    float C;
    float M;
    float Y;
    float K;
};

struct xyYCol
{
    float x;
    float y;
    float Y;
};

// Amounts of seven colourants: red, yellow, green, cyan, blue, magenta, black.
struct RYGCBMKCol
{
    float R;
    float Y;
    float G;
    float C;
    float B;
    float M;
    float K;
};

// The same seven amounts under the name the multi-colour code uses.
struct MCCol
{
    float R;
    float Y;
    float G;
    float C;
    float B;
    float M;
    float K;
};

// A small lookup table: only the first `count` points are used, in ascending x.
struct FLOAT_LUT
{
    static constexpr int cMaxPoints = 100;

    int16_t count;
    struct
    {
        float x;
        float y;
    } points[cMaxPoints];
};

// The D50 white used wherever a function takes no white of its own (ICC connection space).
constexpr float kD50_X = 96.422f;
constexpr float kD50_Y = 100.0f;
constexpr float kD50_Z = 82.521f;
constexpr XYZCol kD50White = {kD50_X, kD50_Y, kD50_Z};
