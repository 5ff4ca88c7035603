// Bezier lookup curve: control points to an integer table.

#include "qmrk_BezierLut.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// Marks table entries that neither the head, a segment nor the tail reached.
constexpr double kUnset = -999999.0;

// A table position truncated toward zero, kept within -1..length so that points far outside
// 0..100 cannot overflow the integer conversion.
int truncPosition(double p, int length)
{
    // The negated comparison also catches NaN, for which an integer conversion would be undefined.
    // Values between -1 and 0 truncate to entry 0.
    if (!(p > -1.0))
        return -1;
    return p < double(length) ? int(p) : length;
}

} // namespace

qmrk_BezierLut::qmrk_BezierLut() = default;

qmrk_BezierLut::qmrk_BezierLut(const QMap<double, double>& points)
{
    add(points);
}

// The largest table value defaults to the last index, so 256 entries span 0 to 255.
qmrk_BezierLut::qmrk_BezierLut(int length)
    : m_tableLength(length), m_maxTableValue(length - 1)
{
}

qmrk_BezierLut::qmrk_BezierLut(int type, double power, int length)
    : m_power(power), m_type(type), m_tableLength(length), m_maxTableValue(length - 1)
{
}

qmrk_BezierLut::qmrk_BezierLut(int type, double power, int length, int maximum)
    : m_power(power), m_type(type), m_tableLength(length), m_maxTableValue(maximum)
{
}

// Const calls on other may be building its tables in another thread; holding its mutex prevents
// copying a half-filled cache.
qmrk_BezierLut::qmrk_BezierLut(const qmrk_BezierLut& other)
{
    std::lock_guard<std::mutex> lock(other.m_cacheMutex);
    copyFrom(other);
}

qmrk_BezierLut& qmrk_BezierLut::operator=(const qmrk_BezierLut& other)
{
    // The self test must come before the lock, because the same mutex cannot be taken twice.
    // scoped_lock acquires both without deadlock when two threads assign in opposite directions.
    if (this != &other) {
        std::scoped_lock lock(m_cacheMutex, other.m_cacheMutex);
        copyFrom(other);
    }
    return *this;
}

qmrk_BezierLut::~qmrk_BezierLut() = default;

// Callers hold the mutex of other. The mutex itself is not copied, and the atomic flags need an
// explicit load and store. Tables already built come along, so the copy need not compute them
// again.
void qmrk_BezierLut::copyFrom(const qmrk_BezierLut& other)
{
    m_points = other.m_points;
    m_xCopy = other.m_xCopy;
    m_yCopy = other.m_yCopy;
    m_initialised.store(other.m_initialised.load());
    m_computed.store(other.m_computed.load());
    m_power = other.m_power;
    m_type = other.m_type;
    m_tableLength = other.m_tableLength;
    m_inputLow = other.m_inputLow;
    m_inputHigh = other.m_inputHigh;
    m_outputLow = other.m_outputLow;
    m_outputHigh = other.m_outputHigh;
    m_pointScaleLow = other.m_pointScaleLow;
    m_pointScaleHigh = other.m_pointScaleHigh;
    m_minTableValue = other.m_minTableValue;
    m_maxTableValue = other.m_maxTableValue;
    m_intTable = other.m_intTable;
    m_valueTable = other.m_valueTable;
}

// --- points ---

void qmrk_BezierLut::dropCache()
{
    // Must follow each change of points or table settings, otherwise the flags would keep vouching
    // for old tables. The points are edited before this lock is taken, so the mutex orders lazy
    // builds among const calls but not edits against them.
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_xCopy.clear();
    m_yCopy.clear();
    m_intTable.clear();
    m_valueTable.clear();
    m_initialised.store(false);
    m_computed.store(false);
}

// The map is keyed by x: a second point at the same x replaces the first, and iteration yields the
// points in ascending x.
void qmrk_BezierLut::addPoint(double x, double y)
{
    m_points.insert(x, y);
    dropCache();
}

void qmrk_BezierLut::removePoint(double x)
{
    m_points.remove(x);
    dropCache();
}

void qmrk_BezierLut::add(const QMap<double, double>& points)
{
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        m_points.insert(it.key(), it.value());
    dropCache();
}

void qmrk_BezierLut::fill(const QMap<double, double>& points)
{
    m_points.clear();
    add(points);
}

void qmrk_BezierLut::clear()
{
    m_points.clear();
    dropCache();
}

int qmrk_BezierLut::size() const
{
    return m_points.size();
}

bool qmrk_BezierLut::isEmpty() const
{
    return m_points.isEmpty();
}

// Reads the sorted copy, which exists only from two points on; with a single point the result is
// 0.0 even for index 0.
double qmrk_BezierLut::x(int i) const
{
    if (!ensureInitialised() || i < 0 || i >= m_xCopy.size())
        return 0.0;
    return m_xCopy[i];
}

double qmrk_BezierLut::y(int i) const
{
    if (!ensureInitialised() || i < 0 || i >= m_yCopy.size())
        return 0.0;
    return m_yCopy[i];
}

// --- table settings ---

int qmrk_BezierLut::tableLength() const
{
    return m_tableLength;
}

void qmrk_BezierLut::setTableLength(int n)
{
    // An unchanged length keeps the computed tables.
    if (n == m_tableLength)
        return;
    m_tableLength = n;
    dropCache();
}

void qmrk_BezierLut::setMaxTableValue(int v)
{
    if (double(v) == m_maxTableValue)
        return;
    m_maxTableValue = v;
    dropCache();
}

// --- computation ---

bool qmrk_BezierLut::ensureInitialised() const
{
    // Fast path without the mutex: the acquire load pairs with the release store that ends
    // initLocked(), so a thread seeing true also sees the filled vectors. The flag is tested again
    // under the lock because another thread may have finished in between.
    if (m_initialised.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (!m_initialised.load(std::memory_order_relaxed))
        initLocked();
    return m_initialised.load(std::memory_order_relaxed);
}

bool qmrk_BezierLut::ensureComputed() const
{
    if (m_computed.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (!m_computed.load(std::memory_order_relaxed))
        computeLocked();
    return m_computed.load(std::memory_order_relaxed);
}

void qmrk_BezierLut::init() const
{
    ensureInitialised();
}

void qmrk_BezierLut::clearInit()
{
    dropCache();
}

void qmrk_BezierLut::compute() const
{
    ensureComputed();
}

void qmrk_BezierLut::initLocked() const
{
    m_xCopy.clear();
    m_yCopy.clear();
    m_intTable.clear();
    m_valueTable.clear();
    m_computed.store(false, std::memory_order_relaxed);
    m_initialised.store(false, std::memory_order_relaxed);
    // A curve needs two points. With fewer the flag stays false, so the getters return their
    // fallback values and the next call tries again.
    if (m_points.size() < 2)
        return;
    m_xCopy.reserve(m_points.size());
    m_yCopy.reserve(m_points.size());
    for (auto it = m_points.cbegin(); it != m_points.cend(); ++it) {
        m_xCopy.append(it.key());
        m_yCopy.append(it.value());
    }
    const int length = std::max(m_tableLength, 0);
    m_intTable.fill(0, length);
    m_valueTable.fill(0.0, length);
    // Set last, since readers that see this flag use the vectors without locking.
    m_initialised.store(true, std::memory_order_release);
}

void qmrk_BezierLut::computeLocked() const
{
    // Runs with the mutex held, so it calls initLocked() directly; ensureInitialised() would lock
    // the mutex a second time. Even the plain ramp of type 1 therefore needs two points.
    if (!m_initialised.load(std::memory_order_relaxed))
        initLocked();
    if (!m_initialised.load(std::memory_order_relaxed))
        return;

    const int L = std::max(m_tableLength, 0);
    const double tMin = m_minTableValue;
    const double tMax = m_maxTableValue;
    const int n = m_xCopy.size();
    QVector<double>& value = m_valueTable;

    if (m_type == 1) {
        // A one-entry ramp has no step; it holds its start.
        for (int i = 0; i < L; ++i)
            value[i] = L > 1 ? double(i) / double(L - 1) * tMax : 0.0;
    } else {
        // Longer tables need finer steps so that several curve samples fall into an entry. One
        // segment across 256 entries advances about 255 * 0.001 = 0.26 entries per step.
        const double dt = L <= 256 ? 0.001 : (L <= 4096 ? 0.0001 : 0.00001);
        const double inSpan = m_inputHigh - m_inputLow;
        const double scaleSpan = m_pointScaleHigh - m_pointScaleLow;
        // Maps a point's x to a fractional table index: with an input range of 0 to 100 and 256
        // entries, x = 50 lands on 127.5. level() does the same for y on the output scale.
        auto position = [&](int k) { return (L - 1) * (m_xCopy[k] - m_inputLow) / inSpan; };
        auto level = [&](int k) {
            return (m_yCopy[k] - m_pointScaleLow) * (tMax - tMin) / scaleSpan + tMin;
        };

        value.fill(kUnset);

        // Head: everything left of the first point holds its level, whole percent only.
        const int f = truncPosition(position(0), L);
        const double head = std::trunc(m_yCopy[0]) * (tMax - tMin) / scaleSpan + tMin;
        for (int i = 0; i <= f && i < L; ++i)
            value[i] = head;

        // Segments: each table entry gets the mean of the curve samples that fall into it,
        // seeded with the previous entry so the table stays smooth where samples are sparse.
        int c = f;
        for (int k = 0; k + 1 < n; ++k) {
            const double a = position(k), A = position(k + 1);
            const double Ya = level(k), YA = level(k + 1);
            // The outer neighbours set the slopes at both ends of the segment. Where one is
            // missing, the segment's own end stands in, so a curve of two points becomes a
            // straight line.
            const double d = k > 0 ? position(k - 1) : a;
            const double e = k > 0 ? level(k - 1) : Ya;
            const double g = k + 2 < n ? position(k + 2) : A;
            const double h = k + 2 < n ? level(k + 2) : YA;
            const double c1x = a + (A - a) * 0.25;
            const double c2x = a + (A - a) * 0.75;
            // The slope at a point is that of the chord between its neighbours. For positions 0,
            // 100, 200 with levels 0, 50, 200 the first segment gets c1y = 50 * 25 / 100 = 12.5
            // and c2y = 50 - 200 * 25 / 200 = 25. The comparisons avoid dividing by zero, as with
            // a one-entry table, where all positions are 0.
            const double c1y = A == d ? Ya : Ya + (YA - e) * (c1x - a) / (A - d);
            const double c2y = g == a ? YA : YA - (h - Ya) * (A - c2x) / (g - a);
            const double xs[4] = {a, c1x, c2x, A};
            const double ys[4] = {Ya, c1y, c2y, YA};

            double s = 0.0;
            int m = 0;
            // Running slightly past 1 ensures that the segment's end is sampled although t
            // accumulates rounding errors.
            for (double t = 0.0; t <= 1.01; t += dt) {
                double bx = 0.0, by = 0.0;
                BezFunc4(t, xs, ys, &bx, &by);
                // Entry c collects samples up to c + 0.5; the first one beyond closes it. A seed
                // of 20 followed by 21 and 22 stores 21, which then seeds the next entry.
                if (bx > c + 0.5) {
                    const double v = m > 0 ? s / m : by;
                    if (c < L) {
                        // Entry 0 stays as the head left it, and the test also blocks index -1,
                        // where c starts if the first point lies left of the table.
                        if (c > 0)
                            value[c] = v;
                        ++c;
                    }
                    s = v;
                    m = 1;
                } else {
                    s += by;
                    ++m;
                }
            }
        }

        // Tail: everything from the last point on holds its level.
        const double tail = level(n - 1);
        // Runs after the segments and overwrites what their overshoot wrote beyond the last point.
        for (int i = std::max(truncPosition(position(n - 1), L), 0); i < L; ++i)
            value[i] = tail;
    }

    for (int i = 0; i < L; ++i) {
        // Limits and power affect only the integer table; m_valueTable, which apply() reads, keeps
        // the values from before this step. With power 2 and a maximum of 255, 128 becomes 128 *
        // 128 / 255 = 64.25 and is stored as 64.
        double v = std::max(std::min(value[i], tMax), tMin);
        if (m_type != 0 && tMax > 0.0)
            v = std::pow(v / tMax, m_power) * tMax;
        m_intTable[i] = qRound(v);
    }
    m_computed.store(true, std::memory_order_release);
}

QVector<int> qmrk_BezierLut::table() const
{
    if (!ensureComputed())
        return {};
    return m_intTable;
}

// Maps x in 0..1 to a level relative to the table maximum by linear interpolation. With 256
// entries, x = 0.5 gives u = 127.5 and thus the mean of entries 127 and 128.
double qmrk_BezierLut::apply(double x) const
{
    if (!ensureComputed())
        return 0.0;
    const int L = m_tableLength;
    const double tMax = m_maxTableValue;
    if (tMax <= 0.0 || L <= 0 || m_valueTable.size() != L)
        return 0.0;
    // NaN counts as 0, like everything below the range.
    x = x > 0.0 ? std::min(x, 1.0) : 0.0;
    const double u = x * (L - 1);
    const int i = int(u);
    const double f = u - i;
    const double* v = m_valueTable.constData();
    // At x = 1, i is already the last entry, so the index i + 1 has to be limited.
    return ((1.0 - f) * v[std::min(i, L - 1)] + f * v[std::min(i + 1, L - 1)]) / tMax;
}

// --- Bezier helpers ---

void qmrk_BezierLut::BezFunc4(double t, const double xs[4], const double ys[4], double* x, double* y)
{
    // The weights sum to 1 for any t, including the values just above 1 that computeLocked()
    // passes. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const double u = 1.0 - t;
    const double w0 = u * u * u;
    const double w1 = 3.0 * t * u * u;
    const double w2 = 3.0 * t * t * u;
    const double w3 = t * t * t;
    *x = w0 * xs[0] + w1 * xs[1] + w2 * xs[2] + w3 * xs[3];
    *y = w0 * ys[0] + w1 * ys[1] + w2 * ys[2] + w3 * ys[3];
}

// General form for n control points. Too many points return false and no points return true, both
// with the outputs at 0.
bool qmrk_BezierLut::BezFunc(int n, double t, const double* xs, const double* ys, double* x, double* y)
{
    *x = 0.0;
    *y = 0.0;
    if (n > kMaxBezierPoints)
        return false;
    if (n <= 0)
        return true;
    // top / (j! * (n - 1 - j)!) is the binomial coefficient: for n = 4 and j = 1 it is 6 / (1 * 2)
    // = 3, as in BezFunc4(). Beyond 13 points Factorial() would return 0 here, so kMaxBezierPoints
    // must not exceed that.
    const double top = Factorial(n - 1);
    for (int j = 0; j < n; ++j) {
        const double tj = j > 0 ? std::pow(t, j) : 1.0;
        const double uj = n - 1 - j > 0 ? std::pow(1.0 - t, n - 1 - j) : 1.0;
        const double w = tj * uj * top / (double(Factorial(j)) * double(Factorial(n - 1 - j)));
        *x += xs[j] * w;
        *y += ys[j] * w;
    }
    return true;
}

int qmrk_BezierLut::Factorial(int n)
{
    // 12! = 479001600 is the largest factorial that fits a 32-bit int.
    if (n > 12)
        return 0;
    int f = 1;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}
