#include "CalculateMask.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "EdgeRegions.h"
#include "FieldFit.h"
#include "FieldSearch.h"
#include "TargetDef.h"

namespace {

// Two lattice directions agree when they differ by less than this many degrees.
constexpr float kAngleTolerance = 10.0f;

bool directionsAgree(float a, float b)
{
    float d = std::fabs(a - b);
    if (d > 180.0f)
        d = 360.0f - d;
    return d < kAngleTolerance;
}

// Measures the image's lattice vectors: the nearest pair of regions side by side (to the right)
// and the nearest pair one above the other.
void measureLattice(const PatchSequence& seq, TargetDef* def)
{
    const auto& regs = seq.regions;
    const size_t n = regs.size();
    float bestDown = FLT_MAX;
    float bestRight = FLT_MAX;
    bool haveDown = false;
    bool haveRight = false;
    float down[2] = {0.0f, 0.0f};
    float right[2] = {0.0f, 0.0f};
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = 0; b < n; ++b) {
            if (a == b)
                continue;
            const float ax = regs[a].centreX, ay = regs[a].centreY;
            const float bx = regs[b].centreX, by = regs[b].centreY;
            const float dx = bx - ax;
            const float dy = by - ay;
            // Pairs pointing back up and to the left are the same pairs seen from the other end.
            if ((ax > bx && dx > dy) || (ay > by && dy > dx))
                continue;
            const float dist = std::sqrt(dx * dx + dy * dy);
            if (dist < bestDown && std::fabs(dy) > std::fabs(dx)) {
                down[0] = dx;
                down[1] = dy;
                bestDown = dist;
                haveDown = true;
            } else if (dist < bestRight && dx >= 0.0f && std::fabs(dx) >= std::fabs(dy)) {
                right[0] = dx;
                right[1] = dy;
                bestRight = dist;
                haveRight = true;
            }
        }
    }
    if (haveDown) {
        def->downVec[0] = down[0];
        def->downVec[1] = down[1];
    }
    if (haveRight) {
        def->rightVec[0] = right[0];
        def->rightVec[1] = right[1];
    }
    def->downAngle = latticeDirection(def->downVec[0], def->downVec[1]);
    def->rightAngle = latticeDirection(def->rightVec[0], def->rightVec[1]);
}

// Links region i to its nearest neighbour along each lattice direction. Returns the neighbours
// linked (-1 for none).
void linkRegion(PatchSequence& seq, int i, const TargetDef& def, int* right, int* down)
{
    auto& regs = seq.regions;
    const int n = int(regs.size());
    LineRegion& ri = regs[size_t(i)];
    float bestR = FLT_MAX;
    float bestD = FLT_MAX;
    *right = -1;
    *down = -1;
    for (int j = 0; j < n; ++j) {
        if (j == i)
            continue;
        const float dx = regs[size_t(j)].centreX - ri.centreX;
        const float dy = regs[size_t(j)].centreY - ri.centreY;
        const float phi = latticeDirection(dx, dy);
        const float dist = std::sqrt(dx * dx + dy * dy);
        if (directionsAgree(phi, def.rightAngle)) {
            if (dist < bestR) {
                ri.linkDx = dx;
                ri.linkDy = dy;
                ri.rightIndex = j;
                ri.rightAngle = phi;
                bestR = dist;
                *right = j;
            }
        } else if (dist < bestD && directionsAgree(phi, def.downAngle)) {
            ri.linkDx = dx;
            ri.linkDy = dy;
            ri.downIndex = j;
            ri.downAngle = phi;
            bestD = dist;
            *down = j;
        }
    }
}

double pointKey(long long a, long long b)
{
    return double(std::sqrt(float(a * a + b * b)));
}

// Corners from the outermost runs of an axis-aligned chart: each edge of the field is the line
// through two extreme run ends. Fractions of the image size; false when the edges give no crossing.
bool axisAlignedCorners(const PatchSequence& seq, int W, int H, double* x, double* y)
{
    struct Search
    {
        double best = DBL_MAX;
        float px = 0.0f;
        float py = 0.0f;
        bool found = false;
        void offer(double key, int sx, int sy, int W, int H)
        {
            if (key < best) {
                best = key;
                px = float(sx) / float(W);
                py = float(sy) / float(H);
                found = true;
            }
        }
    };
    Search tlLeft, tlTop, trTop, trRight, blLeft, blBottom, brRight, brBottom;
    for (const LineRegion& r : seq.regions) {
        for (size_t k = 0; k < r.segments.size() && k < r.rows.size(); ++k) {
            const long long sx = r.segments[k].startX;
            const long long ex = r.segments[k].endX;
            const long long row = r.rows[k];
            const long long h = (long long)(std::trunc(double(row) * 0.5));
            tlLeft.offer(pointKey(sx, h), int(sx), int(2 * h), W, H);
            tlTop.offer(pointKey(ex, 2 * row), int(sx), int(row), W, H);
            trTop.offer(pointKey(W - ex, 2 * row), int(ex), int(row), W, H);
            trRight.offer(pointKey(2LL * W - ex, row), int(ex), int(row), W, H);
            blLeft.offer(pointKey(2 * sx, H - row), int(sx), int(row), W, H);
            blBottom.offer(pointKey(sx, 2 * (H - row)), int(sx), int(row), W, H);
            brRight.offer(pointKey(2 * (W - ex), H - row), int(ex), int(row), W, H);
            brBottom.offer(pointKey(W - ex, 2 * (H - row)), int(ex), int(row), W, H);
        }
    }
    if (!tlLeft.found)
        return false;
    struct Line
    {
        float m;
        double b;
    };
    // A vertical pair of points gets a tiny step in x so that the line has a slope.
    auto line = [](Search& p, Search& q, Search& nudge) {
        if (p.px == q.px)
            nudge.px += 0.001f;
        const float m = (q.py - p.py) / (q.px - p.px);
        return Line{m, double(p.py) - double(p.px) * m};
    };
    const Line left = line(tlLeft, blLeft, tlLeft);
    const Line top = line(tlTop, trTop, tlTop);
    const Line right = line(trRight, brRight, brRight);
    const Line bottom = line(blBottom, brBottom, brBottom);
    double cx[4], cy[4];
    auto cross = [](const Line& a, const Line& b, double* px, double* py) {
        if (!(a.m != b.m) || !std::isfinite(a.m) || !std::isfinite(b.m))
            return false;
        *px = (b.b - a.b) / (double(a.m) - double(b.m));
        *py = a.m * *px + a.b;
        return std::isfinite(*px) && std::isfinite(*py);
    };
    if (!cross(left, top, &cx[0], &cy[0]) || !cross(top, right, &cx[1], &cy[1])
        || !cross(left, bottom, &cx[2], &cy[2]) || !cross(right, bottom, &cx[3], &cy[3]))
        return false;
    for (int i = 0; i < 4; ++i) {
        x[i] = cx[i];
        y[i] = cy[i];
    }
    return true;
}

// Corners of a rotated chart: its topmost, rightmost, leftmost and lowest run ends (pixels).
void rotatedCorners(const PatchSequence& seq, int W, int H, double* x, double* y)
{
    int tRow = H, tX = 0, rEnd = 0, rRow = 0, lStart = W, lRow = 0, bRow = 0, bX = 0;
    for (const LineRegion& r : seq.regions) {
        for (size_t k = 0; k < r.segments.size() && k < r.rows.size(); ++k) {
            const LineColor& s = r.segments[k];
            const int row = r.rows[k];
            if (row < tRow) {
                tRow = row;
                tX = s.startX;
            }
            if (s.endX > rEnd) {
                rEnd = s.endX;
                rRow = row;
            }
            if (s.startX < lStart) {
                lStart = s.startX;
                lRow = row;
            }
            if (row > bRow) {
                bRow = row;
                bX = s.endX;
            }
        }
    }
    x[0] = tX;
    y[0] = tRow;
    x[1] = rEnd;
    y[1] = rRow;
    x[2] = lStart;
    y[2] = lRow;
    x[3] = bX;
    y[3] = bRow;
}

} // namespace

void findRightAndDownRegions(PatchSequence* sequence, int index, int n, bool initial, TargetDef* def)
{
    if (!sequence || !def)
        return;
    n = std::min(n, int(sequence->regions.size()));
    if (index < 0 || index >= n)
        return;
    if (initial)
        measureLattice(*sequence, def);

    auto& regs = sequence->regions;
    // Regions still to visit; each region is visited at most once, so cyclic neighbourhoods end
    // and deep lattices need no deep call stack.
    std::vector<char> visited(size_t(n), 0);
    std::vector<int> pending{index};
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        if (i < 0 || i >= n || visited[size_t(i)])
            continue;
        visited[size_t(i)] = 1;
        const LineRegion& r = regs[size_t(i)];
        // A linked region only hands on along its chain; the end of the chain gets a search.
        if (r.rightIndex >= 0) {
            pending.push_back(r.rightIndex);
            continue;
        }
        if (r.downIndex >= 0) {
            pending.push_back(r.downIndex);
            continue;
        }
        int right = -1;
        int down = -1;
        linkRegion(*sequence, i, *def, &right, &down);
        // Continue along the row first, then down the column, as the lattice is read.
        if (down >= 0)
            pending.push_back(down);
        if (right >= 0)
            pending.push_back(right);
    }
}

std::vector<PatchSequence> groupRegionsBySize(const std::vector<LineRegion>& regions)
{
    std::vector<PatchSequence> sequences;
    for (const LineRegion& r : regions) {
        bool joined = false;
        for (PatchSequence& s : sequences) {
            const float lo = float(std::min(s.refExtent, r.extent));
            const float hi = float(std::max(s.refExtent, r.extent));
            const bool similar = lo > 0.0f ? hi / lo <= 1.4f : hi == lo;
            if (similar) {
                s.regions.push_back(r);
                ++s.count;
                joined = true;
                break;
            }
        }
        if (!joined) {
            PatchSequence s;
            s.refExtent = r.extent;
            s.regions.push_back(r);
            sequences.push_back(std::move(s));
        }
    }
    return sequences;
}

PatchSequence mergePatchSequences(std::vector<PatchSequence>& sequences)
{
    if (sequences.empty())
        return PatchSequence();
    int maxCount = 0;
    for (PatchSequence& s : sequences) {
        long long sum = 0;
        for (const LineRegion& r : s.regions)
            sum += r.extent;
        s.meanExtent = s.regions.empty() ? 0 : int(sum / (long long)s.regions.size());
        maxCount = std::max(maxCount, s.count);
    }
    // Removes, in order, the groups failing the test, as long as more than one group is left.
    auto removeWhile = [&](auto fails) {
        for (size_t i = 0; i < sequences.size() && sequences.size() > 1;) {
            if (fails(sequences[i]))
                sequences.erase(sequences.begin() + long(i));
            else
                ++i;
        }
    };
    const int k = std::min(maxCount, 12);
    removeWhile([k](const PatchSequence& s) { return s.count < k; });
    int maxMean = 0;
    for (const PatchSequence& s : sequences)
        maxMean = std::max(maxMean, s.meanExtent);
    removeWhile([maxMean](const PatchSequence& s) { return s.meanExtent < 0.7 * maxMean; });

    PatchSequence merged = std::move(sequences.front());
    for (size_t i = 1; i < sequences.size(); ++i)
        merged.regions.insert(merged.regions.end(), sequences[i].regions.begin(), sequences[i].regions.end());
    sequences.clear();
    return merged;
}

int CalculateMask(unsigned int* pixels, int width, int height, double* x, double* y, int /*count*/,
                  int rows, int columns)
{
    // The caller reduces the chart image to a working size; anything far beyond it (or
    // degenerate) is not an image this can analyse.
    if (!pixels || !x || !y || width < 2 || height < 2 || rows <= 0 || columns <= 0)
        return -1;
    if (double(width) * double(height) > double(1 << 28))
        return -1;

    // The field on the lattice of the regions its colour edges cut out: found this way, the
    // corners need no layout rule. (Patches of a one-row strip may be oblong, 2:1 and more.) The
    // edges and the cells are read in a copy taken before the white balance below.
    const std::vector<unsigned int> exposed = exposedCopy(pixels, width, height);
    const std::vector<LineRegion> edgeRegions =
        findEdgeRegions(exposed.data(), width, height, rows == 1 ? 2.8f : 1.4f);
    {
        double fx[4], fy[4];
        if (findFieldOnLattice(edgeRegions, exposed.data(), width, height, columns, rows, fx, fy)) {
            bool finite = true;
            for (int i = 0; i < 4; ++i)
                finite = finite && std::isfinite(fx[i]) && std::isfinite(fy[i]);
            if (finite) {
                TargetRec balanced(width, height, pixels);   // the white balance the caller is told of
                for (int i = 0; i < 4; ++i) {
                    x[i] = fx[i] / double(float(width));
                    y[i] = fy[i] / double(float(height));
                }
                return 0;
            }
        }
    }

    TargetRec rec(width, height, pixels);
    if (columns == 21 && rows == 1)
        rec.mSetRatio(2.5f);   // a single strip may have oblong patches
    // Charts of these layouts carry dark patches that still belong to the field.
    const int t = ((columns == 20 && rows == 12) || (columns == 15 && rows == 15)) ? 1 : 20;
    TargetDef def(columns, rows);

    for (int row = 0; row < height; ++row)
        rec.mAnalyzeRow(row);

    rec.mFindSquareRegions(t);
    if (rec.regions.size() < 2)
        return -1;

    std::vector<PatchSequence> groups = groupRegionsBySize(rec.regions);
    std::vector<PatchSequence> field;
    field.push_back(mergePatchSequences(groups));
    PatchSequence& S = field.front();
    const int n = int(S.regions.size());
    // Far more regions than the layout has patches are no chart's field but a fine texture (a
    // fabric, a printed grid), where the linking below, which compares regions pair by pair
    // along every chain, would take seconds.
    if (double(n) > 4.0 * double(columns) * double(rows) + 256.0)
        return -1;

    double cx[4] = {x[0], x[1], x[2], x[3]};
    double cy[4] = {y[0], y[1], y[2], y[3]};
    // Hands the corners out as fractions of the image size; false when they are no numbers.
    auto hand = [&](bool fractions) {
        const double W = float(width);
        const double H = float(height);
        double fx[4], fy[4];
        for (int i = 0; i < 4; ++i) {
            fx[i] = fractions ? cx[i] : cx[i] / W;
            fy[i] = fractions ? cy[i] : cy[i] / H;
            if (!std::isfinite(fx[i]) || !std::isfinite(fy[i]))
                return false;
        }
        for (int i = 0; i < 4; ++i) {
            x[i] = fx[i];
            y[i] = fy[i];
        }
        return true;
    };

    // A layout rule has placed the corners (pixels, or fractions from the axis-aligned
    // fallback): they are handed out only as the patch regions confirm or correct them, and as
    // long as the cells just beside the field are no patches (a rule guessing where the patches
    // it did not see lie, at the wrong end of the field). A grid reported as found but lying off
    // the patches would be profiled from without notice.
    auto settle = [&](bool fractions) {
        double px[4], py[4];
        for (int i = 0; i < 4; ++i) {
            px[i] = fractions ? cx[i] * double(float(width)) : cx[i];
            py[i] = fractions ? cy[i] * double(float(height)) : cy[i];
        }
        const double kx[4] = {px[0], px[1], px[2], px[3]};
        const double ky[4] = {py[0], py[1], py[2], py[3]};
        switch (checkFieldCorners(S.regions, columns, rows, px, py)) {
        case FieldCheck::Fitted:
            for (int i = 0; i < 4; ++i) {
                cx[i] = px[i];
                cy[i] = py[i];
            }
            fractions = false;
            break;
        case FieldCheck::RuleKept:
            for (int i = 0; i < 4; ++i) {
                px[i] = kx[i];
                py[i] = ky[i];
            }
            break;
        case FieldCheck::Rejected:
            return -1;
        }
        if (!cellsConfirmField(edgeRegions, exposed.data(), width, height, columns, rows, px, py))
            return -1;
        return hand(fractions) ? 0 : -1;
    };

    if (columns == 24 && rows == 16) {
        if (rec.mFindHuesBoundary(field, cx, cy))
            return settle(false);
        return -1;
    }

    // Link the lattice from the region nearest to the image origin.
    int start = 0;
    {
        float best = FLT_MAX;
        for (int i = 0; i < n; ++i) {
            const LineRegion& r = S.regions[size_t(i)];
            for (size_t k = 0; k < r.segments.size() && k < r.rows.size(); ++k) {
                const long long sx = r.segments[k].startX;
                const long long ry = r.rows[k];
                const float d = std::sqrt(float(sx * sx + ry * ry));
                if (d < best) {
                    best = d;
                    start = i;
                }
            }
        }
    }
    findRightAndDownRegions(&S, start, n, true, &def);
    for (int k = 0; k < n; ++k) {
        const LineRegion& r = S.regions[size_t(k)];
        if (r.rightIndex < 0 && r.downIndex < 0) {
            findRightAndDownRegions(&S, k, n, false, &def);
            if (k == start && k + 1 < n)
                start = k + 1;
        }
    }

    if (columns == 21 && rows == 1) {
        int cols = 0, rws = 0;
        const double none = std::numeric_limits<double>::quiet_NaN();
        double sx[4] = {none, none, none, none};
        double sy[4] = {none, none, none, none};
        rec.mFindBoundary(&S, start, &cols, &rws, sx, sy);
        bool placed = true;
        for (int i = 0; i < 4; ++i) {
            cx[i] = sx[i];
            cy[i] = sy[i];
            placed = placed && std::isfinite(sx[i]) && std::isfinite(sy[i]);
        }
        if (placed)
            return settle(false);
        return -1;   // the rule set no corners
    }

    int cols = 0, colStart = -1, rws = 0, rowStart = -1;
    if (rec.mFindMaxRegions(&S, n, &cols, &colStart, &rws, &rowStart, columns, rows, cx, cy))
        return settle(false);

    // No complete row and column: the field's outline comes from the outermost runs. The first
    // region's links tell whether the chart stands upright; a region without links goes by the
    // lattice measured for the whole image.
    const LineRegion& r0 = S.regions.front();
    const float ra = r0.rightIndex >= 0 ? r0.rightAngle : def.rightAngle;
    const float da = r0.downIndex >= 0 ? r0.downAngle : def.downAngle;
    if ((ra >= -5.0f && ra <= 5.0f) || (da >= 85.0f && da <= 95.0f)) {
        if (axisAlignedCorners(S, width, height, cx, cy))
            return settle(true);
        return -1;
    }
    rotatedCorners(S, width, height, cx, cy);
    return settle(false);
}
