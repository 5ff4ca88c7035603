// Test charts of the full computation written as ".pix" and ".cie" files: RGB charts through a
// mildly nonlinear, white-balanced camera (a 5 x 5 x 5 grid with grey steps, or any number of
// patches spread over the device cube) and a grey chart.
#pragma once

#include "ColorScience/ColorConversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

struct ChartPatch
{
    std::array<double, 3> rgb;  // device, 0 .. 255
    XYZCol xyz;                 // 0 .. 100, white Y 90
    LABCol lab;
    const char* control = "N";
};

// Channel gammas, cross-talk whose rows sum to 1 and a soft shoulder: white stays white.
inline XYZCol nonlinearCamera(const std::array<double, 3>& rgb)
{
    const double g[3] = {2.0, 2.2, 2.4};
    double lin[3], mixed[3];
    for (int c = 0; c < 3; ++c) lin[c] = std::pow(rgb[size_t(c)] / 255.0, g[c]);
    const double x[3][3] = {{0.90, 0.07, 0.03}, {0.05, 0.90, 0.05}, {0.02, 0.06, 0.92}};
    for (int r = 0; r < 3; ++r) mixed[r] = x[r][0] * lin[0] + x[r][1] * lin[1] + x[r][2] * lin[2];
    for (double& m : mixed) m = m * 1.15 / (1.0 + 0.15 * m);
    // Columns: the primaries' XYZ, summing to D50.
    const double M[3][3] = {{0.4361, 0.3851, 0.1431}, {0.2225, 0.7169, 0.0606}, {0.0139, 0.0971, 0.7141}};
    XYZCol out;
    out.X = float(90.0 * (M[0][0] * mixed[0] + M[0][1] * mixed[1] + M[0][2] * mixed[2]));
    out.Y = float(90.0 * (M[1][0] * mixed[0] + M[1][1] * mixed[1] + M[1][2] * mixed[2]));
    out.Z = float(90.0 * (M[2][0] * mixed[0] + M[2][1] * mixed[1] + M[2][2] * mixed[2]));
    return out;
}

// 5 x 5 x 5 grid plus grey steps: 125 + n patches (at least one grey step).
inline std::vector<ChartPatch> cameraChart(int greySteps)
{
    std::vector<ChartPatch> p;
    const double v[5] = {10, 70, 130, 190, 250};
    for (double r : v)
        for (double g : v)
            for (double b : v) p.push_back({{r, g, b}, {}, {}});
    for (int i = 0; i < greySteps; ++i) {
        const double x = 20.0 + 235.0 * i / std::max(1, greySteps - 1);
        p.push_back({{x, x, x}, {}, {}});
    }
    for (ChartPatch& c : p) {
        c.xyz = nonlinearCamera(c.rgb);
        XYZ2Lab(&c.xyz, &c.lab);
    }
    return p;
}

// n patches (n >= 8) through the same camera: a tenth (at least 6) a grey ramp up to the white,
// the rest spread evenly over the device cube by the additive recurrence of the plastic number
// (an even cover for any count), device values 8 .. 248.
inline std::vector<ChartPatch> spreadCameraChart(int n)
{
    const int greys = std::max(6, n / 10);
    const double g = 1.22074408460575947536;  // the plastic number: g^3 = g + 1
    const double step[3] = {1.0 / g, 1.0 / (g * g), 1.0 / (g * g * g)};
    std::vector<ChartPatch> p;
    for (int i = 0; i < n - greys; ++i) {
        std::array<double, 3> rgb{};
        for (int c = 0; c < 3; ++c) rgb[size_t(c)] = 8.0 + 240.0 * std::fmod(0.5 + step[c] * (i + 1), 1.0);
        p.push_back({rgb, {}, {}});
    }
    for (int i = 0; i < greys; ++i) {
        const double x = 12.0 + 243.0 * i / (greys - 1);
        p.push_back({{x, x, x}, {}, {}});
    }
    for (ChartPatch& c : p) {
        c.xyz = nonlinearCamera(c.rgb);
        XYZ2Lab(&c.xyz, &c.lab);
    }
    return p;
}

// Grey patches of 8-bit device values with L* = a (v / 2.55)^b, white (255) at L* 100.
inline std::vector<ChartPatch> greyChart(int n, double b = 0.8)
{
    std::vector<ChartPatch> p;
    const double a = 100.0 / std::pow(100.0, b);
    for (int i = 0; i < n; ++i) {
        const double v = std::round(5.0 + 250.0 * i / (n - 1));
        ChartPatch c{{v, v, v}, {}, {}};
        c.lab = {float(a * std::pow(v / 2.55, b)), 0.0f, 0.0f};
        Lab2XYZ(&c.lab, &c.xyz);
        p.push_back(c);
    }
    return p;
}

// The chart's ".pix" and ".cie" files at base + ".pix" / ".cie".
inline void writeChart(const std::string& base, const std::vector<ChartPatch>& patches)
{
    std::ofstream pix(base + ".pix"), cie(base + ".cie");
    pix << "Camera RGB\nKEYWORD \"CONTROL\"\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID\tCONTROL\tRGB_R\tRGB_G\tRGB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
        << patches.size() << "\nBEGIN_DATA\n";
    cie << "Reference\nKEYWORD \"CONTROL\"\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID\tCONTROL\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
        << patches.size() << "\nBEGIN_DATA\n";
    char line[256];
    for (size_t i = 0; i < patches.size(); ++i) {
        const ChartPatch& c = patches[i];
        std::snprintf(line, sizeof line, "P%zu\t%s\t%.4f\t%.4f\t%.4f\n", i, c.control, c.rgb[0], c.rgb[1], c.rgb[2]);
        pix << line;
        std::snprintf(line, sizeof line, "P%zu\t%s\t%.5f\t%.5f\t%.5f\t%.5f\t%.5f\t%.5f\n", i, c.control, c.xyz.X,
                      c.xyz.Y, c.xyz.Z, c.lab.L, c.lab.a, c.lab.b);
        cie << line;
    }
    pix << "END_DATA\n";
    cie << "END_DATA\n";
}

// The chart's Lab with XYZ scaled by one factor so that the lightest patch has L* whiteL (the
// run's white scaling).
inline std::vector<LABCol> whiteScaledLab(const std::vector<ChartPatch>& patches, float whiteL)
{
    float white = 0;
    for (const ChartPatch& c : patches) white = std::max(white, c.xyz.Y);
    LABCol target{whiteL, 0, 0};
    XYZCol t;
    Lab2XYZ(&target, &t);
    const float f = t.Y / white;
    std::vector<LABCol> out;
    for (const ChartPatch& c : patches) {
        XYZCol x{c.xyz.X * f, c.xyz.Y * f, c.xyz.Z * f};
        LABCol l;
        XYZ2Lab(&x, &l);
        out.push_back(l);
    }
    return out;
}
