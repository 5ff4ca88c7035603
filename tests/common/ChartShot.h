// Synthetic chart shots as people take them, for the chart-detection tests and benchmark: the
// chart lies on a table among coloured objects and is seen through a pinhole camera turned in
// the image plane and tilted a little (a slight keystone), with vignetting, a lighting gradient,
// an exposure that may be well short of the full scale, defocus, noise and JPEG compression
// through Qt. Everything is drawn from one seed, so each shot is the same on every run. The
// true corners of the patch field, and the patch spacing at each of them, are known exactly.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DetectionChartImage.h"

namespace detection_test {

// A chart in its own plane, in units of one cell width; the patch field spans columns by
// rows * aspect from its top-left corner.
struct ShotChart
{
    int columns = 6;
    int rows = 4;
    double aspect = 1.0;      // cell height / cell width
    double gap = 0.15;        // board between neighbouring patches, in cell widths (0: they touch)
    Rgb board{16, 16, 16};    // the board around and between the patches
    double frame = 0.4;       // board around the field, in cell widths
    bool greyRow = false;     // 24 grey steps below the field, as on targets of the IT8 kind
    std::vector<Rgb> colours; // columns x rows, row after row
};

// How one shot is taken. shotConditions draws them from a seed.
struct ShotConditions
{
    int width = 750;
    int height = 500;
    double turnDeg = 0.0;      // in-plane turn, clockwise on the screen
    double tiltDeg = 0.0;      // tilt of the chart plane away from the camera's axis ...
    double tiltDirDeg = 0.0;   // ... about this direction in the chart plane (0: a horizontal axis)
    double fill = 0.75;        // the chart's share of the frame along its tighter dimension
    double shiftX = 0.0;       // the chart centre's offset from the frame centre, as a share of
    double shiftY = 0.0;       // the room left on that side (-1..1)
    int clutter = 5;           // coloured objects around the chart
    bool squaresOnly = false;  // the objects are squares of about one size (else mixed shapes)
    double clutterScale = 1.0; // object size in patch spacings: 1 to 4 of these
    double vignetting = 0.1;   // light lost at the frame corners
    double gradient = 0.1;     // light lost from one side of the frame to the other
    double gradientDirDeg = 0.0;
    double exposure = 0.9;     // 1: the chart's white reaches its full value
    double blur = 1.0;         // radius of the box blur in pixels
    double noise = 2.0;        // standard deviation of the noise in 8-bit units
    int jpegQuality = 70;      // 0: no JPEG
    Rgb table{72, 62, 54};
    unsigned seed = 1;
};

inline ShotConditions shotConditions(unsigned seed)
{
    Lcg rng(seed * 7919u + 17u);
    ShotConditions c;
    c.seed = seed;
    const bool large = rng.uniform() < 0.5;
    c.height = large ? 750 : 500;
    c.width = c.height * 3 / 2;
    c.turnDeg = -7.0 + 14.0 * rng.uniform();
    c.tiltDeg = 5.0 * rng.uniform();
    c.tiltDirDeg = 360.0 * rng.uniform();
    c.fill = 0.6 + 0.3 * rng.uniform();
    c.shiftX = -1.0 + 2.0 * rng.uniform();
    c.shiftY = -1.0 + 2.0 * rng.uniform();
    c.clutter = 3 + int(6 * rng.uniform());
    c.clutterScale = 1.0;
    c.vignetting = 0.05 + 0.15 * rng.uniform();
    c.gradient = 0.15 * rng.uniform();
    c.gradientDirDeg = 360.0 * rng.uniform();
    c.exposure = rng.uniform() < 0.25 ? 0.4 : 0.8 + 0.2 * rng.uniform();
    c.blur = 2.0 * rng.uniform();
    c.noise = 1.0 + 3.0 * rng.uniform();
    c.jpegQuality = 70;
    static const Rgb tables[] = {{72, 62, 54}, {140, 140, 136}, {38, 38, 42}, {196, 190, 178}, {96, 110, 84}};
    c.table = tables[size_t(rng.uniform() * 5.0) % 5];
    return c;
}

// A shot and what the detection should find in it.
struct ChartShotImage
{
    ChartImage image;          // pixels and the field's true corners (TL, TR, BL, BR) in pixels
    bool hasChart = false;
    double cornerPitch[4] = {0, 0, 0, 0};   // the shorter cell side at each corner, in pixels
};

namespace shot_detail {

inline double toLinear(int v)
{
    const double c = std::clamp(v, 0, 255) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double toEncoded(double l)
{
    l = std::clamp(l, 0.0, 1.0);
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

struct Linear
{
    double r = 0, g = 0, b = 0;
};

inline Linear linear(Rgb c) { return {toLinear(c.r), toLinear(c.g), toLinear(c.b)}; }

// A plane projective map, row-major.
struct Homography
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    void map(double u, double v, double* x, double* y) const
    {
        const double w = m[6] * u + m[7] * v + m[8];
        *x = (m[0] * u + m[1] * v + m[2]) / w;
        *y = (m[3] * u + m[4] * v + m[5]) / w;
    }
    Homography inverse() const
    {
        const double* a = m;
        Homography r;
        const double c0 = a[4] * a[8] - a[5] * a[7];
        const double c1 = a[5] * a[6] - a[3] * a[8];
        const double c2 = a[3] * a[7] - a[4] * a[6];
        const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
        r.m[0] = c0 / det;
        r.m[1] = (a[2] * a[7] - a[1] * a[8]) / det;
        r.m[2] = (a[1] * a[5] - a[2] * a[4]) / det;
        r.m[3] = c1 / det;
        r.m[4] = (a[0] * a[8] - a[2] * a[6]) / det;
        r.m[5] = (a[2] * a[3] - a[0] * a[5]) / det;
        r.m[6] = c2 / det;
        r.m[7] = (a[1] * a[6] - a[0] * a[7]) / det;
        r.m[8] = (a[0] * a[4] - a[1] * a[3]) / det;
        return r;
    }
};

// An object on the table, drawn in the image plane.
struct Thing
{
    double cx = 0, cy = 0;    // centre, pixels
    double a = 0, b = 0;      // half width and half height (a: radius of a disc)
    double ca = 1, sa = 0;    // cosine and sine of its turn
    bool disc = false;
    Linear colour;

    // Signed distance bound: negative inside; its magnitude never exceeds the true distance
    // to the outline.
    double distance(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        if (disc)
            return std::sqrt(dx * dx + dy * dy) - a;
        const double lx = std::fabs(dx * ca + dy * sa), ly = std::fabs(-dx * sa + dy * ca);
        if (lx <= a && ly <= b)
            return -std::min(a - lx, b - ly);
        return std::max(lx - a, ly - b);
    }
    double reach() const { return disc ? a : std::sqrt(a * a + b * b); }
};

// Distance bound of (u, v) to the rectangle [u0, u1] x [v0, v1]: negative inside.
inline double boxDistance(double u, double v, double u0, double v0, double u1, double v1)
{
    if (u >= u0 && u <= u1 && v >= v0 && v <= v1)
        return -std::min({u - u0, u1 - u, v - v0, v1 - v});
    return std::max({u0 - u, u - u1, v0 - v, v - v1});
}

class Scene
{
public:
    Scene(const ShotChart* chart, const ShotConditions& c) : chart_(chart), c_(c)
    {
        table_ = linear(c.table);
        if (chart_) {
            board_ = linear(chart_->board);
            for (const Rgb& p : chart_->colours)
                patches_.push_back(linear(p));
            for (int k = 0; k < 24; ++k) {
                const int g = int(std::lround(243.0 - k * (243.0 - 18.0) / 23.0));
                greys_[k] = linear({g, g, g});
            }
            placeChart();
        }
        placeClutter();
    }

    // The colour at (x, y) and how far (pixels, a lower bound) the point lies from any outline.
    Linear at(double x, double y, double* margin) const
    {
        Linear colour = table_;
        double m = 1e9;
        if (chart_) {
            double u, v;
            toChart_.map(x, y, &u, &v);
            double cm = 0.0;
            chartColour(u, v, &colour, &cm);
            m = std::min(m, cm * minScale_);
        }
        for (const Thing& t : things_) {
            // Far from the thing (beyond its reach and the margin that matters), only its
            // distance bound counts, and that exceeds any margin of interest.
            if (std::fabs(x - t.cx) > t.reach() + 2.0 || std::fabs(y - t.cy) > t.reach() + 2.0) {
                m = std::min(m, 2.0);
                continue;
            }
            const double d = t.distance(x, y);
            m = std::min(m, std::fabs(d));
            if (d < 0.0)
                colour = t.colour;
        }
        *margin = m;
        return colour;
    }

    void fieldCorners(double* x, double* y, double* pitch) const
    {
        const double fu[4] = {0, double(chart_->columns), 0, double(chart_->columns)};
        const double fv[4] = {0, 0, fieldH(), fieldH()};
        for (int k = 0; k < 4; ++k) {
            toImage_.map(fu[k], fv[k], &x[k], &y[k]);
            // One cell inwards along each side.
            const double su = k % 2 ? -1.0 : 1.0;
            const double sv = k / 2 ? -chart_->aspect : chart_->aspect;
            double ax, ay, bx, by;
            toImage_.map(fu[k] + su, fv[k], &ax, &ay);
            toImage_.map(fu[k], fv[k] + sv, &bx, &by);
            pitch[k] = std::min(std::hypot(ax - x[k], ay - y[k]), std::hypot(bx - x[k], by - y[k]));
        }
    }

private:
    double fieldH() const { return chart_->rows * chart_->aspect; }
    double greyTop() const { return fieldH() + 0.3 * chart_->aspect; }
    double boardW() const { return chart_->columns + 2.0 * chart_->frame; }
    double boardH() const
    {
        return fieldH() + 2.0 * chart_->frame + (chart_->greyRow ? 1.3 * chart_->aspect : 0.0);
    }

    // The chart's colour at (u, v) of its plane; margin gets the distance (chart units, lower
    // bound) to the nearest outline. False off the board.
    bool chartColour(double u, double v, Linear* colour, double* margin) const
    {
        const ShotChart& ch = *chart_;
        const double fr = ch.frame;
        const double board = boxDistance(u, v, -fr, -fr, ch.columns + fr, boardH() - fr);
        if (board > 0.0) {
            *margin = board;
            return false;
        }
        *colour = board_;
        double m = -board;
        const double field = boxDistance(u, v, 0, 0, ch.columns, fieldH());
        if (field > 0.0) {
            m = std::min(m, field);
            if (ch.greyRow) {
                const double grey = boxDistance(u, v, 0, greyTop(), ch.columns, greyTop() + ch.aspect);
                if (grey <= 0.0) {
                    // 24 steps from white to black across the field's width.
                    const double w = ch.columns / 24.0;
                    const int k = std::clamp(int(u / w), 0, 23);
                    *colour = greys_[k];
                    const double lu = u - k * w;
                    m = std::min({m, lu, w - lu, -grey});
                } else {
                    m = std::min(m, grey);
                }
            }
            *margin = m;
            return true;
        }
        const int i = std::clamp(int(std::floor(u)), 0, ch.columns - 1);
        const int j = std::clamp(int(std::floor(v / ch.aspect)), 0, ch.rows - 1);
        const double lu = u - i;
        const double lv = v - j * ch.aspect;
        const double h = ch.gap / 2.0;
        const double inside = std::min({lu - h, 1.0 - h - lu, lv - h, ch.aspect - h - lv});
        if (inside < 0.0) {
            *margin = 0.0;   // a gap: always drawn in detail
            return true;
        }
        const size_t idx = size_t(j) * size_t(ch.columns) + size_t(i);
        *colour = idx < patches_.size() ? patches_[idx] : board_;
        *margin = std::min(m, inside);
        return true;
    }

    void placeChart()
    {
        const double W = c_.width, H = c_.height;
        const double f = 1.2 * W;   // about 45 degrees across the frame
        const double t = c_.turnDeg * M_PI / 180.0;
        const double tilt = c_.tiltDeg * M_PI / 180.0;
        const double dir = c_.tiltDirDeg * M_PI / 180.0;
        // Rotation: tilt about the axis (cos dir, sin dir, 0) of the chart plane, then the turn
        // about the camera's axis.
        const double ax = std::cos(dir), ay = std::sin(dir);
        const double ct = std::cos(tilt), st = std::sin(tilt);
        double Rt[9] = {ct + ax * ax * (1 - ct), ax * ay * (1 - ct), ay * st,
                        ax * ay * (1 - ct),      ct + ay * ay * (1 - ct), -ax * st,
                        -ay * st,                ax * st,                 ct};
        const double cz = std::cos(t), sz = std::sin(t);
        const double Rz[9] = {cz, -sz, 0, sz, cz, 0, 0, 0, 1};
        double R[9];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                R[3 * r + k] = Rz[3 * r] * Rt[k] + Rz[3 * r + 1] * Rt[3 + k] + Rz[3 * r + 2] * Rt[6 + k];

        const double bw = boardW(), bh = boardH();
        const double uc = -chart_->frame + bw / 2.0, vc = -chart_->frame + bh / 2.0;
        const double extW = std::fabs(bw * cz) + std::fabs(bh * sz);
        const double extH = std::fabs(bw * sz) + std::fabs(bh * cz);
        double fill = c_.fill;
        double shift = 1.0;
        for (int attempt = 0; attempt < 40; ++attempt) {
            const double scale = fill * std::min(W / extW, H / extH);   // pixels per chart unit
            const double D = f / scale;
            const double roomX = 0.5 * (W - scale * extW), roomY = 0.5 * (H - scale * extH);
            const double tx = shift * c_.shiftX * roomX * D / f, ty = shift * c_.shiftY * roomY * D / f;
            // H = K [r1 r2 t'] with t' = (tx, ty, D) - uc r1 - vc r2.
            const double tp[3] = {tx - uc * R[0] - vc * R[1], ty - uc * R[3] - vc * R[4], D - uc * R[6] - vc * R[7]};
            const double K[9] = {f, 0, W / 2.0, 0, f, H / 2.0, 0, 0, 1};
            const double M[9] = {R[0], R[1], tp[0], R[3], R[4], tp[1], R[6], R[7], tp[2]};
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    toImage_.m[3 * r + k] = K[3 * r] * M[k] + K[3 * r + 1] * M[3 + k] + K[3 * r + 2] * M[6 + k];
            // The whole board must lie in the frame, with a few pixels to spare.
            const double fr = chart_->frame;
            const double bu[4] = {-fr, -fr + bw, -fr, -fr + bw};
            const double bv[4] = {-fr, -fr, -fr + bh, -fr + bh};
            bool inside = true;
            minScale_ = 1e9;
            for (int k = 0; k < 4; ++k) {
                double x, y, x1, y1, x2, y2;
                toImage_.map(bu[k], bv[k], &x, &y);
                inside = inside && x > 3 && y > 3 && x < W - 3 && y < H - 3;
                boardX_[k] = x;
                boardY_[k] = y;
                toImage_.map(bu[k] + 0.01, bv[k], &x1, &y1);
                toImage_.map(bu[k], bv[k] + 0.01, &x2, &y2);
                minScale_ = std::min({minScale_, std::hypot(x1 - x, y1 - y) / 0.01, std::hypot(x2 - x, y2 - y) / 0.01});
            }
            if (inside)
                break;
            if (shift > 0.2)
                shift *= 0.7;
            else
                fill *= 0.97;
        }
        // Distances in the chart plane become pixels no shorter than this (a bound for the
        // margin of the supersampling).
        minScale_ *= 0.9;
        toChart_ = toImage_.inverse();
        pitch_ = minScale_;
    }

    // Objects around the chart (or anywhere without a chart), none touching the board.
    void placeClutter()
    {
        Lcg rng(c_.seed * 104729u + 3u);
        const double W = c_.width, H = c_.height;
        const double patch = chart_ ? pitch_ / 0.9 : 0.04 * std::min(W, H) * (0.8 + 0.5 * rng.uniform());
        for (int n = 0, tries = 0; n < c_.clutter && tries < 400; ++tries) {
            Thing t;
            if (c_.squaresOnly) {
                t.a = t.b = 0.5 * patch * (0.85 + 0.3 * rng.uniform());
            } else {
                t.a = 0.5 * patch * (1.0 + 3.0 * rng.uniform()) * c_.clutterScale;
                t.b = rng.uniform() < 0.5 ? t.a : t.a * (0.3 + 1.2 * rng.uniform());
                t.disc = rng.uniform() < 0.25;
            }
            const double angle = (rng.uniform() - 0.5) * M_PI / 2;
            t.ca = std::cos(angle);
            t.sa = std::sin(angle);
            t.cx = W * rng.uniform();
            t.cy = H * rng.uniform();
            const double hue = 360.0 * rng.uniform();
            const double sat = rng.uniform() < 0.2 ? 0.0 : 0.3 + 0.6 * rng.uniform();
            const double light = 0.2 + 0.65 * rng.uniform();
            t.colour = linear(hslColour(hue, sat, light));
            bool clear = true;
            // Clear of the board by a cell.
            if (chart_)
                clear = !nearBoard(t.cx, t.cy, t.reach() + pitch_);
            for (const Thing& o : things_)
                clear = clear && std::hypot(o.cx - t.cx, o.cy - t.cy) > o.reach() + t.reach() + 2.0;
            if (!clear)
                continue;
            things_.push_back(t);
            ++n;
        }
    }

    // True when (x, y) lies within r pixels of the board's quadrilateral (or inside it).
    bool nearBoard(double x, double y, double r) const
    {
        // Corners in the order TL, TR, BR, BL make a convex outline.
        const int order[4] = {0, 1, 3, 2};
        bool inside = true;
        double sign = 0.0;
        for (int k = 0; k < 4; ++k) {
            const double x0 = boardX_[order[k]], y0 = boardY_[order[k]];
            const double x1 = boardX_[order[(k + 1) % 4]], y1 = boardY_[order[(k + 1) % 4]];
            const double ex = x1 - x0, ey = y1 - y0;
            const double cross = ex * (y - y0) - ey * (x - x0);
            if (sign == 0.0)
                sign = cross >= 0 ? 1.0 : -1.0;
            if (cross * sign < 0)
                inside = false;
            const double len2 = ex * ex + ey * ey;
            const double s = std::clamp(((x - x0) * ex + (y - y0) * ey) / len2, 0.0, 1.0);
            if (std::hypot(x - (x0 + s * ex), y - (y0 + s * ey)) < r)
                return true;
        }
        return inside;
    }

    const ShotChart* chart_;
    ShotConditions c_;
    Linear table_;
    Linear board_;
    std::vector<Linear> patches_;
    Linear greys_[24];
    Homography toImage_;
    Homography toChart_;
    double minScale_ = 1.0;
    double pitch_ = 20.0;
    double boardX_[4] = {0, 0, 0, 0};
    double boardY_[4] = {0, 0, 0, 0};
    std::vector<Thing> things_;
};

// Box blur of one channel plane, along rows then columns, with a radius of r pixels: the
// pixels within the whole part of r count fully, the next ones by its fraction. Running sums
// keep it at a few operations a pixel whatever the radius.
inline void boxBlurLine(const float* in, float* out, int n, size_t stride, double r, std::vector<float>& padded)
{
    const int k = int(std::floor(r));
    const float frac = float(r - k);
    const float norm = 1.0f / (2.0f * k + 1.0f + 2.0f * frac);
    // The line with its end values repeated k + 1 times on either side.
    const int pad = k + 1;
    padded.resize(size_t(n + 2 * pad));
    float* p = padded.data() + pad;
    for (int i = 0; i < n; ++i)
        p[i] = in[size_t(i) * stride];
    for (int d = 1; d <= pad; ++d) {
        p[-d] = p[0];
        p[n - 1 + d] = p[n - 1];
    }
    float sum = 0.0f;
    for (int d = -k; d <= k; ++d)
        sum += p[d];
    for (int i = 0; i < n; ++i) {
        out[size_t(i) * stride] = (sum + frac * (p[i - k - 1] + p[i + k + 1])) * norm;
        if (i + 1 < n)
            sum += p[i + k + 1] - p[i - k];
    }
}

inline void boxBlur(std::vector<float>& plane, int w, int h, double r)
{
    if (r <= 0.0)
        return;
    std::vector<float> tmp(plane.size()), padded;
    for (int y = 0; y < h; ++y)
        boxBlurLine(&plane[size_t(y) * w], &tmp[size_t(y) * w], w, 1, r, padded);
    for (int x = 0; x < w; ++x)
        boxBlurLine(&tmp[size_t(x)], &plane[size_t(x)], h, size_t(w), r, padded);
}

} // namespace shot_detail

// The shot of chart (none: the table and its objects alone) taken as c says.
inline ChartShotImage makeChartShot(const ShotChart* chart, const ShotConditions& c)
{
    using namespace shot_detail;
    const Scene scene(chart, c);
    const int W = c.width, H = c.height;
    std::vector<float> planes[3] = {std::vector<float>(size_t(W) * H), std::vector<float>(size_t(W) * H),
                                    std::vector<float>(size_t(W) * H)};
    const double rmax2 = 0.25 * (double(W) * W + double(H) * H);
    const double gdx = std::cos(c.gradientDirDeg * M_PI / 180.0), gdy = std::sin(c.gradientDirDeg * M_PI / 180.0);
    const double half = 0.5 * std::sqrt(double(W) * W + double(H) * H);
    constexpr int kSub = 3;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double margin = 0.0;
            Linear col = scene.at(x + 0.5, y + 0.5, &margin);
            if (margin < 0.75) {
                Linear sum;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        double m2;
                        const Linear s = scene.at(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub, &m2);
                        sum.r += s.r;
                        sum.g += s.g;
                        sum.b += s.b;
                    }
                col = {sum.r / (kSub * kSub), sum.g / (kSub * kSub), sum.b / (kSub * kSub)};
            }
            const double dx = x + 0.5 - W / 2.0, dy = y + 0.5 - H / 2.0;
            const double vig = 1.0 - c.vignetting * (dx * dx + dy * dy) / rmax2;
            const double grad = 1.0 - c.gradient * 0.5 * (1.0 + (dx * gdx + dy * gdy) / half);
            const double light = c.exposure * vig * grad;
            const size_t i = size_t(y) * W + x;
            planes[0][i] = float(col.r * light);
            planes[1][i] = float(col.g * light);
            planes[2][i] = float(col.b * light);
        }
    for (auto& p : planes)
        boxBlur(p, W, H, c.blur);

    // The camera's tone curve, tabulated: 8-bit values of linear light in steps of 1/4096.
    std::vector<double> encode(4097);
    for (size_t k = 0; k < encode.size(); ++k)
        encode[k] = 255.0 * toEncoded(double(k) / 4096.0);
    auto encoded = [&encode](float l) {
        const double p = std::clamp(double(l), 0.0, 1.0) * 4096.0;
        const size_t k = std::min(size_t(p), size_t(4095));
        return encode[k] + (p - double(k)) * (encode[k + 1] - encode[k]);
    };
    Lcg rng(c.seed * 2246822519u + 11u);
    QImage img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + x;
            int v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = int(std::clamp(std::lround(encoded(planes[k][i]) + c.noise * rng.roughGauss()), 0L, 255L));
            line[x] = qRgb(v[0], v[1], v[2]);
        }
    }
    if (c.jpegQuality > 0) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (img.save(&buffer, "JPG", c.jpegQuality)) {
            QImage back;
            if (back.loadFromData(bytes, "JPG"))
                img = back.convertToFormat(QImage::Format_RGB32);
        }
    }

    ChartShotImage out;
    out.image.width = W;
    out.image.height = H;
    out.image.pixels.resize(size_t(W) * H);
    for (int y = 0; y < H; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < W; ++x)
            out.image.pixels[size_t(y) * W + x] = 0xff000000u | (line[x] & 0xffffffu);
    }
    out.hasChart = chart != nullptr;
    if (chart)
        scene.fieldCorners(out.image.cornerX, out.image.cornerY, out.cornerPitch);
    return out;
}

// The colours of a chart of the IT8 kind, 22 x 12: rows of one hue each, the first twelve
// columns in three lightness steps of four chroma steps, then seven near-neutral steps tinted by
// the row's hue, then three colours of the maker's choice. Neighbours in a row often differ only
// a little, and nothing but their edge separates them.
inline std::vector<Rgb> it8Colours(unsigned seed)
{
    Lcg rng(seed);
    std::vector<Rgb> out;
    for (int r = 0; r < 12; ++r) {
        const double hue = 30.0 * r;
        for (int c = 0; c < 22; ++c) {
            if (c < 12) {
                const double light[3] = {0.78, 0.55, 0.32};
                const double sat[4] = {0.18, 0.36, 0.56, 0.8};
                out.push_back(hslColour(hue, sat[c % 4], light[c / 4]));
            } else if (c < 19) {
                out.push_back(hslColour(hue, 0.3, 0.88 - 0.1 * (c - 12)));
            } else {
                out.push_back(hslColour(360.0 * rng.uniform(), 0.2 + 0.6 * rng.uniform(), 0.3 + 0.5 * rng.uniform()));
            }
        }
    }
    return out;
}

// The colours of a chart of the 14 x 10 kind: a ring of white, grey and black patches around
// varied colours.
inline std::vector<Rgb> ringedColours(int columns, int rows, unsigned seed)
{
    std::vector<Rgb> out = mixedColours(columns, rows, seed);
    const Rgb ring[3] = {{243, 243, 242}, {122, 122, 121}, {24, 24, 24}};
    int k = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (r == 0 || c == 0 || r == rows - 1 || c == columns - 1)
                out[size_t(r * columns + c)] = ring[(k++) % 3];
    return out;
}

// The charts of the shot table: the layouts the detection supports as they are printed.
struct NamedShotChart
{
    const char* name;
    ShotChart chart;
};

inline std::vector<NamedShotChart> shotCharts()
{
    auto chart = [](int columns, int rows, double aspect, double gap, Rgb board, double frame, bool greyRow,
                    std::vector<Rgb> colours) {
        ShotChart c;
        c.columns = columns;
        c.rows = rows;
        c.aspect = aspect;
        c.gap = gap;
        c.board = board;
        c.frame = frame;
        c.greyRow = greyRow;
        c.colours = std::move(colours);
        return c;
    };
    std::vector<Rgb> reference = mixedColours(24, 16, 11);
    // The two reference patches of the 24 x 16 layout: cyan-blue and blue, on row 12.
    reference[size_t(12 * 24 + 13)] = {0, 128, 255};
    reference[size_t(12 * 24 + 19)] = {0, 0, 255};
    const Rgb black{16, 16, 16};
    return {
        {"6x4 on a black board", chart(6, 4, 1.0, 0.15, black, 0.35, false, checkerColours())},
        {"14x10 with narrow black gaps", chart(14, 10, 1.0, 0.06, black, 0.3, false, ringedColours(14, 10, 5))},
        {"22x12 on a light board with hairline gaps",
         chart(22, 12, 1.0, 0.05, {205, 205, 200}, 0.4, false, it8Colours(3))},
        // The IT8 kind: patches touching on a light frame, a grey scale below the field.
        {"22x12 touching", chart(22, 12, 1.0, 0.0, {228, 228, 224}, 0.5, true, it8Colours(4))},
        {"24x16 touching", chart(24, 16, 1.0, 0.0, {225, 225, 220}, 0.4, false, reference)},
        {"21x1 grey strip", chart(21, 1, 1.8, 0.2, black, 0.3, false, greyStrip(false))},
        {"21x1 colour strip", chart(21, 1, 1.8, 0.2, black, 0.3, false, colourStrip())},
    };
}

// The pixels turned by quarter turns clockwise, as the chart view hands a turned shot to the
// detection.
inline ChartImage turnedImage(const ChartImage& in, int quarterTurns)
{
    ChartImage out;
    const int q = ((quarterTurns % 4) + 4) % 4;
    out.width = q % 2 ? in.height : in.width;
    out.height = q % 2 ? in.width : in.height;
    out.pixels.resize(in.pixels.size());
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            int nx = x, ny = y;
            switch (q) {
            case 1:
                nx = in.height - 1 - y;
                ny = x;
                break;
            case 2:
                nx = in.width - 1 - x;
                ny = in.height - 1 - y;
                break;
            case 3:
                nx = y;
                ny = in.width - 1 - x;
                break;
            default:
                break;
            }
            out.pixels[size_t(ny) * out.width + nx] = in.pixels[size_t(y) * in.width + x];
        }
    return out;
}

} // namespace detection_test
