// Synthetic photographs of colour charts for the chart-detection tests and benchmark: flat
// patches on a dark chart frame, the chart turned by a given angle and placed on a table-coloured
// background, with a lighting falloff towards the image corners and mild noise. Edges are
// anti-aliased by supersampling. The true corners of the patch field (half a gap outside the
// outer patches, where the patch grid places its cells) are known exactly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace detection_test {

struct Rgb
{
    int r;
    int g;
    int b;
};

struct ChartLayout
{
    int columns = 6;
    int rows = 4;
    double pitchX = 30.0;       // patch spacing in pixels
    double pitchY = 30.0;
    double patchFraction = 0.8; // patch width / pitch (the rest is the gap)
    double angleDeg = 0.0;      // turn of the chart, clockwise on the screen
    double frame = 0.6;         // frame width around the field, in pitches
    double margin = 40.0;       // background around the chart, pixels
    double falloff = 0.2;       // brightness lost at the image corners
    double noise = 1.5;         // standard deviation of the noise, 8-bit units
    unsigned seed = 1;
    std::vector<Rgb> colours;   // columns x rows, row after row
};

struct ChartImage
{
    int width = 0;
    int height = 0;
    std::vector<unsigned int> pixels;
    double cornerX[4] = {0, 0, 0, 0};   // TL, TR, BL, BR in pixels
    double cornerY[4] = {0, 0, 0, 0};
};

// Small deterministic generator, the same on every platform.
class Lcg
{
public:
    explicit Lcg(unsigned seed) : state_(seed * 2654435761u + 12345u) {}
    double uniform()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state_ >> 11) / double(1ULL << 53);
    }
    double gauss()
    {
        const double u1 = std::max(uniform(), 1e-12);
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    // Nearly normal (the sum of four uniform values, scaled to unit variance), for noise on
    // every pixel at a fraction of the cost.
    double roughGauss()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint64_t v = state_;
        const double sum = double((v >> 16) & 0xffff) + double((v >> 32) & 0xffff) + double((v >> 48) & 0xffff)
            + double((v >> 0) & 0xffff);
        return (sum / 65535.0 - 2.0) * 1.7320508075688772;
    }

private:
    uint64_t state_;
};

inline ChartImage makeChartImage(const ChartLayout& L)
{
    const Rgb frameColour{14, 14, 14};
    const Rgb background{72, 62, 54};
    const double fieldW = L.columns * L.pitchX;
    const double fieldH = L.rows * L.pitchY;
    const double frameX = L.frame * L.pitchX;
    const double frameY = L.frame * L.pitchY;
    const double chartW = fieldW + 2 * frameX;
    const double chartH = fieldH + 2 * frameY;
    const double a = L.angleDeg * 3.14159265358979323846 / 180.0;
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    const double boxW = std::fabs(chartW * ca) + std::fabs(chartH * sa);
    const double boxH = std::fabs(chartW * sa) + std::fabs(chartH * ca);

    ChartImage img;
    img.width = int(std::ceil(boxW + 2 * L.margin));
    img.height = int(std::ceil(boxH + 2 * L.margin));
    const double cx = img.width / 2.0;
    const double cy = img.height / 2.0;

    // Chart coordinates (u, v) have their origin at the field's top-left corner.
    auto toImage = [&](double u, double v, double* x, double* y) {
        const double du = u - fieldW / 2.0;
        const double dv = v - fieldH / 2.0;
        *x = cx + du * ca - dv * sa;
        *y = cy + du * sa + dv * ca;
    };
    const double cu[4] = {0, fieldW, 0, fieldW};
    const double cv[4] = {0, 0, fieldH, fieldH};
    for (int i = 0; i < 4; ++i)
        toImage(cu[i], cv[i], &img.cornerX[i], &img.cornerY[i]);

    const double patchW = L.patchFraction * L.pitchX;
    const double patchH = L.patchFraction * L.pitchY;
    const double gapX = (L.pitchX - patchW) / 2.0;
    const double gapY = (L.pitchY - patchH) / 2.0;
    // The colour at (x, y); margin, when given, gets how far the point lies inside a patch or
    // out in the background (0 on the frame), so that pixels well inside need no supersampling.
    auto colourAt = [&](double x, double y, double* margin) -> Rgb {
        const double dx = x - cx;
        const double dy = y - cy;
        const double u = dx * ca + dy * sa + fieldW / 2.0;
        const double v = -dx * sa + dy * ca + fieldH / 2.0;
        if (margin)
            *margin = 0.0;
        if (u < -frameX || v < -frameY || u >= fieldW + frameX || v >= fieldH + frameY) {
            if (margin)
                *margin = std::max({-frameX - u, -frameY - v, u - fieldW - frameX, v - fieldH - frameY});
            return background;
        }
        if (u < 0 || v < 0 || u >= fieldW || v >= fieldH)
            return frameColour;
        const int col = std::min(L.columns - 1, int(u / L.pitchX));
        const int row = std::min(L.rows - 1, int(v / L.pitchY));
        const double lu = u - col * L.pitchX;
        const double lv = v - row * L.pitchY;
        if (lu < gapX || lu >= gapX + patchW || lv < gapY || lv >= gapY + patchH)
            return frameColour;
        if (margin)
            *margin = std::min({lu - gapX, gapX + patchW - lu, lv - gapY, gapY + patchH - lv});
        const size_t idx = size_t(row) * size_t(L.columns) + size_t(col);
        return idx < L.colours.size() ? L.colours[idx] : Rgb{128, 128, 128};
    };

    Lcg rng(L.seed);
    img.pixels.resize(size_t(img.width) * size_t(img.height));
    const double rmax2 = cx * cx + cy * cy;
    constexpr int kSub = 3;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const double n = kSub * kSub;
            double r = 0, g = 0, b = 0;
            // The samples lie within 0.48 pixels of the centre: a pixel further inside one
            // colour than that is that colour throughout.
            double margin = 0.0;
            const Rgb inner = colourAt(x + 0.5, y + 0.5, &margin);
            if (margin > 0.75) {
                r = n * inner.r;
                g = n * inner.g;
                b = n * inner.b;
            } else {
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        const Rgb c = colourAt(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub, nullptr);
                        r += c.r;
                        g += c.g;
                        b += c.b;
                    }
            }
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double light = 1.0 - L.falloff * (dx * dx + dy * dy) / rmax2;
            auto finish = [&](double v) {
                v = v / n * light + L.noise * rng.gauss();
                return unsigned(std::clamp(std::lround(v), 0L, 255L));
            };
            const unsigned R = finish(r), G = finish(g), B = finish(b);
            img.pixels[size_t(y) * size_t(img.width) + size_t(x)] = 0xff000000u | (R << 16) | (G << 8) | B;
        }
    }
    return img;
}

// The 24 colours of the classic colour checker (sRGB).
inline std::vector<Rgb> checkerColours()
{
    return {{115, 82, 68},   {194, 150, 130}, {98, 122, 157},  {87, 108, 67},   {133, 128, 177}, {103, 189, 170},
            {214, 126, 44},  {80, 91, 166},   {193, 90, 99},   {94, 60, 108},   {157, 188, 64},  {224, 163, 46},
            {56, 61, 150},   {70, 148, 73},   {175, 54, 60},   {231, 199, 31},  {187, 86, 149},  {8, 133, 161},
            {243, 243, 242}, {200, 200, 200}, {160, 160, 160}, {122, 122, 121}, {85, 85, 85},    {52, 52, 52}};
}

// A 21-step grey strip from white downwards. With lastInFrame its last step is as dark as the
// chart's frame, so that no detection can see it; otherwise the darkest step is still clearly
// lighter than the frame and all 21 patches are visible.
inline std::vector<Rgb> greyStrip(bool lastInFrame)
{
    std::vector<Rgb> out;
    for (int i = 0; i < 21; ++i) {
        const int v = lastInFrame ? (i < 20 ? 245 - i * 9 : 16) : 245 - i * 9;
        out.push_back({v, v, v});
    }
    return out;
}

// A 21-patch colour strip: the 18 chromatic patches of the colour checker with a light, a middle
// and a dark grey in between; none is as dark as the frame.
inline std::vector<Rgb> colourStrip()
{
    const std::vector<Rgb> checker = checkerColours();
    const Rgb greys[3] = {{243, 243, 242}, {160, 160, 160}, {100, 100, 100}};
    std::vector<Rgb> out;
    size_t next = 0;
    for (int i = 0; i < 21; ++i)
        out.push_back(i % 7 == 6 ? greys[i / 7] : checker[next++]);
    return out;
}

// The 8-bit colour of hue h (degrees), saturation s and lightness l (0..1) of the HSL model.
inline Rgb hslColour(double h, double s, double l)
{
    auto hue2 = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const double hh = h / 360.0;
    return {int(255 * hue2(p, q, hh + 1.0 / 3)), int(255 * hue2(p, q, hh)), int(255 * hue2(p, q, hh - 1.0 / 3))};
}

// Colours of a large chart: varied hues and lightnesses, none of them a strong cyan-blue or blue
// (the 24 x 16 layout keeps those for its two reference patches), and about one patch in twelve
// too dark to stand out from the frame; neighbours alternate between darker and lighter. Like every real chart it has a white patch (the brightest
// colour, which the detection's white balance relies on) and a few greys.
inline std::vector<Rgb> mixedColours(int columns, int rows, unsigned seed)
{
    Lcg rng(seed);
    std::vector<Rgb> out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const bool edge = r == 0 || c == 0 || r == rows - 1 || c == columns - 1;
            if (r == rows / 2 && c < 4) {
                const int v = 245 - 50 * c;
                out.push_back({v, v, v});
                continue;
            }
            if (!edge && rng.uniform() < 1.0 / 12.0) {
                out.push_back({20, 18, 22});
                continue;
            }
            // hue away from 185..265 degrees
            double h = rng.uniform() * 280.0;
            if (h >= 185.0)
                h += 80.0;
            // Lightness alternates like a chequerboard, so that neighbours differ clearly even
            // where patches abut.
            const double l = (r + c) % 2 ? 0.3 + 0.2 * rng.uniform() : 0.62 + 0.23 * rng.uniform();
            const double s = 0.15 + 0.6 * rng.uniform();
            out.push_back(hslColour(h, s, l));
        }
    }
    return out;
}

} // namespace detection_test
