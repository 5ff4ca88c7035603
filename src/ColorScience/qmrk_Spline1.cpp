// One-dimensional interpolating cubic spline.

#include "qmrk_Spline1.h"

qmrk_Spline1::qmrk_Spline1() = default;

qmrk_Spline1::qmrk_Spline1(const QMap<double, double>& points)
    : m_points(points)
{
}

qmrk_Spline1::qmrk_Spline1(const qmrk_Spline1& other)
{
    // A const call on another thread may be filling the source's cache, so its mutex is held
    // during the copy; the new object is still unshared and needs no lock.
    std::lock_guard<std::mutex> lock(other.m_cacheMutex);
    copyFrom(other);
}

qmrk_Spline1& qmrk_Spline1::operator=(const qmrk_Spline1& other)
{
    if (this != &other) {
        // Taking both mutexes in one scoped_lock avoids a deadlock when two threads assign a pair
        // of splines to each other. The self test keeps one mutex from being locked twice.
        std::scoped_lock lock(m_cacheMutex, other.m_cacheMutex);
        copyFrom(other);
    }
    return *this;
}

qmrk_Spline1::~qmrk_Spline1() = default;

// The caller holds the source's mutex. The cache is copied with the points, so a copy of an
// initialised spline need not solve again.
void qmrk_Spline1::copyFrom(const qmrk_Spline1& other)
{
    m_points = other.m_points;
    m_xCopy = other.m_xCopy;
    m_yCopy = other.m_yCopy;
    m_y2 = other.m_y2;
    m_naturalEnds = other.m_naturalEnds;
    m_initialised.store(other.m_initialised.load());
}

// Has to follow each change of m_points, or lookups would go on using the old points. The next
// lazy computation uses natural ends, so slope-0 ends must be chosen again with init(false).
void qmrk_Spline1::dropCache()
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_xCopy.clear();
    m_yCopy.clear();
    m_y2.clear();
    m_initialised.store(false);
}

void qmrk_Spline1::addPoint(double x, double y)
{
    m_points.insert(x, y);
    dropCache();
}

void qmrk_Spline1::removePoint(double x)
{
    m_points.remove(x);
    dropCache();
}

void qmrk_Spline1::add(const QMap<double, double>& points)
{
    // A point at an x already present replaces the old y.
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        m_points.insert(it.key(), it.value());
    dropCache();
}

void qmrk_Spline1::fill(const QMap<double, double>& points)
{
    m_points.clear();
    add(points);
}

void qmrk_Spline1::clear()
{
    m_points.clear();
    dropCache();
}

int qmrk_Spline1::size() const
{
    return m_points.size();
}

bool qmrk_Spline1::isEmpty() const
{
    return m_points.isEmpty();
}

double qmrk_Spline1::x(int i) const
{
    if (!ensureInitialised() || i < 0 || i >= m_xCopy.size())
        return 0.0;
    return m_xCopy[i];
}

double qmrk_Spline1::y(int i) const
{
    if (!ensureInitialised() || i < 0 || i >= m_yCopy.size())
        return 0.0;
    return m_yCopy[i];
}

double qmrk_Spline1::secondDerivative(int i) const
{
    if (!ensureInitialised() || i < 0 || i >= m_y2.size())
        return 0.0;
    return m_y2[i];
}

bool qmrk_Spline1::ensureInitialised() const
{
    // The acquire load pairs with the release store in initLocked: a thread that sees true also
    // sees the filled vectors. The second test, under the lock, spares a waiting thread from
    // solving again.
    if (m_initialised.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (!m_initialised.load(std::memory_order_relaxed))
        initLocked(true);
    return m_initialised.load(std::memory_order_relaxed);
}

void qmrk_Spline1::init(bool natural) const
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (m_initialised.load(std::memory_order_relaxed) && m_naturalEnds == natural)
        return;
    initLocked(natural);
}

// The tridiagonal system of a cubic spline's second derivatives, solved by forward elimination
// (u holds the decomposed right-hand side) and back substitution.
void qmrk_Spline1::initLocked(bool natural) const
{
    // The caller holds m_cacheMutex. With fewer than two points the flag stays false, which apply
    // takes as its one-point case.
    m_initialised.store(false, std::memory_order_relaxed);
    m_xCopy.clear();
    m_yCopy.clear();
    m_y2.clear();
    const int n = m_points.size();
    if (n < 2)
        return;
    m_xCopy.reserve(n);
    m_yCopy.reserve(n);
    // QMap yields distinct keys in ascending order, as the bisection in apply requires.
    for (auto it = m_points.cbegin(); it != m_points.cend(); ++it) {
        m_xCopy.append(it.key());
        m_yCopy.append(it.value());
    }
    const double* x = m_xCopy.constData();
    const double* y = m_yCopy.constData();
    QVector<double> y2(n, 0.0), u(n, 0.0);

    // Slope 0 at the first point; natural ends keep the zeros, which makes y2[0] zero.
    if (!natural) {
        y2[0] = -0.5;
        u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]));
    }
    for (int i = 1; i < n - 1; ++i) {
        // For points (0,0), (1,1), (2,0) with natural ends, sig is 0.5, p is 2 and u[1] becomes
        // -3, which is also the final y2[1].
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn = 0.0, un = 0.0;
    if (!natural) {
        qn = 0.5;
        un = (3.0 / (x[n - 1] - x[n - 2])) * (0.0 - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    // Until this pass y2 holds elimination multipliers, not second derivatives.
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];

    m_y2 = y2;
    m_naturalEnds = natural;
    m_initialised.store(true, std::memory_order_release);
}

double qmrk_Spline1::apply(double x, double factor) const
{
    if (m_points.isEmpty())
        return x;
    if (!ensureInitialised()) {
        // One point: the constant curve through it.
        double v = m_points.first();
        return factor != 1.0 ? v * factor : v;
    }
    const double* xs = m_xCopy.constData();
    const double* ys = m_yCopy.constData();
    const double* y2 = m_y2.constData();
    int lo = 0, hi = m_xCopy.size() - 1;
    // An x beyond the points ends in the first or last interval, where one weight turns negative
    // and the cubic extrapolates.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x < xs[mid])
            hi = mid;
        else
            lo = mid;
    }
    // The interval and the interpolation weights are single precision, as the curves were
    // originally tabulated; the sums are double.
    const float h = float(xs[hi] - xs[lo]);
    if (h == 0.0f)
        return (ys[hi] + ys[lo]) * 0.5;
    double result;
    if (ys[lo] == 1.0 && ys[hi] == 1.0) {
        result = 1.0;
    } else {
        const float a = float((xs[hi] - x) / h);
        const float b = float((x - xs[lo]) / h);
        const float a3 = a * a * a - a;
        const float b3 = b * b * b - b;
        const float h2 = h * h;
        // With the three points above, x = 0.5 gives 0.5 from the line plus 0.1875 from the
        // curvature, 0.6875.
        result = a * ys[lo] + b * ys[hi] + (a3 * y2[lo] + b3 * y2[hi]) * h2 / 6.0;
    }
    if (factor != 1.0)
        result *= factor;
    return result;
}

qmrk_Spline1 qmrk_Spline1::inverted() const
{
    QMap<double, double> swapped;
    // Ascending x makes later inserts overwrite earlier ones: (1,1) and (2,1) leave 1 -> 2.
    for (auto it = m_points.cbegin(); it != m_points.cend(); ++it)
        swapped.insert(it.value(), it.key());
    return qmrk_Spline1(swapped);
}
