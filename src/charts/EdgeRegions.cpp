#include "EdgeRegions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The colour change at a pixel is measured between the means of the 3 x 3 pixels centred this
// far to either side: a defocused edge spreads over a few pixels, and the wider step sees nearly
// all of it, while the means keep the noise low.
constexpr int kReach = 2;
constexpr int kMargin = kReach + 1;   // pixels at the border that cannot be measured

// Noise, JPEG ringing and shading differ across a shot (a dark table is smooth, a patch of a
// noisy shot is not), so the level of an edge is set per tile of kTile x kTile pixels: this many
// times the typical change around the tile (the fifth of the changes within 2 kTile x 2 kTile
// around it, which lies in the flat inside of patches, board or table), and never below
// kMinStep: a step of 3 in one channel, under anything a printed patch boundary shows.
constexpr int kTile = 16;
constexpr double kNoiseFactor = 3.0;
constexpr int kMinStep = 3 * 9;

// A region is compact when its pixels fill at least this share of the rectangle of the same
// second moments (a rectangle fills it exactly, a disc by 1.05); shapes of several patches joined
// at a corner, rings and frames fill far less.
constexpr double kMinFill = 0.8;

// Smallest region: a patch seen at under 5 pixels a side cannot be placed to a quarter pitch.
constexpr int kMinArea = 20;

struct Run
{
    int y = 0;
    int startX = 0;
    int endX = 0;   // last pixel of the run
    int label = 0;
};

int findRoot(std::vector<int>& parent, int a)
{
    while (parent[size_t(a)] != a) {
        parent[size_t(a)] = parent[size_t(parent[size_t(a)])];
        a = parent[size_t(a)];
    }
    return a;
}

// Sum of x over the pixel centres x + 0.5 for x = s..e, and of their squares.
double centreSum(int s, int e) { return 0.5 * (double(e) - s + 1.0) * (double(s) + e + 1.0); }
double centreSquareSum(int s, int e)
{
    auto upTo = [](double n) { return n * (n + 1.0) * (2.0 * n + 1.0) / 6.0; };   // sum of k^2, k = 1..n
    // (x + 0.5)^2 = x^2 + x + 0.25
    const double squares = upTo(e) - (s > 0 ? upTo(s - 1) : 0.0);
    const double n = double(e) - s + 1.0;
    const double plain = 0.5 * n * (double(s) + e);
    return squares + plain + 0.25 * n;
}

struct Moments
{
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;

    void add(const Run& r)
    {
        const double len = double(r.endX) - r.startX + 1.0;
        const double cy = r.y + 0.5;
        const double sumX = centreSum(r.startX, r.endX);
        n += len;
        sx += sumX;
        sy += len * cy;
        sxx += centreSquareSum(r.startX, r.endX);
        syy += len * cy * cy;
        sxy += sumX * cy;
        minX = std::min(minX, r.startX);
        maxX = std::max(maxX, r.endX);
        minY = std::min(minY, r.y);
        maxY = std::max(maxY, r.y);
    }
};

// The largest colour change of the three channels at each pixel, along its row and down its
// column, in sums of nine pixel values; pixels too near the image border to measure get the
// largest value, so that no region reaches there.
struct ColourChange
{
    // Left uninitialised when made: every value is written once below (a working image has
    // half a million pixels, and clearing them first costs as much as computing them).
    std::unique_ptr<uint16_t[]> alongRow;
    std::unique_ptr<uint16_t[]> downColumn;
    uint16_t at(size_t i) const { return std::max(alongRow[i], downColumn[i]); }
};

ColourChange colourChange(const unsigned int* pixels, int W, int H)
{
    const size_t N = size_t(W) * size_t(H);
    ColourChange change;
    change.alongRow.reset(new uint16_t[N]);
    change.downColumn.reset(new uint16_t[N]);
    // The border that cannot be measured: the top and bottom rows here, the ends of the other
    // rows as they are measured.
    for (int y = 0; y < H; ++y)
        if (y < kMargin || y >= H - kMargin) {
            std::fill_n(&change.alongRow[size_t(y) * W], W, uint16_t(0xffff));
            std::fill_n(&change.downColumn[size_t(y) * W], W, uint16_t(0xffff));
        }
    // Rolling rows, three channels side by side: sums of three pixels along a row (the last
    // three image rows), and sums of 3 x 3 pixels (the last 2 kReach + 1 rows).
    constexpr int kBoxRows = 2 * kReach + 1;
    std::vector<uint16_t> rows3(size_t(3) * 3 * W, 0), box(size_t(kBoxRows) * 3 * W, 0);
    auto rowsOf = [&](int y) { return &rows3[size_t(y % 3) * 3 * W]; };
    auto boxOf = [&](int y) { return &box[size_t(y % kBoxRows) * 3 * W]; };
    for (int y = 0; y < H; ++y) {
        // Sums along row y.
        const unsigned int* row = pixels + size_t(y) * W;
        uint16_t* r3 = rowsOf(y);
        for (int x = 1; x + 1 < W; ++x)
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                r3[3 * x + c] = uint16_t(((row[x - 1] >> shift) & 0xffu) + ((row[x] >> shift) & 0xffu)
                                         + ((row[x + 1] >> shift) & 0xffu));
            }
        if (y < 2)
            continue;
        // The 3 x 3 sums centred on row y - 1.
        const int yb = y - 1;
        const uint16_t* up = rowsOf(y - 2);
        const uint16_t* mid = rowsOf(y - 1);
        const uint16_t* down = rowsOf(y);
        uint16_t* b = boxOf(yb);
        for (int k = 0; k < 3 * W; ++k)
            b[k] = uint16_t(up[k] + mid[k] + down[k]);
        // Row yb - kReach now has the boxes kReach above and below it.
        const int yc = yb - kReach;
        if (yc < kMargin || yc >= H - kMargin)
            continue;
        const uint16_t* centre = boxOf(yc);
        const uint16_t* above = boxOf(yc - kReach);
        const uint16_t* below = b;
        uint16_t* ox = &change.alongRow[size_t(yc) * W];
        uint16_t* oy = &change.downColumn[size_t(yc) * W];
        for (int x = 0; x < kMargin; ++x) {
            ox[x] = ox[W - 1 - x] = 0xffff;
            oy[x] = oy[W - 1 - x] = 0xffff;
        }
        for (int x = kMargin; x < W - kMargin; ++x) {
            int dx = 0, dy = 0;
            for (int c = 0; c < 3; ++c) {
                dx = std::max(dx, std::abs(int(centre[3 * (x + kReach) + c]) - int(centre[3 * (x - kReach) + c])));
                dy = std::max(dy, std::abs(int(below[3 * x + c]) - int(above[3 * x + c])));
            }
            ox[x] = uint16_t(dx);
            oy[x] = uint16_t(dy);
        }
    }
    return change;
}

// The edge level of each tile (see kTile), tiles row after row.
std::vector<int> edgeLevels(const ColourChange& change, int W, int H, int tilesX, int tilesY)
{
    std::vector<int> levels(size_t(tilesX) * size_t(tilesY), kMinStep);
    std::vector<uint16_t> values;
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            const int x0 = std::max(0, tx * kTile - kTile / 2), x1 = std::min(W, tx * kTile + kTile + kTile / 2);
            const int y0 = std::max(0, ty * kTile - kTile / 2), y1 = std::min(H, ty * kTile + kTile + kTile / 2);
            values.clear();
            // Every other pixel each way: the percentile of a patch's noise needs no more.
            for (int y = y0; y < y1; y += 2)
                for (int x = x0; x < x1; x += 2) {
                    const uint16_t c = change.at(size_t(y) * W + x);
                    if (c != 0xffff)
                        values.push_back(c);
                }
            if (values.empty())
                continue;
            const auto fifth = values.begin() + long(values.size() / 5);
            std::nth_element(values.begin(), fifth, values.end());
            levels[size_t(ty) * tilesX + tx] = std::max(kMinStep, int(std::lround(kNoiseFactor * *fifth)));
        }
    return levels;
}

} // namespace

std::vector<LineRegion> findEdgeRegions(const unsigned int* pixels, int width, int height, float maxElongation)
{
    std::vector<LineRegion> out;
    if (!pixels || width < 2 * kMargin + 3 || height < 2 * kMargin + 3)
        return out;
    const int W = width, H = height;
    const ColourChange change = colourChange(pixels, W, H);
    const int tilesX = (W + kTile - 1) / kTile, tilesY = (H + kTile - 1) / kTile;
    const std::vector<int> levels = edgeLevels(change, W, H, tilesX, tilesY);

    // Runs of pixels without an edge, joined into areas across rows (four-neighbourhood).
    std::vector<Run> runs;
    std::vector<size_t> rowStart(size_t(H) + 1, 0);
    std::vector<int> parent;
    for (int y = 0; y < H; ++y) {
        rowStart[size_t(y)] = runs.size();
        const uint16_t* cx = &change.alongRow[size_t(y) * W];
        const size_t at = size_t(y) * W;
        const int* level = &levels[size_t(y / kTile) * tilesX];
        // An edge: a change above the level that is at least half the largest change within
        // kReach along the same direction. A strong edge thus takes as few pixels as a faint
        // one, so that patches of high and of low contrast shrink alike.
        auto edgeAlong = [&](int x) {
            const int c = cx[x];
            if (c < level[x / kTile])
                return false;
            for (int d = -kReach; d <= kReach; ++d) {
                const int k = x + d;
                if (k >= 0 && k < W && cx[k] != 0xffff && 2 * c < cx[k])
                    return false;
            }
            return true;
        };
        auto edgeDown = [&](int x) {
            const int c = change.downColumn[at + size_t(x)];
            if (c < level[x / kTile])
                return false;
            for (int d = -kReach; d <= kReach; ++d) {
                const int k = y + d;
                if (k < 0 || k >= H)
                    continue;
                const int o = change.downColumn[size_t(k) * W + size_t(x)];
                if (o != 0xffff && 2 * c < o)
                    return false;
            }
            return true;
        };
        auto flat = [&](int x) { return cx[x] != 0xffff && !edgeAlong(x) && !edgeDown(x); };
        for (int x = 0; x < W;) {
            if (!flat(x)) {
                ++x;
                continue;
            }
            Run r;
            r.y = y;
            r.startX = x;
            while (x < W && flat(x))
                ++x;
            r.endX = x - 1;
            r.label = int(parent.size());
            parent.push_back(r.label);
            runs.push_back(r);
        }
    }
    rowStart[size_t(H)] = runs.size();
    for (int y = 1; y < H; ++y) {
        size_t a = rowStart[size_t(y - 1)];
        const size_t aEnd = rowStart[size_t(y)];
        for (size_t b = rowStart[size_t(y)]; b < rowStart[size_t(y + 1)]; ++b) {
            while (a < aEnd && runs[a].endX < runs[b].startX)
                ++a;
            for (size_t k = a; k < aEnd && runs[k].startX <= runs[b].endX; ++k) {
                const int ra = findRoot(parent, runs[k].label);
                const int rb = findRoot(parent, runs[b].label);
                if (ra != rb)
                    parent[size_t(std::max(ra, rb))] = std::min(ra, rb);
            }
        }
    }

    std::vector<int> slot(parent.size(), -1);   // per root: index into the moments
    std::vector<Moments> moments;
    for (Run& r : runs) {
        r.label = findRoot(parent, r.label);
        int& k = slot[size_t(r.label)];
        if (k < 0) {
            k = int(moments.size());
            moments.emplace_back();
        }
        moments[size_t(k)].add(r);
    }

    // The tests of a patch: compact, not too long, not tiny, no larger than a patch can be (a
    // twelfth of the image), clear of the border.
    const double maxArea = double(W) * double(H) / 12.0;
    std::vector<int> regionOf(moments.size(), -1);
    for (size_t k = 0; k < moments.size(); ++k) {
        const Moments& m = moments[k];
        if (m.n < kMinArea || m.n > maxArea)
            continue;
        if (m.minX <= kMargin || m.minY <= kMargin || m.maxX >= W - 1 - kMargin || m.maxY >= H - 1 - kMargin)
            continue;
        const double mx = m.sx / m.n, my = m.sy / m.n;
        const double cxx = m.sxx / m.n - mx * mx;
        const double cyy = m.syy / m.n - my * my;
        const double cxy = m.sxy / m.n - mx * my;
        const double mean = 0.5 * (cxx + cyy);
        const double spread = std::sqrt(std::max(0.0, 0.25 * (cxx - cyy) * (cxx - cyy) + cxy * cxy));
        const double l1 = mean + spread, l2 = mean - spread;
        if (!(l2 > 0.0))
            continue;
        if (std::sqrt(l1 / l2) > double(maxElongation))
            continue;
        if (m.n < kMinFill * 12.0 * std::sqrt(l1 * l2))
            continue;
        regionOf[k] = int(out.size());
        LineRegion region;
        region.isSquare = true;
        region.centreX = float(mx);
        region.centreY = float(my);
        out.push_back(std::move(region));
    }
    for (const Run& r : runs) {
        const int k = regionOf[size_t(slot[size_t(r.label)])];
        if (k < 0)
            continue;
        LineRegion& region = out[size_t(k)];
        LineColor c;
        c.startX = r.startX;
        c.endX = r.endX;
        region.rows.push_back(r.y);
        region.segments.push_back(c);
        region.extent += r.endX - r.startX;
    }
    return out;
}

std::vector<unsigned int> exposedCopy(const unsigned int* pixels, int width, int height)
{
    std::vector<unsigned int> out;
    if (!pixels || width <= 0 || height <= 0)
        return out;
    const size_t n = size_t(width) * size_t(height);
    out.reserve(n);
    size_t histogram[256] = {};
    for (size_t i = 0; i < n; ++i) {
        const unsigned int p = pixels[i];
        ++histogram[std::max({(p >> 16) & 0xffu, (p >> 8) & 0xffu, p & 0xffu})];
    }
    // The level below which 99.5 % of the pixels' largest channels lie.
    size_t above = 0;
    int level = 255;
    for (; level > 0; --level) {
        above += histogram[level];
        if (above * 200 >= n)
            break;
    }
    constexpr double kTarget = 250.0;
    const double gain = std::clamp(kTarget / std::max(level, 1), 1.0, 4.0);
    unsigned int table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = unsigned(std::min(255L, std::lround(v * gain)));
    for (size_t i = 0; i < n; ++i) {
        const unsigned int p = pixels[i];
        out.push_back(table[(p >> 16) & 0xffu] << 16 | table[(p >> 8) & 0xffu] << 8 | table[p & 0xffu]);
    }
    return out;
}
