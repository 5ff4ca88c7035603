// The files of a chart job (4 x 6 patches unless told otherwise): the template with its reference
// data and picture, and a shot of the chart through a camera model. See SampleChart.h.

#include "SampleChart.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Vec3 = vx_SampleChart::Vec3;
using Mat3 = vx_SampleChart::Mat3;


// The ICC D50 white.
constexpr Vec3 kD50 = {0.9642, 1.0, 0.8249};

constexpr int kShotWidth = 960;
constexpr int kShotHeight = 720;

// The shot's geometry in pixels: patches, the gaps between them, the chart's black border, all
// before the turn; the chart, in the shot's centre, turns about it. A 4 x 6 chart's patches are 100
// pixels with gaps of 24; a chart of more rows or columns has them smaller, in the same proportion.
struct Layout
{
    int rows, columns, patchSide, gap, border = 40, left, top, width, height;

    explicit Layout(const vx_SampleChart& chart) : rows(chart.rows), columns(chart.columns)
    {
        const double scale = std::min({1.0, 6.0 / columns, 4.0 / rows});
        patchSide = int(std::lround(100 * scale));
        gap = int(std::lround(24 * scale));
        width = 2 * border + columns * patchSide + (columns - 1) * gap;
        height = 2 * border + rows * patchSide + (rows - 1) * gap;
        left = (kShotWidth - width) / 2;
        top = (kShotHeight - height) / 2;
    }
    int patches() const { return rows * columns; }
    // The top-left corner of a patch in the shot.
    int patchLeft(int index) const { return left + border + index % columns * (patchSide + gap); }
    int patchTop(int index) const { return top + border + index / columns * (patchSide + gap); }
};
// Sub-samples per pixel and axis, for smooth patch edges.
constexpr int kSubSamples = 4;
// The chart's card (black) and the grey surround, as linear camera values under full light.
constexpr Vec3 kCard = {0.012, 0.025, 0.015};
constexpr Vec3 kSurround = {0.090, 0.180, 0.110};

Vec3 multiply(const Mat3& m, const Vec3& v)
{
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

Vec3 labToXyz(const Vec3& lab)
{
    const double fy = (lab[0] + 16.0) / 116.0;
    const double f[3] = {fy + lab[1] / 500.0, fy, fy - lab[2] / 200.0};
    constexpr double epsilon = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    Vec3 xyz{};
    for (int i = 0; i < 3; ++i) {
        const double cube = f[i] * f[i] * f[i];
        xyz[i] = (cube > epsilon ? cube : (116.0 * f[i] - 16.0) / kappa) * kD50[i];
    }
    return xyz;
}

// sRGB bytes of an XYZ D50 colour: Bradford adaptation to D65, the sRGB primaries, its curve.
std::array<int, 3> xyzToSrgb(const Vec3& xyzD50)
{
    constexpr Mat3 toD65 = {{{0.9555766, -0.0230393, 0.0631636},
                             {-0.0282895, 1.0099416, 0.0210077},
                             {0.0122982, -0.0204830, 1.3299098}}};
    constexpr Mat3 toSrgb = {{{3.2404542, -1.5371385, -0.4985314},
                              {-0.9692660, 1.8760108, 0.0415560},
                              {0.0556434, -0.2040259, 1.0572252}}};
    const Vec3 linear = multiply(toSrgb, multiply(toD65, xyzD50));
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const double v = std::clamp(linear[i], 0.0, 1.0);
        const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
        out[i] = int(std::lround(e * 255.0));
    }
    return out;
}

uint16_t toSample(double v) { return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); }

QString patchName(const Layout& l, int index)
{
    return QString(QChar('A' + index / l.columns)) + QString::number(index % l.columns + 1);
}

// A CGATS text of the given field names and data lines.
QString cgats(const QString& originator, const QString& fields, const QStringList& lines)
{
    QString text;
    QTextStream s(&text);
    s << "CGATS.17\n"
      << "ORIGINATOR \"" << originator << "\"\n"
      << "NUMBER_OF_FIELDS " << fields.split(' ').size() << "\n"
      << "BEGIN_DATA_FORMAT\n" << fields << "\nEND_DATA_FORMAT\n"
      << "NUMBER_OF_SETS " << lines.size() << "\n"
      << "BEGIN_DATA\n";
    for (const QString& line : lines) s << line << "\n";
    s << "END_DATA\n";
    return text;
}

QString referenceText(const vx_SampleChart& chart)
{
    const Layout layout(chart);
    QStringList lines;
    for (int i = 0; i < layout.patches(); ++i) {
        const Vec3& lab = chart.patches[size_t(i)].lab;
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(i + 1)
                     .arg(patchName(layout, i))
                     .arg(lab[0], 0, 'f', 2)
                     .arg(lab[1], 0, 'f', 2)
                     .arg(lab[2], 0, 'f', 2);
    }
    return cgats(chart.referenceOrigin, QStringLiteral("SAMPLE_ID SAMPLE_LOC LAB_L LAB_A LAB_B"), lines);
}

QString definitionText(const vx_SampleChart& chart)
{
    const Layout layout(chart);
    QStringList lines;
    for (int i = 0; i < layout.patches(); ++i) {
        const auto rgb = xyzToSrgb(labToXyz(chart.patches[size_t(i)].lab));
        lines << QStringLiteral("%1 %2 N %3 %4 %5").arg(i + 1).arg(patchName(layout, i)).arg(rgb[0]).arg(rgb[1]).arg(rgb[2]);
    }
    return cgats(QStringLiteral("vexa sample chart"), QStringLiteral("SAMPLE_ID SAMPLE_LOC CONTROL RGB_R RGB_G RGB_B"),
                 lines);
}

QString escaped(QString text)
{
    return text.replace('&', QLatin1String("&amp;")).replace('<', QLatin1String("&lt;")).replace('>', QLatin1String("&gt;"));
}

QString templateText(const vx_SampleChart& chart)
{
    QString text;
    QTextStream s(&text);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<targetdescription>\n"
      << "\t<name>" << escaped(chart.name) << "</name>\n"
      << "\t<TargetVendor>" << escaped(chart.vendor) << "</TargetVendor>\n"
      << "\t<TargetFullResFilePath>Targets/" << escaped(chart.name) << ".png</TargetFullResFilePath>\n"
      << "\t<ReferencePath>Targets</ReferencePath>\n"
      << "\t<ReferenceName>" << escaped(chart.name) << " D50.txt</ReferenceName>\n"
      << "\t<patches>" << chart.rows * chart.columns << "</patches>\n"
      << "\t<pages>1</pages>\n"
      << "\t<rows>" << chart.rows << "</rows>\n"
      << "\t<columns>" << chart.columns << "</columns>\n"
      << "\t<isnegative>false</isnegative>\n"
      << "\t<istransmissive>false</istransmissive>\n"
      << "\t<targetMultiplicity>1</targetMultiplicity>\n"
      // Patches row by row from the top left: the order the chart model reads, no conversion.
      << "\t<field_order></field_order>\n"
      << "\t<targetdefinition>\n" << escaped(definitionText(chart)) << "\t</targetdefinition>\n"
      // The reference data and the picture are the files named above, not embedded.
      << "\t<ReferenceData></ReferenceData>\n"
      << "\t<targetimage></targetimage>\n"
      << "</targetdescription>\n";
    return text;
}

QImage pictureImage(const vx_SampleChart& chart)
{
    // The chart at a fifth of the shot's size, with the same proportions.
    constexpr int scale = 5;
    const Layout l(chart);
    QImage image(l.width / scale, l.height / scale, QImage::Format_RGB32);
    image.fill(qRgb(22, 22, 22));
    for (int i = 0; i < l.patches(); ++i) {
        const auto rgb = xyzToSrgb(labToXyz(chart.patches[size_t(i)].lab));
        const int left = (l.patchLeft(i) - l.left) / scale;
        const int top = (l.patchTop(i) - l.top) / scale;
        for (int y = top; y < top + l.patchSide / scale; ++y)
            for (int x = left; x < left + l.patchSide / scale; ++x) image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
    }
    return image;
}

// A point of the unturned chart, turned into the shot.
struct Point
{
    double x, y;
};

constexpr double kCentreX = kShotWidth / 2.0;
constexpr double kCentreY = kShotHeight / 2.0;

// A point of the chart turned about the shot's centre by the angle of the given cosine and sine.
Point turned(double x, double y, double c, double s)
{
    const double dx = x - kCentreX, dy = y - kCentreY;
    return {kCentreX + c * dx - s * dy, kCentreY + s * dx + c * dy};
}

Point turned(double x, double y, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return turned(x, y, std::cos(a), std::sin(a));
}

double light(const vx_SampleChart& chart, double x, double y)
{
    const double r2 = ((x - kCentreX) * (x - kCentreX) + (y - kCentreY) * (y - kCentreY)) /
                      (kCentreX * kCentreX + kCentreY * kCentreY);
    return 1.0 - chart.falloff * r2;
}

// The linear camera value under full light at a point of the unturned chart, with the patches'
// values made once (patchValues). A point lies in at most one patch: the one of its column and row
// of the grid, where it is not in a gap.
std::vector<Vec3> patchValues(const vx_SampleChart& chart, const Layout& l)
{
    std::vector<Vec3> values(size_t(l.patches()));
    for (int i = 0; i < l.patches(); ++i) values[size_t(i)] = multiply(chart.camera, labToXyz(chart.patches[size_t(i)].lab));
    return values;
}

Vec3 sceneAt(const std::vector<Vec3>& patchValue, const Layout& l, double x, double y)
{
    if (x < l.left || y < l.top || x >= l.left + l.width || y >= l.top + l.height) return kSurround;
    const int pitch = l.patchSide + l.gap;
    const int column = std::clamp(int(std::floor((x - (l.left + l.border)) / pitch)), 0, l.columns - 1);
    const int row = std::clamp(int(std::floor((y - (l.top + l.border)) / pitch)), 0, l.rows - 1);
    // the neighbours too, against a rounding of the division at a patch's edge
    for (int r = std::max(0, row - 1); r <= std::min(l.rows - 1, row + 1); ++r)
        for (int c = std::max(0, column - 1); c <= std::min(l.columns - 1, column + 1); ++c) {
            const int i = r * l.columns + c;
            const int left = l.patchLeft(i), top = l.patchTop(i);
            if (x >= left && x < left + l.patchSide && y >= top && y < top + l.patchSide) return patchValue[size_t(i)];
        }
    return kCard;
}

// The shot's size in pixels: the layout's times the scale.
int shotWidth(const vx_SampleChart& chart) { return int(std::lround(kShotWidth * chart.scale)); }
int shotHeight(const vx_SampleChart& chart) { return int(std::lround(kShotHeight * chart.scale)); }

bool writeShot(const vx_SampleChart& chart, const QString& path)
{
    const int width = shotWidth(chart), height = shotHeight(chart);
    // Sub-samples per shot pixel: about as many per layout pixel as at the layout's own size.
    const int subSamples = std::max(1, int(std::lround(kSubSamples / chart.scale)));
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(chart.lzw ? COMPRESSION_LZW : COMPRESSION_NONE));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    const QByteArray description = QStringLiteral("vexa sample shot: camera RGB, gamma %1, of the %2 chart")
                                       .arg(chart.gamma)
                                       .arg(chart.name)
                                       .toUtf8();
    TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, description.constData());
    TIFFSetField(tif, TIFFTAG_MAKE, chart.make.toUtf8().constData());
    TIFFSetField(tif, TIFFTAG_MODEL, chart.model.toUtf8().constData());

    // Row by row in layout coordinates (a shot pixel covers 1 / scale of a layout pixel).
    const Layout layout(chart);
    const std::vector<Vec3> patchValue = patchValues(chart, layout);
    // the turn that brings a scene point to a place of the shot, the same for every sample
    const double back = -chart.turnDegrees * M_PI / 180.0, cosBack = std::cos(back), sinBack = std::sin(back);
    std::vector<uint16_t> row(size_t(width) * 3);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x) {
            Vec3 sum{};
            for (int sy = 0; sy < subSamples; ++sy)
                for (int sx = 0; sx < subSamples; ++sx) {
                    const double px = (x + (sx + 0.5) / subSamples) / chart.scale;
                    const double py = (y + (sy + 0.5) / subSamples) / chart.scale;
                    // The scene point that the turn brings to this place of the shot.
                    const Point p = turned(px, py, cosBack, sinBack);
                    const Vec3 v = sceneAt(patchValue, layout, p.x, p.y);
                    const double l = light(chart, px, py);
                    for (int c = 0; c < 3; ++c) sum[c] += v[c] * l;
                }
            for (int c = 0; c < 3; ++c) {
                const double linear = std::clamp(sum[c] / (subSamples * subSamples), 0.0, 1.0);
                row[size_t(x) * 3 + c] = toSample(std::pow(linear, 1.0 / chart.gamma));
            }
        }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

QString notesText(const vx_SampleChart& chart)
{
    QString text;
    QTextStream s(&text);
    s << "# The sample shot: camera RGB = matrix x XYZ (D50) of the chart's reference, times the light,\n"
      << "# encoded with the gamma, full scale 65535.\n";
    for (const Vec3& row : chart.camera)
        s << "matrix " << QString::number(row[0], 'f', 4) << ' ' << QString::number(row[1], 'f', 4) << ' '
          << QString::number(row[2], 'f', 4) << "\n";
    s << "image " << shotWidth(chart) << ' ' << shotHeight(chart) << "\n"
      << "gamma " << chart.gamma << "\n"
      << "turn " << chart.turnDegrees << "\n"
      << "falloff " << chart.falloff << "\n";
    // Corners clockwise from the top left, as x y positions in the shot (edges of the pixels).
    auto corners = [&](const QString& what, int left, int top, int width, int height) {
        s << what;
        for (const Point& p : {turned(left, top, chart.turnDegrees), turned(left + width, top, chart.turnDegrees),
                               turned(left + width, top + height, chart.turnDegrees),
                               turned(left, top + height, chart.turnDegrees)})
            s << ' ' << QString::number(p.x * chart.scale, 'f', 2) << ' ' << QString::number(p.y * chart.scale, 'f', 2);
        s << "\n";
    };
    const Layout l(chart);
    corners(QStringLiteral("chart"), l.left, l.top, l.width, l.height);
    for (int i = 0; i < l.patches(); ++i)
        corners(QStringLiteral("patch ") + patchName(l, i), l.patchLeft(i), l.patchTop(i), l.patchSide, l.patchSide);
    return text;
}

bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

vx_SampleChart vx_sampleChart()
{
    vx_SampleChart chart;
    chart.name = QStringLiteral("Sample 4x6");
    chart.vendor = QStringLiteral("vexa sample");
    // The values X-Rite publishes for the ColorChecker Classic made after November 2014 (CIELAB,
    // D50, 2 degree observer; X-Rite, "New color specifications for ColorChecker SG and Classic
    // charts"), patch 1 (dark skin) top left, row by row.
    chart.referenceOrigin = QStringLiteral("ColorChecker Classic after November 2014, published by X-Rite (D50, 2 degree)");
    chart.patches = {
        {"dark skin", {37.54, 14.37, 14.92}},     {"light skin", {64.66, 19.27, 17.50}},
        {"blue sky", {49.32, -3.82, -22.54}},     {"foliage", {43.46, -12.74, 22.72}},
        {"blue flower", {54.94, 9.61, -24.79}},   {"bluish green", {70.48, -32.26, -0.37}},
        {"orange", {62.73, 35.83, 56.50}},        {"purplish blue", {39.43, 10.75, -45.17}},
        {"moderate red", {50.57, 48.64, 16.67}},  {"purple", {30.10, 22.54, -20.87}},
        {"yellow green", {71.77, -24.13, 58.19}}, {"orange yellow", {71.51, 18.24, 67.37}},
        {"blue", {28.37, 15.42, -49.80}},         {"green", {54.38, -39.72, 32.27}},
        {"red", {42.43, 51.05, 28.62}},           {"yellow", {81.80, 2.67, 80.41}},
        {"magenta", {50.63, 51.28, -14.12}},      {"cyan", {49.57, -29.71, -28.32}},
        {"white", {95.19, -1.03, 2.93}},          {"neutral 8", {81.29, -0.57, 0.44}},
        {"neutral 6.5", {66.89, -0.75, -0.06}},   {"neutral 5", {50.76, -0.13, 0.14}},
        {"neutral 3.5", {35.63, -0.46, -0.48}},   {"black", {20.64, 0.07, -0.46}},
    };
    // A matrix of the kind a DNG ColorMatrix holds for a current sensor: green strongest, red and
    // blue at about half of it under D50, every patch of the chart inside the sensor's range.
    chart.camera = {{{0.4716, 0.0603, -0.0830}, {-0.7798, 1.5474, 0.2480}, {-0.1496, 0.1937, 0.6651}}};
    chart.gamma = 2.2;
    chart.turnDegrees = 2.0;
    chart.falloff = 0.08;
    chart.make = QStringLiteral("Quellmarke");
    chart.model = QStringLiteral("Sample Camera 24");
    return chart;
}

bool vx_writeSampleChart(const QString& folder, const vx_SampleChart& chart)
{
    const QString targets = folder + QStringLiteral("/Targets/") + chart.name;
    const QString samples = folder + QStringLiteral("/Samples/") + chart.name;
    return QDir().mkpath(folder + QStringLiteral("/Targets")) && QDir().mkpath(folder + QStringLiteral("/Samples")) &&
           writeText(targets + QStringLiteral(".xml"), templateText(chart)) &&
           writeText(targets + QStringLiteral(" D50.txt"), referenceText(chart)) &&
           pictureImage(chart).save(targets + QStringLiteral(".png"), "PNG") &&
           writeShot(chart, samples + QStringLiteral(" shot.tif")) &&
           writeText(samples + QStringLiteral(" shot.txt"), notesText(chart));
}
