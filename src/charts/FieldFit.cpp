#include "FieldFit.h"

#include "FieldLattice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Vec = LatticeVec;

// A first guess of the lattice, before any fit: an origin (the field's top-left corner) and
// the two lattice vectors; the centre of cell (i, j) lies at origin + (i + 0.5) u + (j + 0.5) v.
struct Guess
{
    Vec origin;
    Vec u;
    Vec v;

    FieldLattice lattice() const { return FieldLattice::affine(origin, u, v); }
};

// One region as the fit sees it: the centre of its pixels and, for the height of a one-row
// strip, the ends of its runs.
struct Blob
{
    Vec centre;
    const LineRegion* region = nullptr;
};

// A region assigned to a cell of the lattice.
struct OnCell
{
    size_t blob = 0;
    int i = 0;
    int j = 0;
};

class FieldFitter
{
public:
    FieldFitter(const std::vector<LineRegion>& regions, int columns, int rows)
        : columns_(columns), rows_(rows)
    {
        for (const LineRegion& r : regions) {
            Blob b;
            b.region = &r;
            if (regionCentre(r, &b.centre))
                blobs_.push_back(b);
        }
    }

    FieldCheck run(double* x, double* y);

private:
    bool oneRow() const { return rows_ == 1; }
    Vec ruleCorner(int k) const { return {rx_[k], ry_[k]}; }
    void refineVectors(Guess* G) const;
    void alignPhase(Guess* G) const;
    std::vector<OnCell> assign(const FieldLattice& L, double tolerance) const;
    bool leastSquares(const std::vector<OnCell>& cells, FieldLattice* L) const;
    double stripHeight(const std::vector<OnCell>& cells, const FieldLattice& L) const;
    enum class Window { Found, Open, None };
    Window chooseWindow(const std::vector<OnCell>& cells, bool ruleKnowsPlacement, int* a, int* b) const;
    enum class Attempt { Fitted, Open, Failed };
    Attempt fitFrom(Guess G, Vec middle, bool ruleKnowsPlacement, double* x, double* y) const;
    bool commonStep(bool toRight, Vec* step) const;
    bool ruleHoldsCells(const std::vector<OnCell>& cells) const;
    bool ruleAgrees() const;
    bool fitExplains(const FieldLattice& L, const std::vector<OnCell>& cells) const;
    Vec ruleNode(int i, int j) const;

    int columns_;
    int rows_;
    std::vector<Blob> blobs_;
    double rx_[4] = {0, 0, 0, 0};
    double ry_[4] = {0, 0, 0, 0};
    FieldLattice ruleLattice_;  // the rule's field as a parallelogram (its mean lattice vectors)
    double pitch_ = 0.0;   // the shorter lattice vector: "a quarter pitch" is a quarter of it
};

// The rule's lattice, read bilinearly from its four corners as the patch grid lays its cells.
Vec FieldFitter::ruleNode(int i, int j) const
{
    const double s = (i + 0.5) / columns_;
    const double t = (j + 0.5) / rows_;
    const Vec top = (1.0 - s) * ruleCorner(0) + s * ruleCorner(1);
    const Vec bottom = (1.0 - s) * ruleCorner(2) + s * ruleCorner(3);
    return (1.0 - t) * top + t * bottom;
}

// The mean of all centre differences that are one step along a lattice vector: these do not
// depend on where the rule put the field, only roughly on its size and turn.
void FieldFitter::refineVectors(Guess* G) const
{
    Vec* vecs[2] = {&G->u, &G->v};
    for (int which = 0; which < (oneRow() ? 1 : 2); ++which) {
        const Vec guess = *vecs[which];
        const double tol = 0.3 * pitch_;
        Vec sum;
        int n = 0;
        for (size_t a = 0; a < blobs_.size(); ++a)
            for (size_t b = 0; b < blobs_.size(); ++b) {
                if (a == b)
                    continue;
                const Vec d = blobs_[b].centre - blobs_[a].centre;
                if (length(d - guess) < tol) {
                    sum = sum + d;
                    ++n;
                }
            }
        if (n > 0)
            *vecs[which] = (1.0 / n) * sum;
    }
}

// The step from a region to its nearest neighbour to the right (or below) that most regions
// share: each region's such step votes for the steps within a fifth of its length.
bool FieldFitter::commonStep(bool toRight, Vec* step) const
{
    std::vector<Vec> steps;
    for (size_t a = 0; a < blobs_.size(); ++a) {
        double best = 1e300;
        Vec bestStep;
        for (size_t b = 0; b < blobs_.size(); ++b) {
            const Vec d = blobs_[b].centre - blobs_[a].centre;
            const bool side = toRight ? d.x > 0.0 && std::fabs(d.x) >= std::fabs(d.y)
                                      : d.y > 0.0 && std::fabs(d.y) > std::fabs(d.x);
            const double l = length(d);
            if (side && l < best) {
                best = l;
                bestStep = d;
            }
        }
        if (best < 1e300)
            steps.push_back(bestStep);
    }
    int bestVotes = 0;
    for (const Vec& c : steps) {
        Vec sum;
        int votes = 0;
        for (const Vec& d : steps)
            if (length(d - c) < 0.2 * length(c)) {
                sum = sum + d;
                ++votes;
            }
        if (votes > bestVotes) {
            bestVotes = votes;
            *step = (1.0 / votes) * sum;
        }
    }
    return bestVotes >= 2;
}

// Moves the origin by less than half a cell so that the regions sit in the middle of their
// cells: the circular mean of their offsets within the cells.
void FieldFitter::alignPhase(Guess* G) const
{
    const FieldLattice L = G->lattice();
    double cs = 0.0, ss = 0.0, ct = 0.0, st = 0.0;
    constexpr double kTwoPi = 6.283185307179586;
    for (const Blob& b : blobs_) {
        double s = 0.0, t = 0.0;
        if (!L.cellCoordinates(b.centre, &s, &t))
            return;
        const double ps = kTwoPi * (s - 0.5);
        const double pt = kTwoPi * (t - 0.5);
        cs += std::cos(ps);
        ss += std::sin(ps);
        ct += std::cos(pt);
        st += std::sin(pt);
    }
    const double shiftS = (cs != 0.0 || ss != 0.0) ? std::atan2(ss, cs) / kTwoPi : 0.0;
    const double shiftT = (ct != 0.0 || st != 0.0) ? std::atan2(st, ct) / kTwoPi : 0.0;
    G->origin = G->origin + shiftS * G->u + shiftT * G->v;
}

// The regions within tolerance (pixels) of a cell centre, with that cell.
std::vector<OnCell> FieldFitter::assign(const FieldLattice& L, double tolerance) const
{
    std::vector<OnCell> out;
    for (size_t k = 0; k < blobs_.size(); ++k) {
        double s = 0.0, t = 0.0;
        if (!L.cellCoordinates(blobs_[k].centre, &s, &t))
            continue;
        // Cells far outside the field say nothing about it.
        if (std::fabs(s) > 4.0 * columns_ + 8.0 || std::fabs(t) > 4.0 * rows_ + 8.0)
            continue;
        const int i = int(std::floor(s));
        const int j = int(std::floor(t));
        if (length(blobs_[k].centre - L.centre(i, j)) < tolerance)
            out.push_back({k, i, j});
    }
    return out;
}

// The lattice fitted to the assigned centres (projective where they pin a keystone down). A
// one-row strip has no second row to give its height: the strip's own height is kept.
bool FieldFitter::leastSquares(const std::vector<OnCell>& cells, FieldLattice* L) const
{
    std::vector<LatticeMatch> matches;
    matches.reserve(cells.size());
    for (const OnCell& c : cells)
        matches.push_back({blobs_[c.blob].centre, c.i, c.j});
    if (!oneRow())
        return L->fit(matches);
    double mean = 0.0;
    for (const OnCell& c : cells)
        mean += c.i + 0.5;
    mean = cells.empty() ? 0.5 * columns_ : mean / double(cells.size());
    return L->fitRow(matches, length(L->stepDown(mean, 0.5)));
}

// The height of a one-row strip's cells at the middle of its regions.
double FieldFitter::stripHeight(const std::vector<OnCell>& cells, const FieldLattice& L) const
{
    double mean = 0.0;
    for (const OnCell& c : cells)
        mean += c.i + 0.5;
    mean = cells.empty() ? 0.5 * columns_ : mean / double(cells.size());
    std::vector<const LineRegion*> regions;
    for (const OnCell& c : cells)
        regions.push_back(blobs_[c.blob].region);
    const double h = stripCellHeight(regions, L.stepRight(mean, 0.5));
    return h > 0.0 ? h : length(L.stepDown(mean, 0.5));
}

// The placement of the field among the cells that hold regions: the window of columns x rows
// cells holding the most of them, wherever the rule put the field (a reference patch mistaken
// for another moves it by many patches). Several equal windows leave it open where the field
// lies (a row or column of patches as dark as the frame): the rule's own placement decides
// then, when it puts every region into the cell the fit does.
FieldFitter::Window FieldFitter::chooseWindow(const std::vector<OnCell>& cells, bool ruleKnowsPlacement, int* a,
                                              int* b) const
{
    if (cells.empty())
        return Window::None;
    int imin = cells.front().i, imax = imin, jmin = cells.front().j, jmax = jmin;
    for (const OnCell& c : cells) {
        imin = std::min(imin, c.i);
        imax = std::max(imax, c.i);
        jmin = std::min(jmin, c.j);
        jmax = std::max(jmax, c.j);
    }
    // Counts over the cells from (imin - columns, jmin - rows) on, summed from the top left,
    // so that any window's count is four look-ups. Cells are bounded by the assignment.
    const int i0 = imin - columns_, j0 = jmin - rows_;
    const int w = imax - i0 + 2, h = jmax - j0 + 2;
    // A layout of thousands of patches each way is no chart: no placement for it.
    if (double(w) * double(h) > double(1 << 22))
        return Window::None;
    std::vector<int> sum(size_t(w) * size_t(h), 0);
    auto at = [&](int i, int j) -> int& { return sum[size_t(j - j0) * size_t(w) + size_t(i - i0)]; };
    for (const OnCell& c : cells)
        ++at(c.i + 1, c.j + 1);
    for (int j = j0 + 1; j < j0 + h; ++j)
        for (int i = i0 + 1; i < i0 + w; ++i)
            at(i, j) += at(i - 1, j) + at(i, j - 1) - at(i - 1, j - 1);
    // Beyond the last occupied cell the sums no longer grow.
    auto upTo = [&](int i, int j) { return at(std::min(i, imax + 1), std::min(j, jmax + 1)); };
    auto windowCount = [&](int da, int db) {
        return upTo(da + columns_, db + rows_) - upTo(da, db + rows_) - upTo(da + columns_, db) + upTo(da, db);
    };
    int best = -1;
    int ties = 0;
    bool zeroIsBest = false;
    for (int db = jmin - rows_ + 1; db <= jmax; ++db)
        for (int da = imin - columns_ + 1; da <= imax; ++da) {
            const int n = windowCount(da, db);
            if (n > best) {
                best = n;
                ties = 1;
                *a = da;
                *b = db;
                zeroIsBest = da == 0 && db == 0;
            } else if (n == best) {
                ++ties;
                zeroIsBest = zeroIsBest || (da == 0 && db == 0);
            }
        }
    if (best <= 0)
        return Window::None;
    if (ties == 1)
        return Window::Found;
    if (!ruleKnowsPlacement || !zeroIsBest || !ruleHoldsCells(cells))
        return Window::Open;
    *a = 0;
    *b = 0;
    return Window::Found;
}

// True when the rule's lattice puts each assigned region nearer to the centre of the same cell
// than half a pitch: the rule knows which patch each region is, even if its corners are rough.
bool FieldFitter::ruleHoldsCells(const std::vector<OnCell>& cells) const
{
    for (const OnCell& c : cells)
        if (!(length(blobs_[c.blob].centre - ruleNode(c.i, c.j)) < 0.5 * pitch_))
            return false;
    return true;
}

// The rule's corners agree with the regions when most regions inside its field lie within a
// quarter pitch of one of its cell centres.
bool FieldFitter::ruleAgrees() const
{
    int inside = 0;
    int near = 0;
    for (const Blob& b : blobs_) {
        // The nearest of the rule's cells, sought around the cell its mean lattice gives.
        double s = 0.0, t = 0.0;
        if (!ruleLattice_.cellCoordinates(b.centre, &s, &t) || std::fabs(s) > 2.0 * columns_ + 2.0
            || std::fabs(t) > 2.0 * rows_ + 2.0)
            continue;
        const int i0 = int(std::floor(s)), j0 = int(std::floor(t));
        double bestD = 1e300;
        for (int j = std::max(0, j0 - 1); j <= std::min(rows_ - 1, j0 + 1); ++j)
            for (int i = std::max(0, i0 - 1); i <= std::min(columns_ - 1, i0 + 1); ++i)
                bestD = std::min(bestD, length(b.centre - ruleNode(i, j)));
        if (!(bestD < 0.75 * pitch_))
            continue;   // not in the field
        ++inside;
        if (bestD < 0.25 * pitch_)
            ++near;
    }
    return inside >= 2 && near * 4 >= inside * 3;
}

// The fitted lattice explains the regions when its centres are close to them, the regions span
// at least half of the field each way (so that nothing is extrapolated far), and few regions
// inside the field fall between its cells.
bool FieldFitter::fitExplains(const FieldLattice& L, const std::vector<OnCell>& cells) const
{
    if (cells.size() < (oneRow() ? 2u : 3u))
        return false;
    int imin = columns_, imax = -1, jmin = rows_, jmax = -1;
    double sum2 = 0.0;
    for (const OnCell& c : cells) {
        imin = std::min(imin, c.i);
        imax = std::max(imax, c.i);
        jmin = std::min(jmin, c.j);
        jmax = std::max(jmax, c.j);
        const double d = length(blobs_[c.blob].centre - L.centre(c.i, c.j));
        sum2 += d * d;
    }
    if (2 * (imax - imin + 1) < columns_ + (columns_ > 1 ? 1 : 0) || imax == imin)
        return false;
    if (!oneRow() && (2 * (jmax - jmin + 1) < rows_ + 1 || jmax == jmin))
        return false;
    if (!(std::sqrt(sum2 / double(cells.size())) < 0.1 * pitch_))
        return false;
    int stray = 0;
    for (const Blob& b : blobs_) {
        double s = 0.0, t = 0.0;
        if (!L.cellCoordinates(b.centre, &s, &t) || s < 0.0 || t < 0.0 || s >= columns_ || t >= rows_)
            continue;
        const Vec c = L.centre(int(std::floor(s)), int(std::floor(t)));
        if (!(length(b.centre - c) < 0.25 * pitch_))
            ++stray;
    }
    return stray * 4 <= int(cells.size());
}

// Fits the lattice from a first guess: refines its vectors, centres the regions in their
// cells, alternates assigning regions to cells and fitting until the assignment holds, then
// places the field. Open: the regions fit, but not where the field lies on them.
FieldFitter::Attempt FieldFitter::fitFrom(Guess G, Vec middle, bool ruleKnowsPlacement, double* x, double* y) const
{
    refineVectors(&G);
    G.origin = middle - (0.5 * columns_) * G.u - (0.5 * rows_) * G.v;
    alignPhase(&G);

    FieldLattice L = G.lattice();
    std::vector<OnCell> cells = assign(L, 0.3 * pitch_);
    bool fitted = false;
    for (int round = 0; round < 8 && !cells.empty(); ++round) {
        FieldLattice next = L;
        if (oneRow()) {
            // The strip's height from its patches, set on the lattice before the fit keeps it.
            const double h = stripHeight(cells, L);
            std::vector<LatticeMatch> matches;
            for (const OnCell& c : cells)
                matches.push_back({blobs_[c.blob].centre, c.i, c.j});
            if (!next.fitRow(matches, h))
                break;
        } else if (!leastSquares(cells, &next)) {
            break;
        }
        const std::vector<OnCell> again = assign(next, 0.25 * pitch_);
        L = next;
        fitted = true;
        const bool same = again.size() == cells.size()
            && std::equal(again.begin(), again.end(), cells.begin(), [](const OnCell& p, const OnCell& q) {
                   return p.blob == q.blob && p.i == q.i && p.j == q.j;
               });
        cells = again;
        if (same)
            break;
    }
    if (!fitted)
        return Attempt::Failed;

    int a = 0, b = 0;
    const Window window = chooseWindow(cells, ruleKnowsPlacement, &a, &b);
    // A tie among windows matters only when the lattice explains most regions: a lattice
    // grown from a poor guess holds a few regions by chance, anywhere.
    if (window == Window::Open)
        return 2 * cells.size() >= blobs_.size() ? Attempt::Open : Attempt::Failed;
    if (window == Window::None)
        return Attempt::Failed;
    std::vector<OnCell> inField;
    for (OnCell c : cells) {
        c.i -= a;
        c.j -= b;
        if (c.i >= 0 && c.i < columns_ && c.j >= 0 && c.j < rows_)
            inField.push_back(c);
    }
    L.moveOrigin(a, b);
    if (!leastSquares(inField, &L) || !fitExplains(L, inField))
        return Attempt::Failed;
    const Vec corners[4] = {L.map(0, 0), L.map(columns_, 0), L.map(0, rows_), L.map(columns_, rows_)};
    for (const Vec& c : corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return Attempt::Failed;
    for (int k = 0; k < 4; ++k) {
        x[k] = corners[k].x;
        y[k] = corners[k].y;
    }
    return Attempt::Fitted;
}

FieldCheck FieldFitter::run(double* x, double* y)
{
    for (int k = 0; k < 4; ++k) {
        rx_[k] = x[k];
        ry_[k] = y[k];
        if (!std::isfinite(rx_[k]) || !std::isfinite(ry_[k]))
            return FieldCheck::Rejected;
    }
    if (columns_ <= 0 || rows_ <= 0 || blobs_.size() < 2)
        return FieldCheck::Rejected;
    Guess L;
    L.u = (0.5 / columns_) * ((ruleCorner(1) - ruleCorner(0)) + (ruleCorner(3) - ruleCorner(2)));
    L.v = (0.5 / rows_) * ((ruleCorner(2) - ruleCorner(0)) + (ruleCorner(3) - ruleCorner(1)));
    L.origin = ruleCorner(0);
    ruleLattice_ = L.lattice();
    pitch_ = std::min(length(L.u), length(L.v));
    // A field of less than two pixels a cell is no chart the detection could have seen.
    if (!(pitch_ >= 2.0) || !std::isfinite(pitch_))
        return FieldCheck::Rejected;
    const Vec middle = 0.25 * (ruleCorner(0) + ruleCorner(1) + ruleCorner(2) + ruleCorner(3));
    switch (fitFrom(L, middle, true, x, y)) {
    case Attempt::Fitted:
        return FieldCheck::Fitted;
    case Attempt::Open:
        // The regions fit a lattice but not where on it the field lies, and the rule does
        // not know either: any corners would be a guess.
        return FieldCheck::Rejected;
    case Attempt::Failed:
        break;
    }
    if (ruleAgrees())
        return FieldCheck::RuleKept;

    // The rule's corners are far off (something patch-like beside the chart drew them
    // there): the lattice vectors most regions share with a neighbour are a second guess, and
    // only a field the regions place without doubt is taken.
    Guess M;
    if (!commonStep(true, &M.u) || (!oneRow() && !commonStep(false, &M.v)))
        return FieldCheck::Rejected;
    const double ul = length(M.u);
    if (oneRow())
        M.v = {-M.u.y, M.u.x};
    pitch_ = std::min(ul, length(M.v));
    // The two vectors must span a lattice: far from parallel.
    if (!(pitch_ >= 2.0) || !(std::fabs(M.u.x * M.v.y - M.u.y * M.v.x) > 0.5 * ul * length(M.v)))
        return FieldCheck::Rejected;
    Vec centre;
    for (const Blob& blob : blobs_)
        centre = centre + blob.centre;
    centre = (1.0 / double(blobs_.size())) * centre;
    return fitFrom(M, centre, false, x, y) == Attempt::Fitted ? FieldCheck::Fitted : FieldCheck::Rejected;
}

} // namespace

FieldCheck checkFieldCorners(const std::vector<LineRegion>& regions, int columns, int rows, double* x, double* y)
{
    if (!x || !y)
        return FieldCheck::Rejected;
    FieldFitter fitter(regions, columns, rows);
    return fitter.run(x, y);
}
