// The files of a chart job made by program: a colour chart template (4 x 6 patches unless told
// otherwise) with its reference data and picture, and a shot of the chart through a camera model.
// The sample job a first start offers is made of vx_sampleChart() at build time
// (vx_make_sample_job); tests make charts of other reference values and cameras the same way.
//
// vx_writeSampleChart(folder, chart) writes, laid out as the user's templates folder:
//   "Targets/<name>.xml"       the template (layout, patch definition, picture and reference file names)
//   "Targets/<name> D50.txt"   the reference data: CIELAB D50 of the patches (CGATS)
//   "Targets/<name>.png"       the chart's picture (sRGB)
//   "Samples/<name> shot.tif"  the shot: 16-bit RGB, 960 x 720 pixels times the scale, the chart on
//                              a black card, turned about the shot's centre on a grey surround,
//                              lit less towards the corners by the falloff, with the camera's make
//                              and model
//   "Samples/<name> shot.txt"  the camera matrix, the geometry and the corners of the chart and of
//                              every patch in the shot
#pragma once

#include <QString>

#include <array>
#include <vector>

struct vx_SampleChart
{
    using Vec3 = std::array<double, 3>;
    using Mat3 = std::array<Vec3, 3>;
    struct Patch
    {
        const char* name;
        Vec3 lab;
    };

    QString name;             // the template's name, the base name of its files
    QString vendor;           // the template's vendor
    QString referenceOrigin;  // the ORIGINATOR line of the reference data
    // The chart's rows and columns, and CIELAB D50 of its patches, row by row from the top left.
    int rows = 4, columns = 6;
    std::vector<Patch> patches = std::vector<Patch>(24);
    // The camera: linear raw RGB (unit white balance, full scale 1.0) from XYZ D50 of the lit chart.
    Mat3 camera{};
    double gamma = 2.2;
    double turnDegrees = 0.0;
    // The light at a pixel: 1 - falloff * (distance from the shot's centre / half its diagonal)^2.
    double falloff = 0.0;
    QString make, model;
    // Shot pixels per pixel of the 960 x 720 layout: larger shots of the same picture (6 gives
    // 5760 x 4320, some 25 megapixels) for measuring speed and memory on camera-sized files.
    double scale = 1.0;
    // The shot's pixels packed by LZW, or stored as they are (as raw converters mostly export).
    bool lzw = true;
};

// The shipped sample: X-Rite's published ColorChecker values through a sensor-like camera, turned
// by 2 degrees, with 8 % falloff.
vx_SampleChart vx_sampleChart();

// Writes the chart's files into folder (see above); false when one cannot be written.
bool vx_writeSampleChart(const QString& folder, const vx_SampleChart& chart);
