#include "Curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Marks entries no segment reached.
constexpr float kUnset = -999999.0f;

int clampedCount(int16_t n)
{
    return std::clamp<int>(n, 0, Curves::cMaxControls);
}

// Rounds halves away from zero into the 16-bit range.
uint16_t toTable16(double v)
{
    const double r = v < 0.0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5);
    if (!(r > 0.0))
        return 0;
    return r >= 65535.0 ? 65535 : uint16_t(r);
}

// (table high - v), truncated, kept within the 16-bit range.
uint16_t mirrored(float high, uint16_t v)
{
    const double r = std::trunc(double(high) - v);
    if (!(r > 0.0))
        return 0;
    return r >= 65535.0 ? 65535 : uint16_t(r);
}

// Where the control points of a curve lie in its table: position P and level V of each.
struct ControlGeometry
{
    int n = 0;
    double P[Curves::cMaxControls];
    double V[Curves::cMaxControls];
    double ys[Curves::cMaxControls];
    double xr = 0, yr = 0, tr = 0;
};

struct Ranges
{
    float xLow, xHigh, yLow, yHigh, outputLow, outputHigh, tableLow, tableHigh;
};

ControlGeometry geometryOf(const float* cx, const float* cy, int n, long L, const Ranges& r)
{
    ControlGeometry g;
    g.n = n;
    g.xr = double(r.xHigh) - r.xLow;
    g.yr = double(r.yHigh) - r.yLow;
    g.tr = double(r.tableHigh) - r.tableLow;
    for (int k = 0; k < n; ++k) {
        g.ys[k] = cy[k] * (double(r.outputHigh) - r.outputLow) / 100.0 + r.outputLow;
        g.P[k] = double(L - 1) * cx[k] / g.xr;
        g.V[k] = (r.yLow + g.ys[k]) * g.tr / g.yr + r.tableLow;
    }
    return g;
}

Ranges rangesOf(const Curves& c)
{
    return {c.xLow, c.xHigh, c.yLow, c.yHigh, c.outputLow, c.outputHigh, c.tableLow, c.tableHigh};
}

// Level of the entries before the first control point.
float headLevel(const ControlGeometry& g, const Ranges& r)
{
    return float(r.tableLow + std::trunc(r.yLow + g.ys[0]) * g.tr / g.yr);
}

// A table value as fillTable16 stores it without a gamma.
uint16_t stored16(float value, float tableLow, float tableHigh)
{
    double v = value;
    if (v > tableHigh)
        v = tableHigh;
    if (v < tableLow)
        v = tableLow;
    return toTable16(v);
}

// The parameter step of the sampled Bezier segments: finer for longer tables.
float bezierStep(long L)
{
    return L <= 256 ? 0.001f : (L <= 4096 ? 0.0001f : 0.00001f);
}

// One cubic Bezier per segment whose inner control points follow the neighbouring chords, so the
// curve passes through every control point with a continuous slope.
struct Segment
{
    double a, A, Ya, YA, c1x, c1y, c2x, c2y;

    void at(float t, double& bx, double& by) const
    {
        const double u = 1.0 - t;
        const double w0 = u * u * u, w1 = 3.0 * t * u * u, w2 = 3.0 * t * t * u,
                     w3 = double(t) * t * t;
        bx = w0 * a + w1 * c1x + w2 * c2x + w3 * A;
        by = w0 * Ya + w1 * c1y + w2 * c2y + w3 * YA;
    }
};

Segment segmentOf(const ControlGeometry& g, int k)
{
    const double* P = g.P;
    const double* V = g.V;
    const int n = g.n;
    Segment s;
    s.a = P[k];
    s.A = P[k + 1];
    s.Ya = V[k];
    s.YA = V[k + 1];
    const double d = k > 0 ? P[k - 1] : s.a;
    const double e = k > 0 ? V[k - 1] : s.Ya;
    const double g2 = k + 2 < n ? P[k + 2] : s.A;
    const double h = k + 2 < n ? V[k + 2] : s.YA;
    s.c1x = s.a + 0.25 * (s.A - s.a);
    s.c2x = s.a + 0.75 * (s.A - s.a);
    s.c1y = (s.A == d) ? s.Ya : s.Ya + (s.YA - e) * (s.c1x - s.a) / (s.A - d);
    s.c2y = (g2 == s.a) ? s.YA : s.YA - (h - s.Ya) * (s.A - s.c2x) / (g2 - s.a);
    return s;
}

// The parameter values t = 0, dt, 2 dt, ... (summed in single precision, up to 1.01) at which
// every segment is sampled, addressable by step number. Single-precision sums advance by a
// constant amount within each binade, so a handful of runs hold them all exactly.
class ParameterSteps
{
public:
    explicit ParameterSteps(float dt)
    {
        std::vector<float> all;
        for (float t = 0.0f; t <= 1.01f; t += dt)
            all.push_back(t);
        count_ = long(all.size());
        // Each run is checked value by value, so at() gives exactly the summed values.
        for (long j = 0; j < count_;) {
            const Run r = {j, double(all[j]), j + 1 < count_ ? double(all[j + 1]) - all[j] : 0.0};
            long k = j + 1;
            while (k < count_ && float(r.t0 + double(k - j) * r.d) == all[k])
                ++k;
            runs_.push_back(r);
            j = k;
        }
    }

    long count() const { return count_; }

    float at(long j) const
    {
        const auto next = std::upper_bound(runs_.begin(), runs_.end(), j,
                                           [](long v, const Run& r) { return v < r.j0; });
        const Run& run = *(next - 1);
        return float(run.t0 + double(j - run.j0) * run.d);
    }

private:
    struct Run
    {
        long j0;
        double t0, d;
    };
    std::vector<Run> runs_;
    long count_ = 0;
};

const ParameterSteps& parameterSteps(float dt)
{
    // Built once per step size and only read afterwards (thread-safe static initialisation).
    static const ParameterSteps coarse(0.001f), middle(0.0001f), fine(0.00001f);
    return dt == 0.001f ? coarse : (dt == 0.0001f ? middle : fine);
}

// The table entry the sampled segments write: the mean of the samples that fall on it, starting
// from the value of the entry before (whose weight halves the noise of short entries).
struct EntryWalker
{
    const Segment& seg;
    const ParameterSteps& steps;
    long L;

    // The first step at which the segment passes position p (x > p), or steps.count().
    long firstStepPast(double p) const
    {
        long lo = 0, hi = steps.count();
        while (lo < hi) {
            const long mid = (lo + hi) / 2;
            double bx, by;
            seg.at(steps.at(mid), bx, by);
            if (bx > p)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    // Value written to entry e, walking from step j with the running state (s, m, c).
    bool walk(long j, double s, long m, long c, long e, double& value) const
    {
        for (; j < steps.count(); ++j) {
            double bx, by;
            seg.at(steps.at(j), bx, by);
            if (bx > double(c) + 0.5) {
                const double v = m == 0 ? by : s / double(m);
                if (c >= L)
                    return false;
                if (c == e) {
                    value = v;
                    return true;
                }
                ++c;
                s = v;
                m = 1;
            } else {
                s += by;
                ++m;
            }
        }
        return false;
    }
};

}  // namespace

Curves::Curves(long n, short* status)
{
    construct(0, -1.0f, n, float(n - 1), status);
}

Curves::Curves(short type, float gamma, long n, short* status)
{
    construct(type, gamma, n, float(n - 1), status);
}

Curves::Curves(short type, float gamma, long n, long high, short* status)
{
    construct(type, gamma, n, float(high), status);
}

Curves::~Curves()
{
    mDispose();
}

void Curves::construct(short t, float g, long n, float high, short* status)
{
    gamma = g;
    type = t;
    length = n;
    tableHigh = high;
    table16 = nullptr;
    tableFloat = nullptr;
    const short s = mInit();
    if (status)
        *status = s;
}

short Curves::mInit()
{
    mDispose();  // a second mInit must not leak the tables of the first
    controlCount = 5;
    for (int k = 0; k < 5; ++k)
        controlX[k] = controlY[k] = 25.0f * k;
    xLow = yLow = outputLow = 0.0f;
    xHigh = yHigh = outputHigh = 100.0f;
    tableLow = 0.0f;
    if (length < 1)
        return cOutOfRange;
    tableFloat = static_cast<float*>(std::malloc(sizeof(float) * size_t(length)));
    if (!tableFloat)
        return cOutOfMemory;
    table16 = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * size_t(length)));
    if (!table16)
        return cOutOfMemory;
    mCompute();
    return cOK;
}

void Curves::mDispose()
{
    std::free(table16);
    std::free(tableFloat);
    table16 = nullptr;
    tableFloat = nullptr;
}

void Curves::mCompute()
{
    if (type == 0)
        gamma = -1.0f;
    if (!tableFloat || !table16 || length < 1)
        return;
    if (type == 1) {
        const long top = length - 1;
        for (long i = 0; i < length; ++i)
            tableFloat[i] = top > 0 ? (float(i) / float(top)) * tableHigh : 0.0f;
    } else {
        computeControlCurve();
    }
    fillTable16(type != 0);
}

void Curves::mCompute(bool bezier)
{
    mCompute();
    if (!bezier || !tableFloat || !table16 || length < 1)
        return;
    gamma = -1.0f;
    computeBezier();
    fillTable16(false);
}

void Curves::computeControlCurve()
{
    const long L = length;
    const int n = clampedCount(controlCount);
    const Ranges r = rangesOf(*this);
    const ControlGeometry g = geometryOf(controlX, controlY, n, L, r);
    const float dt = bezierStep(L);

    for (long i = 0; i < L; ++i)
        tableFloat[i] = kUnset;
    if (n == 0)
        return;

    // Head: everything up to the first control point at its (whole-number) level.
    const long f = long(std::trunc(g.P[0]));
    if (f >= 0) {
        const float head = headLevel(g, r);
        for (long i = 0; i <= f && i < L; ++i)
            tableFloat[i] = head;
    }
    if (n < 2)
        return;

    // Each entry is the mean of the segment samples that fall on it.
    long c = f;
    for (int k = 0; k <= n - 2; ++k) {
        const Segment seg = segmentOf(g, k);
        double s = 0.0;
        long m = 0;
        for (float t = 0.0f; t <= 1.01f; t += dt) {
            double bx, by;
            seg.at(t, bx, by);
            if (bx > double(c) + 0.5) {
                const double value = m == 0 ? by : s / double(m);
                if (c < L) {
                    if (c >= 0)
                        tableFloat[c] = float(value);
                    ++c;
                }
                s = value;
                m = 1;
            } else {
                s += by;
                ++m;
            }
        }
    }

    // Tail: from the last control point on at its level.
    const long tailStart = std::max(0L, long(std::trunc(g.P[n - 1])));
    for (long i = tailStart; i < L; ++i)
        tableFloat[i] = float(g.V[n - 1]);
}

void Curves::computeBezier()
{
    const long L = length;
    const int n = clampedCount(controlCount);
    const double xr = double(xHigh) - xLow;
    const double yr = double(yHigh) - yLow;
    const double tr = double(tableHigh) - tableLow;
    const float dt = L <= 4096 ? 0.0001f : 0.00001f;

    for (long i = 0; i < L; ++i)
        tableFloat[i] = kUnset;
    if (n == 0)
        return;

    // Bernstein weights C(m, k) t^k (1-t)^(m-k) of degree m = n - 1. The binomial coefficients
    // come from the recurrence C(m, k+1) = C(m, k) (m - k) / (k + 1) in double precision, which
    // stays exact far beyond the 20 points where 64-bit factorials overflow (C(100, 50) ~ 1e29).
    const int deg = n - 1;
    double binom[cMaxControls];
    binom[0] = 1.0;
    for (int k = 0; k < deg; ++k)
        binom[k + 1] = binom[k] * double(deg - k) / double(k + 1);

    double powT[cMaxControls], powU[cMaxControls];
    for (float t = 0.0f; t <= 1.01f; t += dt) {
        const double u = 1.0 - t;
        powT[0] = powU[0] = 1.0;
        for (int k = 1; k <= deg; ++k) {
            powT[k] = powT[k - 1] * t;
            powU[k] = powU[k - 1] * u;
        }
        double bx = 0.0, by = 0.0;
        for (int k = 0; k <= deg; ++k) {
            const double w = binom[k] * powT[k] * powU[deg - k];
            bx += w * controlX[k];
            by += w * controlY[k];
        }
        const double pos = std::trunc(double(L - 1) * bx / xr);
        if (!(pos >= 0.0))
            continue;  // before the table (or no range): nothing to write
        const long i = pos > double(L - 1) ? L - 1 : long(pos);
        tableFloat[i] = float((yLow + by) * tr / yr + tableLow);
    }
}

void Curves::fillTable16(bool applyGamma)
{
    const double high = tableHigh;
    for (long i = 0; i < length; ++i) {
        double v = tableFloat[i];
        if (v > high)
            v = high;
        if (v < tableLow)
            v = tableLow;
        if (applyGamma) {
            const double base = high != 0.0 ? v / high : 0.0;
            if (base > 0.0)
                v = std::pow(base, double(gamma)) * high;
            else if (gamma > 0.0f)
                v = 0.0;
            else
                // 0 to the power 0 is 1; to a negative power it is inf, whose conversion to an
                // integer is undefined: take the limit the entries next to it approach.
                v = gamma == 0.0f ? high : 65535.0;
        }
        table16[i] = toTable16(v);
    }
}

void Curves::mControls(const float* x, const float* y, short n)
{
    const int count = std::clamp<int>(n, 0, cMaxControls);
    for (int k = 0; k < count; ++k) {
        controlX[k] = x[k];
        controlY[k] = y[k];
    }
    controlCount = int16_t(count);
    mCompute();
}

short Curves::mCopy(Curves* dst) const
{
    if (dst == this)
        return cOK;
    const bool haveTables = tableFloat && table16 && length > 0;
    if (haveTables && (dst->length != length || !dst->tableFloat || !dst->table16)) {
        float* f = static_cast<float*>(std::malloc(sizeof(float) * size_t(length)));
        uint16_t* t = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * size_t(length)));
        if (!f || !t) {
            std::free(f);
            std::free(t);
            return cOutOfMemory;
        }
        dst->mDispose();
        dst->tableFloat = f;
        dst->table16 = t;
    }
    dst->gamma = gamma;
    dst->type = type;
    dst->length = length;
    dst->controlCount = controlCount;
    dst->xLow = xLow;
    dst->xHigh = xHigh;
    dst->yLow = yLow;
    dst->yHigh = yHigh;
    dst->outputLow = outputLow;
    dst->outputHigh = outputHigh;
    dst->tableLow = tableLow;
    const int n = clampedCount(controlCount);
    std::memcpy(dst->controlX, controlX, sizeof(float) * size_t(n));
    std::memcpy(dst->controlY, controlY, sizeof(float) * size_t(n));
    if (haveTables) {
        std::memcpy(dst->tableFloat, tableFloat, sizeof(float) * size_t(length));
        std::memcpy(dst->table16, table16, sizeof(uint16_t) * size_t(length));
    }
    return cOK;
}

float Curves::mInterpolate(float x) const
{
    if (!tableFloat || length < 1)
        return 0.0f;
    if (!(x > 0.0f))  // below the table (or NaN): its first entry
        return tableFloat[0];
    const long top = length - 1;
    if (x >= float(top))
        return tableFloat[top];
    const long i = long(x);
    const float f = x - float(i);
    return (1.0f - f) * tableFloat[i] + f * tableFloat[std::min(i + 1, top)];
}

short Curves::mControlEntries16(const float* x, const float* y, short n, long length,
                                const long* index, uint16_t* out, int count)
{
    const int nc = std::clamp<int>(n, 0, cMaxControls);
    const Ranges r = {0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, float(length - 1)};
    const ControlGeometry g = geometryOf(x, y, nc, length, r);
    const float dt = bezierStep(length);

    // The walk below relies on each segment advancing steadily by well under one entry per
    // step; any other curve is built whole.
    bool direct = length >= 2 && nc >= 2;
    for (int k = 0; direct && k + 1 < nc; ++k)
        direct = x[k + 1] > x[k] && (g.P[k + 1] - g.P[k]) * 1.125 * dt * 1.01 < 0.5;
    for (int i = 0; direct && i < count; ++i)
        direct = index[i] >= 0 && index[i] < length;

    if (direct) {
        const ParameterSteps& steps = parameterSteps(dt);
        // The first entry each segment writes: where the one before stopped (its samples run
        // to t = 1.01, a little past its end point).
        long begin[cMaxControls];
        const long f = long(std::trunc(g.P[0]));
        begin[0] = f;
        for (int k = 0; k + 1 < nc; ++k) {
            double bx, by;
            segmentOf(g, k).at(steps.at(steps.count() - 1), bx, by);
            long c = begin[k];
            while (c < length && bx > double(c) + 0.5)
                ++c;
            begin[k + 1] = c;
        }
        const long tailStart = std::max(0L, long(std::trunc(g.P[nc - 1])));
        for (int i = 0; direct && i < count; ++i) {
            const long e = index[i];
            float v = kUnset;
            int k = 0;
            while (k + 1 < nc && !(e >= begin[k] && e < begin[k + 1]))
                ++k;
            if (e >= tailStart) {
                v = float(g.V[nc - 1]);
            } else if (k + 1 < nc) {
                // Each entry starts from the one before with weight 1 among its many samples,
                // so an entry's dependence on one far back fades below double precision within
                // a few dozen entries: the walk starts there from an estimate.
                const Segment seg = segmentOf(g, k);
                const EntryWalker walker{seg, steps, length};
                const double fewest = 1.0 / (1.125 * (seg.A - seg.a) * dt);
                const long back = long(std::ceil(20.0 / std::log10(2.0 + fewest))) + 2;
                double value = 0.0;
                if (e - back <= begin[k]) {
                    direct = walker.walk(0, 0.0, 0, begin[k], e, value);
                } else {
                    const long b = e - back;
                    const long j = walker.firstStepPast(double(b - 1) + 0.5);
                    double bx, by;
                    seg.at(steps.at(std::min(j, steps.count() - 1)), bx, by);
                    direct = walker.walk(j + 1, by, 1, b, e, value);
                }
                v = float(value);
            } else if (e <= f) {
                v = headLevel(g, r);
            }
            out[i] = stored16(v, r.tableLow, r.tableHigh);
        }
        if (direct)
            return cOK;
    }

    short status = cOK;
    Curves whole(length, &status);
    if (status != cOK)
        return status;
    whole.mControls(x, y, n);
    for (int i = 0; i < count; ++i)
        out[i] = index[i] >= 0 && index[i] < length ? whole.table16[index[i]] : 0;
    return cOK;
}

void InvertCurves(Curves** source, Curves** destination, short n)
{
    for (int i = 0; i < n; ++i) {
        Curves* src = source[i];
        Curves* dst = destination[i];
        if (!src || !dst || src->mCopy(dst) != Curves::cOK)
            continue;
        const int m = clampedCount(dst->controlCount);
        for (int k = 0; k < m; ++k)
            std::swap(dst->controlX[k], dst->controlY[k]);
        if (dst->table16)
            for (long k = 0; k < dst->length; ++k)
                dst->table16[k] = mirrored(dst->tableHigh, dst->table16[k]);
    }
}

short FlipCurves(Curves** curves, short n)
{
    // One working copy as long as the longest table: no fixed size to overrun, and when it
    // cannot be had no curve has been changed yet.
    long longest = 0;
    for (int i = 0; i < n; ++i)
        if (curves[i] && curves[i]->table16)
            longest = std::max(longest, curves[i]->length);
    if (longest < 1)
        return Curves::cOK;
    uint16_t* work = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * size_t(longest)));
    if (!work)
        return Curves::cOutOfMemory;

    for (int i = 0; i < n; ++i) {
        Curves* c = curves[i];
        if (!c || !c->table16 || c->length < 1)
            continue;
        std::memcpy(work, c->table16, sizeof(uint16_t) * size_t(c->length));
        for (long k = 0; k < c->length; ++k)
            c->table16[k] = mirrored(c->tableHigh, work[c->length - 1 - k]);

        const int m = clampedCount(c->controlCount);
        float x[Curves::cMaxControls], y[Curves::cMaxControls];
        for (int j = 0; j < m; ++j) {
            x[j] = c->xHigh - c->controlX[m - 1 - j];
            y[j] = c->yHigh - c->controlY[m - 1 - j];
        }
        std::memcpy(c->controlX, x, sizeof(float) * size_t(m));
        std::memcpy(c->controlY, y, sizeof(float) * size_t(m));
    }
    std::free(work);
    return Curves::cOK;
}
