#include "FieldSearch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "FieldLattice.h"

namespace {

using Vec = LatticeVec;

// The neighbour steps are looked for up to this many region sizes away, and only between regions
// of sizes within kSizeRatio of each other (a patch's neighbour is a patch of its size).
constexpr double kReach = 3.5;
constexpr double kSizeRatio = 1.5;
// Lattice vectors are sought within this angle (degrees) of the image's rows and columns: the
// chart view turns the shot by quarter turns, and a chart is photographed about upright.
constexpr double kConeDeg = 30.0;
// The most steps tried as the lattice vector (see latticeVectors).
constexpr size_t kStepCandidates = 256;
// A region lies on the lattice when its centre is within this share of a pitch of a cell's.
constexpr double kOnCell = 0.25;
// Regions on the lattice are of about one size: within this factor of the regions' median.
constexpr double kSameSize = 1.7;
// A field is taken when its regions fill at least this share of its cells (and at least
// kMinRegions of them) ...
constexpr double kMinShare = 0.25;
constexpr int kMinRegions = 5;
// ... and their centres lie this close to the fitted lattice (root mean square, in pitches).
constexpr double kMaxResidual = 0.1;
// Colour statistics of a cell over its inner part (the middle kInner of it each way, clear of
// the edges, gaps and blur around a patch): uniform when no channel spreads by more than
// kUniform (8-bit units), and two uniform cells differ when a channel's mean differs by more
// than kStep and than their spreads together.
constexpr double kInner = 0.4;
constexpr double kUniform = 10.0;
constexpr double kStep = 10.0;
// A row or column of cells is one of patches when its colour changes from cell to cell at
// least this often (pairs of uniform neighbours); a board, table or frame is even.
constexpr double kVaried = 0.35;

struct Blob
{
    Vec centre;
    double size = 0.0;   // square root of the pixel count
    const LineRegion* region = nullptr;
};

struct Match
{
    size_t blob = 0;
    int i = 0;
    int j = 0;
};

struct CellLook
{
    bool inImage = false;
    bool uniform = false;
    double mean[3] = {0, 0, 0};
    double spread = 0.0;
};

bool differ(const CellLook& a, const CellLook& b)
{
    if (!a.uniform || !b.uniform)
        return false;
    double d = 0.0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::fabs(a.mean[c] - b.mean[c]));
    return d > kStep && d > a.spread + b.spread;
}

// How the cells of a line (a row or column of the lattice) look.
enum class Line
{
    Patches,   // colour changes from cell to cell, or stands out from the board
    Other
};

class FieldSearch
{
public:
    FieldSearch(const std::vector<LineRegion>& regions, const unsigned int* pixels, int width, int height,
                int columns, int rows)
        : pixels_(pixels), width_(width), height_(height), columns_(columns), rows_(rows)
    {
        for (const LineRegion& r : regions) {
            Blob b;
            b.region = &r;
            long long n = 0;
            for (const LineColor& s : r.segments)
                n += s.endX - s.startX + 1;
            b.size = std::sqrt(double(n));
            if (n > 0 && regionCentre(r, &b.centre))
                blobs_.push_back(b);
        }
        byX_.resize(blobs_.size());
        for (size_t k = 0; k < byX_.size(); ++k)
            byX_[k] = k;
        std::sort(byX_.begin(), byX_.end(),
                  [this](size_t a, size_t b) { return blobs_[a].centre.x < blobs_[b].centre.x; });
    }

    bool run(double* x, double* y);
    bool cellsArePatches(const FieldLattice& L) const;
    bool regionsOnCells(const FieldLattice& L) const;
    bool patchesBeside(const FieldLattice& L) const;

private:
    bool oneRow() const { return rows_ == 1; }
    template <typename F>
    void forNear(size_t a, double reach, F f) const;
    bool latticeVectors(Vec* u, Vec* v) const;
    std::vector<size_t> seeds(Vec u, Vec v) const;
    std::vector<Match> assign(const FieldLattice& L, double pitch, double reachCells, double size) const;
    bool fitMatches(const std::vector<Match>& matches, FieldLattice* L) const;
    bool grow(size_t seed, Vec u, Vec v, FieldLattice* L, std::vector<Match>* matches) const;
    CellLook look(const FieldLattice& L, int i, int j) const;
    CellLook surroundings(const FieldLattice& L, int i0, int i1, int j0, int j1) const;
    Line line(const FieldLattice& L, bool column, int index, int from, int to, const CellLook& board,
              int outward) const;
    bool placeAxis(const FieldLattice& L, const std::vector<Match>& matches, bool columns, int crossFrom,
                   int crossTo, const CellLook& board, int* start) const;

    const unsigned int* pixels_;
    int width_;
    int height_;
    int columns_;
    int rows_;
    std::vector<Blob> blobs_;
    std::vector<size_t> byX_;   // blob indices by the x of their centres
};

// Calls f(b) for every blob b other than a whose centre lies within reach pixels of a's in x.
template <typename F>
void FieldSearch::forNear(size_t a, double reach, F f) const
{
    const double x = blobs_[a].centre.x;
    auto lo = std::lower_bound(byX_.begin(), byX_.end(), x - reach,
                               [this](size_t k, double v) { return blobs_[k].centre.x < v; });
    for (auto it = lo; it != byX_.end() && blobs_[*it].centre.x <= x + reach; ++it)
        if (*it != a)
            f(*it);
}

// The steps most regions take to their nearest neighbour of their size to the right and below.
bool FieldSearch::latticeVectors(Vec* u, Vec* v) const
{
    const double cone = std::tan(kConeDeg * 3.14159265358979323846 / 180.0);
    std::vector<Vec> right, down;
    for (size_t a = 0; a < blobs_.size(); ++a) {
        const Blob& A = blobs_[a];
        double bestR = 1e300, bestD = 1e300;
        Vec r, d;
        forNear(a, kReach * A.size, [&](size_t b) {
            const Blob& B = blobs_[b];
            if (B.size > kSizeRatio * A.size || A.size > kSizeRatio * B.size)
                return;
            const Vec step = B.centre - A.centre;
            const double l = length(step);
            if (l < 0.5 * A.size || l > kReach * A.size)
                return;
            if (step.x > 0.0 && std::fabs(step.y) <= cone * step.x && l < bestR) {
                bestR = l;
                r = step;
            } else if (step.y > 0.0 && std::fabs(step.x) <= cone * step.y && l < bestD) {
                bestD = l;
                d = step;
            }
        });
        if (bestR < 1e300)
            right.push_back(r);
        if (bestD < 1e300)
            down.push_back(d);
    }
    // The step with the most others within a sixth of its length, and their mean. A chart's
    // step is shared by a good part of the steps, so a few hundred of them, evenly picked, are
    // enough candidates, and an image of countless small things costs no more than that.
    auto common = [](const std::vector<Vec>& steps, Vec* out) {
        int best = 0;
        const size_t every = std::max<size_t>(1, steps.size() / kStepCandidates);
        for (size_t k = 0; k < steps.size(); k += every) {
            const Vec& c = steps[k];
            const double tol = length(c) / 6.0;
            Vec sum;
            int n = 0;
            for (const Vec& d : steps)
                if (length(d - c) < tol) {
                    sum = sum + d;
                    ++n;
                }
            if (n > best) {
                best = n;
                *out = (1.0 / n) * sum;
            }
        }
        return best >= 2;
    };
    if (!common(right, u))
        return false;
    if (oneRow()) {
        *v = {-u->y, u->x};
        return true;
    }
    if (!common(down, v))
        return false;
    // The two must span a lattice: far from parallel.
    return std::fabs(u->x * v->y - u->y * v->x) > 0.5 * length(*u) * length(*v);
}

// Regions with the most neighbours on the lattice around them, best first.
std::vector<size_t> FieldSearch::seeds(Vec u, Vec v) const
{
    const double tol = 0.25 * std::min(length(u), oneRow() ? length(u) : length(v));
    const double reach = 1.5 * std::max(length(u), length(v));
    std::vector<std::pair<int, size_t>> scored;
    for (size_t a = 0; a < blobs_.size(); ++a) {
        int n = 0;
        const Vec steps[4] = {u, -1.0 * u, v, -1.0 * v};
        forNear(a, reach, [&](size_t b) {
            const Vec d = blobs_[b].centre - blobs_[a].centre;
            for (const Vec& s : steps)
                if (length(d - s) < tol)
                    ++n;
        });
        if (n >= 2)
            scored.push_back({n, a});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const std::pair<int, size_t>& p, const std::pair<int, size_t>& q) { return p.first > q.first; });
    std::vector<size_t> out;
    for (const auto& s : scored)
        out.push_back(s.second);
    return out;
}

// The regions of about size that lie within kOnCell pitches of a cell centre no further than
// reachCells from the seed's cell (0, 0); one region a cell, the nearest.
std::vector<Match> FieldSearch::assign(const FieldLattice& L, double pitch, double reachCells, double size) const
{
    std::map<std::pair<int, int>, std::pair<double, size_t>> best;
    for (size_t k = 0; k < blobs_.size(); ++k) {
        const Blob& b = blobs_[k];
        if (b.size > kSameSize * size || size > kSameSize * b.size)
            continue;
        double s = 0.0, t = 0.0;
        if (!L.cellCoordinates(b.centre, &s, &t))
            continue;
        if (std::fabs(s - 0.5) > reachCells || std::fabs(t - 0.5) > reachCells)
            continue;
        const int i = int(std::floor(s)), j = int(std::floor(t));
        if (oneRow() && j != 0)
            continue;
        const double d = length(b.centre - L.centre(i, j));
        if (!(d < kOnCell * pitch))
            continue;
        auto it = best.find({i, j});
        if (it == best.end() || d < it->second.first)
            best[{i, j}] = {d, k};
    }
    std::vector<Match> out;
    for (const auto& e : best)
        out.push_back({e.second.second, e.first.first, e.first.second});
    return out;
}

bool FieldSearch::fitMatches(const std::vector<Match>& matches, FieldLattice* L) const
{
    std::vector<LatticeMatch> m;
    m.reserve(matches.size());
    for (const Match& c : matches)
        m.push_back({blobs_[c.blob].centre, c.i, c.j});
    if (!oneRow())
        return L->fit(m);
    double mean = 0.0;
    std::vector<const LineRegion*> regions;
    for (const Match& c : matches) {
        mean += c.i + 0.5;
        regions.push_back(blobs_[c.blob].region);
    }
    mean /= double(std::max<size_t>(1, matches.size()));
    double h = stripCellHeight(regions, L->stepRight(mean, 0.5));
    if (!(h > 0.0))
        h = length(L->stepDown(mean, 0.5));
    return L->fitRow(m, h);
}

// Grows the lattice from the seed's cell outwards, doubling the reach each time and fitting the
// lattice anew to all regions on it, so that a keystone is followed cell by cell.
bool FieldSearch::grow(size_t seed, Vec u, Vec v, FieldLattice* L, std::vector<Match>* matches) const
{
    const Blob& s = blobs_[seed];
    *L = FieldLattice::affine(s.centre - 0.5 * u - 0.5 * v, u, v);
    const double pitch = std::min(length(u), oneRow() ? length(u) : length(v));
    double size = s.size;
    matches->clear();
    const double limit = double(std::max(columns_, rows_)) + 2.0;
    for (double reach = 2.0;; reach *= 2.0) {
        for (int round = 0; round < 3; ++round) {
            std::vector<Match> next = assign(*L, pitch, reach, size);
            if (next.size() < 2)
                return false;
            FieldLattice fitted = *L;
            if (!fitMatches(next, &fitted))
                return false;
            *L = fitted;
            const bool same = next.size() == matches->size()
                && std::equal(next.begin(), next.end(), matches->begin(), [](const Match& p, const Match& q) {
                       return p.blob == q.blob && p.i == q.i && p.j == q.j;
                   });
            *matches = std::move(next);
            std::vector<double> sizes;
            for (const Match& m : *matches)
                sizes.push_back(blobs_[m.blob].size);
            std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
            size = sizes[sizes.size() / 2];
            if (same)
                break;
        }
        if (reach > limit)
            break;
    }
    return true;
}

CellLook FieldSearch::look(const FieldLattice& L, int i, int j) const
{
    CellLook c;
    constexpr int kSamples = 4;
    double sum[3] = {0, 0, 0}, sum2[3] = {0, 0, 0};
    for (int a = 0; a < kSamples; ++a)
        for (int b = 0; b < kSamples; ++b) {
            const double s = i + 0.5 - 0.5 * kInner + kInner * a / (kSamples - 1);
            const double t = j + 0.5 - 0.5 * kInner + kInner * b / (kSamples - 1);
            const Vec p = L.map(s, t);
            if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < width_ && p.y < height_))
                return c;
            const unsigned int px = pixels_[size_t(p.y) * size_t(width_) + size_t(p.x)];
            const double ch[3] = {double((px >> 16) & 0xffu), double((px >> 8) & 0xffu), double(px & 0xffu)};
            for (int k = 0; k < 3; ++k) {
                sum[k] += ch[k];
                sum2[k] += ch[k] * ch[k];
            }
        }
    c.inImage = true;
    const double n = kSamples * kSamples;
    for (int k = 0; k < 3; ++k) {
        c.mean[k] = sum[k] / n;
        c.spread = std::max(c.spread, std::sqrt(std::max(0.0, sum2[k] / n - c.mean[k] * c.mean[k])));
    }
    c.uniform = c.spread <= kUniform;
    return c;
}

// The colour around the field: the median of the pixels just outside the outline of cells
// [i0, i1] x [j0, j1] (the board, a frame or the table).
CellLook FieldSearch::surroundings(const FieldLattice& L, int i0, int i1, int j0, int j1) const
{
    std::vector<double> channel[3];
    auto sample = [&](double s, double t) {
        const Vec p = L.map(s, t);
        if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < width_ && p.y < height_))
            return;
        const unsigned int px = pixels_[size_t(p.y) * size_t(width_) + size_t(p.x)];
        channel[0].push_back(double((px >> 16) & 0xffu));
        channel[1].push_back(double((px >> 8) & 0xffu));
        channel[2].push_back(double(px & 0xffu));
    };
    constexpr double kOut = 0.1;   // cells outside the outline
    for (double s = i0; s <= i1 + 1; s += 0.25) {
        sample(s, j0 - kOut);
        sample(s, j1 + 1 + kOut);
    }
    for (double t = j0; t <= j1 + 1; t += 0.25) {
        sample(i0 - kOut, t);
        sample(i1 + 1 + kOut, t);
    }
    CellLook c;
    if (channel[0].empty())
        return c;
    for (int k = 0; k < 3; ++k) {
        auto mid = channel[k].begin() + long(channel[k].size() / 2);
        std::nth_element(channel[k].begin(), mid, channel[k].end());
        c.mean[k] = *mid;
    }
    c.uniform = true;
    return c;
}

// How the cells of column (or row) index from cell from to cell to look, board being the colour
// around the field. With outward (-1 or 1), the line is the outermost of those taken for
// patches, and its cells must also stand out from the cells beyond it, away from the field.
Line FieldSearch::line(const FieldLattice& L, bool column, int index, int from, int to, const CellLook& board,
                       int outward) const
{
    int uniform = 0, pairs = 0, changes = 0, distinct = 0, apart = 0;
    CellLook last;
    for (int k = from; k <= to; ++k) {
        const CellLook c = column ? look(L, index, k) : look(L, k, index);
        if (c.uniform) {
            ++uniform;
            distinct += differ(c, board) ? 1 : 0;
            if (outward != 0) {
                const CellLook beyond = column ? look(L, index + outward, k) : look(L, k, index + outward);
                // Beyond the image nothing tells.
                apart += beyond.inImage && (!beyond.uniform || differ(c, beyond)) ? 1 : 0;
            }
            if (k > from && last.uniform) {
                ++pairs;
                changes += differ(c, last) ? 1 : 0;
            }
        }
        last = c;
    }
    // The patches of a line of the field are centred on its cells, so nearly all its cells are
    // uniform; a row of things spaced otherwise (a grey scale of another step beside the field)
    // has edges running through many of them.
    const int n = to - from + 1;
    if (4 * uniform < 3 * n)
        return Line::Other;
    // The table beyond the board: as even as the board, and like the table further out.
    if (outward != 0 && 4 * apart < 3 * uniform)
        return Line::Other;
    if (pairs >= 2 && changes >= kVaried * pairs)
        return Line::Patches;
    // Patches much alike along the line (pale ones, the single cell of a strip) still stand out
    // from the board.
    if (4 * distinct >= 3 * uniform && (pairs < 2 || changes > 0))
        return Line::Patches;
    return Line::Other;
}

// The first column (or row) of the field on the lattice, given the rows (columns) it spans. The
// lines holding a fair number of regions make the core of the field (a stray region on the
// lattice, a thing on the table, is no line of patches). A core wider than the field leaves the
// window holding the most regions, if nothing but a stray region lies beside it; a core
// narrower than the field is widened over lines of cells that are patches, on the one side
// where they are, up to lines that are not.
bool FieldSearch::placeAxis(const FieldLattice& L, const std::vector<Match>& matches, bool columns, int crossFrom,
                            int crossTo, const CellLook& board, int* start) const
{
    const int size = columns ? columns_ : rows_;
    const int n = crossTo - crossFrom + 1;
    std::map<int, int> count;   // regions per line
    for (const Match& m : matches) {
        const int cross = columns ? m.j : m.i;
        if (cross >= crossFrom && cross <= crossTo)
            ++count[columns ? m.i : m.j];
    }
    const int minCount = n >= 5 ? std::max(2, int(std::ceil(0.2 * n))) : 1;
    int lo = 1 << 30, hi = -(1 << 30);
    for (const auto& e : count)
        if (e.second >= minCount) {
            lo = std::min(lo, e.first);
            hi = std::max(hi, e.first);
        }
    if (lo > hi)
        return false;
    auto patches = [&](int index, int outward) {
        return line(L, columns, index, crossFrom, crossTo, board, outward) == Line::Patches;
    };
    if (hi - lo + 1 > size) {
        int best = -1, bestAt = lo, ties = 0;
        for (int a = lo; a + size - 1 <= hi; ++a) {
            int total = 0;
            for (auto it = count.lower_bound(a); it != count.end() && it->first < a + size; ++it)
                total += it->second;
            if (total > best) {
                best = total;
                bestAt = a;
                ties = 1;
            } else if (total == best) {
                ++ties;
            }
        }
        if (ties != 1)
            return false;
        // Beside the window, no line may hold nearly as many regions as the lines of the field
        // (a chart larger than the layout); a grey scale beside the field, or things on the
        // table, put a few regions on the lattice there.
        const double perLine = double(best) / size;
        for (const auto& e : count)
            if ((e.first < bestAt || e.first >= bestAt + size) && e.second > std::max(1.0, 0.6 * perLine))
                return false;
        *start = bestAt;
        return true;
    }
    const int missing = size - (hi - lo + 1);
    int found = 0;
    for (int a = lo - missing; a <= lo; ++a) {
        bool fits = true;
        for (int k = a; k < a + size && fits; ++k)
            if (k < lo || k > hi)
                fits = patches(k, k == a ? -1 : k == a + size - 1 ? 1 : 0);
        // Nothing patch-like beside the field: else it would be larger than the layout.
        // (A strip has no second row to tell, and the table above and below it is no row of
        // patches.)
        if (!fits || (size > 1 && (patches(a - 1, -1) || patches(a + size, 1))))
            continue;
        *start = a;
        ++found;
    }
    return found == 1;
}

bool FieldSearch::run(double* x, double* y)
{
    if (columns_ <= 0 || rows_ <= 0 || blobs_.size() < size_t(kMinRegions))
        return false;
    Vec u, v;
    if (!latticeVectors(&u, &v))
        return false;

    // The lattice holding the most regions, grown from the best-surrounded regions.
    const std::vector<size_t> candidates = seeds(u, v);
    std::vector<char> used(blobs_.size(), 0);
    FieldLattice L;
    std::vector<Match> matches;
    int attempts = 0;
    for (size_t seed : candidates) {
        if (used[seed])
            continue;
        if (++attempts > 3)
            break;
        FieldLattice grown;
        std::vector<Match> m;
        if (!grow(seed, u, v, &grown, &m))
            continue;
        for (const Match& c : m)
            used[c.blob] = 1;
        if (m.size() > matches.size()) {
            matches = std::move(m);
            L = grown;
        }
    }
    if (matches.size() < size_t(kMinRegions))
        return false;

    // The extent of the lattice's regions, cut to lines of more than a stray region (those of a
    // strip's only row are its cells).
    std::map<int, int> perColumn, perRow;
    for (const Match& m : matches) {
        ++perColumn[m.i];
        ++perRow[m.j];
    }
    auto core = [](const std::map<int, int>& count, int minCount, int* lo, int* hi) {
        *lo = 1 << 30;
        *hi = -(1 << 30);
        for (const auto& e : count)
            if (e.second >= minCount) {
                *lo = std::min(*lo, e.first);
                *hi = std::max(*hi, e.first);
            }
        return *lo <= *hi;
    };
    int i0, i1, j0, j1;
    if (!core(perColumn, oneRow() ? 1 : 2, &i0, &i1) || !core(perRow, 2, &j0, &j1))
        return false;
    const CellLook board = surroundings(L, i0, i1, j0, j1);
    int a = 0, b = 0;
    if (!placeAxis(L, matches, true, j0, j1, board, &a))
        return false;
    if (!placeAxis(L, matches, false, a, a + columns_ - 1, board, &b))
        return false;

    std::vector<Match> inField;
    for (Match m : matches) {
        m.i -= a;
        m.j -= b;
        if (m.i >= 0 && m.i < columns_ && m.j >= 0 && m.j < rows_)
            inField.push_back(m);
    }
    const int cells = columns_ * rows_;
    if (int(inField.size()) < std::max(kMinRegions, int(std::ceil(kMinShare * cells))))
        return false;
    L.moveOrigin(a, b);
    if (!fitMatches(inField, &L))
        return false;
    const double pitch = std::min(length(L.stepRight(0.5 * columns_, 0.5 * rows_)),
                                  oneRow() ? 1e300 : length(L.stepDown(0.5 * columns_, 0.5 * rows_)));
    double sum2 = 0.0;
    for (const Match& m : inField) {
        const double d = length(blobs_[m.blob].centre - L.centre(m.i, m.j));
        sum2 += d * d;
    }
    if (!(std::sqrt(sum2 / double(inField.size())) < kMaxResidual * pitch))
        return false;

    if (!cellsArePatches(L))
        return false;

    const Vec corners[4] = {L.map(0, 0), L.map(columns_, 0), L.map(0, rows_), L.map(columns_, rows_)};
    for (const Vec& c : corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return false;
    for (int k = 0; k < 4; ++k) {
        x[k] = corners[k].x;
        y[k] = corners[k].y;
    }
    return true;
}

// The cells of a field of patches are mostly uniform and change colour from one to the next
// (those of a strip stand out from the board); a lattice of things on a table is mostly table.
bool FieldSearch::cellsArePatches(const FieldLattice& L) const
{
    const int cells = columns_ * rows_;
    std::vector<CellLook> looks;
    looks.reserve(size_t(cells));
    for (int j = 0; j < rows_; ++j)
        for (int i = 0; i < columns_; ++i)
            looks.push_back(look(L, i, j));
    int uniform = 0, pairs = 0, changes = 0;
    for (int j = 0; j < rows_; ++j)
        for (int i = 0; i < columns_; ++i) {
            const CellLook& c = looks[size_t(j * columns_ + i)];
            if (!c.uniform)
                continue;
            ++uniform;
            for (const CellLook* n : {i + 1 < columns_ ? &looks[size_t(j * columns_ + i + 1)] : nullptr,
                                      j + 1 < rows_ ? &looks[size_t((j + 1) * columns_ + i)] : nullptr})
                if (n && n->uniform) {
                    ++pairs;
                    changes += differ(c, *n) ? 1 : 0;
                }
        }
    if (2 * uniform < cells)
        return false;
    if (!oneRow())
        return changes >= kVaried * pairs;
    // A strip's steps may differ little from one to the next, but they stand out from the board.
    const CellLook board = surroundings(L, 0, columns_ - 1, 0, 0);
    int distinct = 0;
    for (const CellLook& c : looks)
        distinct += differ(c, board) ? 1 : 0;
    return 4 * distinct >= 3 * uniform;
}

// True when the regions inside the field lie on its cells: a field laid over patches by a wrong
// lattice (a chart turned by a quarter turn, read with its rows as columns) has many of them
// between cells.
bool FieldSearch::regionsOnCells(const FieldLattice& L) const
{
    int inside = 0, onCell = 0;
    for (const Blob& b : blobs_) {
        double s = 0.0, t = 0.0;
        if (!L.cellCoordinates(b.centre, &s, &t) || s < 0.0 || t < 0.0 || s >= columns_ || t >= rows_)
            continue;
        const int i = int(std::floor(s)), j = int(std::floor(t));
        const double pitch = std::min(length(L.stepRight(i + 0.5, j + 0.5)),
                                      oneRow() ? 1e300 : length(L.stepDown(i + 0.5, j + 0.5)));
        // Small bits (noise, a speck) say nothing about the lattice.
        if (b.size < 0.25 * pitch)
            continue;
        ++inside;
        onCell += length(b.centre - L.centre(i, j)) < kOnCell * pitch ? 1 : 0;
    }
    const int cells = columns_ * rows_;
    return onCell >= std::max(2, int(std::ceil(kMinShare * cells))) && 4 * onCell >= 3 * inside;
}

bool FieldSearch::patchesBeside(const FieldLattice& L) const
{
    const CellLook board = surroundings(L, 0, columns_ - 1, 0, rows_ - 1);
    // A strip has no second row to tell, and the table above and below it is no row of patches.
    if (columns_ > 1
        && (line(L, true, -1, 0, rows_ - 1, board, -1) == Line::Patches
            || line(L, true, columns_, 0, rows_ - 1, board, 1) == Line::Patches))
        return true;
    return rows_ > 1
        && (line(L, false, -1, 0, columns_ - 1, board, -1) == Line::Patches
            || line(L, false, rows_, 0, columns_ - 1, board, 1) == Line::Patches);
}

} // namespace

bool cellsConfirmField(const std::vector<LineRegion>& regions, const unsigned int* pixels, int width, int height,
                       int columns, int rows, const double* x, const double* y)
{
    if (!pixels || !x || !y || width <= 0 || height <= 0 || columns <= 0 || rows <= 0)
        return false;
    if (double(columns) * double(rows) > double(1 << 16))
        return false;
    LatticeVec corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = {x[k], y[k]};
    // Upright, as the chart view turns the shot: rows run along the image's rows, not down
    // them (a field read sideways or mirrored would give each patch another's place).
    const double cone = std::tan(kConeDeg * 3.14159265358979323846 / 180.0);
    auto along = [cone](LatticeVec d) { return d.x > 0.0 && std::fabs(d.y) <= cone * d.x; };
    auto down = [cone](LatticeVec d) { return d.y > 0.0 && std::fabs(d.x) <= cone * d.y; };
    if (!along(corners[1] - corners[0]) || !along(corners[3] - corners[2]) || !down(corners[2] - corners[0])
        || !down(corners[3] - corners[1]))
        return false;
    FieldLattice L;
    if (!FieldLattice::throughCorners(corners, columns, rows, &L))
        return false;
    FieldSearch search(regions, pixels, width, height, columns, rows);
    return search.regionsOnCells(L) && search.cellsArePatches(L) && !search.patchesBeside(L);
}

bool findFieldOnLattice(const std::vector<LineRegion>& regions, const unsigned int* pixels, int width, int height,
                        int columns, int rows, double* x, double* y)
{
    if (!pixels || !x || !y || width <= 0 || height <= 0 || columns <= 0 || rows <= 0)
        return false;
    // A layout of thousands of patches each way is no chart.
    if (double(columns) * double(rows) > double(1 << 16))
        return false;
    FieldSearch search(regions, pixels, width, height, columns, rows);
    return search.run(x, y);
}
