// The tone curve of a DNG camera profile.

#include "DcpToneCurve.h"

#include <algorithm>
#include <cmath>

qmrk_GradationCurve::qmrk_GradationCurve(const qmrk_GradationCurve& other)
{
    *this = other;
}

qmrk_GradationCurve& qmrk_GradationCurve::operator=(const qmrk_GradationCurve& other)
{
    if (this == &other)
        return *this;
    // The other curve may be filling a table in another thread; its lock makes the copy whole.
    std::scoped_lock lock(mLutMutex, other.mLutMutex);
    mPoints = other.mPoints;
    mPointList = other.mPointList;
    const bool r8 = other.mLut8Ready.load(std::memory_order_acquire);
    const bool r16 = other.mLut16Ready.load(std::memory_order_acquire);
    mLut8 = r8 ? other.mLut8 : std::vector<double>();
    mLut16 = r16 ? other.mLut16 : std::vector<double>();
    mLut8Ready.store(r8, std::memory_order_release);
    mLut16Ready.store(r16, std::memory_order_release);
    return *this;
}

void qmrk_GradationCurve::dropTables()
{
    std::lock_guard<std::mutex> lock(mLutMutex);
    mLut8Ready.store(false, std::memory_order_release);
    mLut16Ready.store(false, std::memory_order_release);
    mLut8.clear();
    mLut16.clear();
}

void qmrk_GradationCurve::addPoint(double x, double y)
{
    // A NaN key would break the ordering that every lookup's search relies on.
    if (std::isnan(x))
        return;
    mPoints.insert(x, y);
    convertPointMapToVector();
}

void qmrk_GradationCurve::addPoints(const std::vector<QPointF>& points)
{
    for (const QPointF& p : points)
        if (!std::isnan(p.x()))
            mPoints.insert(p.x(), p.y());
    convertPointMapToVector();
}

void qmrk_GradationCurve::clear()
{
    mPoints.clear();
    convertPointMapToVector();
}

void qmrk_GradationCurve::convertPointMapToVector()
{
    mPointList.clear();
    mPointList.reserve(static_cast<size_t>(mPoints.size()));
    for (auto it = mPoints.constBegin(); it != mPoints.constEnd(); ++it)
        mPointList.emplace_back(it.key(), it.value());
    dropTables();
}

double qmrk_GradationCurve::x(int i) const
{
    return (i >= 0 && static_cast<size_t>(i) < mPointList.size()) ? mPointList[size_t(i)].x() : 0.0;
}

double qmrk_GradationCurve::y(int i) const
{
    return (i >= 0 && static_cast<size_t>(i) < mPointList.size()) ? mPointList[size_t(i)].y() : 0.0;
}

// The value at x; segment is the index of the segment's left point where the search starts and
// is left at the segment found (a forward walk for rising inputs, as in fillLut).
double qmrk_GradationCurve::valueAt(double x, int& segment) const
{
    const int n = static_cast<int>(mPointList.size());
    if (!(x > mPointList.front().x())) // NaN included: it has no place between the points
        return mPointList.front().y();
    if (x >= mPointList.back().x())
        return mPointList.back().y();
    if (segment < 0 || segment > n - 2)
        segment = 0;
    while (segment < n - 2 && mPointList[size_t(segment) + 1].x() < x)
        ++segment;
    const QPointF& a = mPointList[size_t(segment)];
    const QPointF& b = mPointList[size_t(segment) + 1];
    if (x == a.x())
        return a.y();
    if (x == b.x())
        return b.y();
    return a.y() + (x - a.x()) * (b.y() - a.y()) / (b.x() - a.x());
}

double qmrk_GradationCurve::apply(double x) const
{
    if (mPointList.empty())
        return x;
    if (!(x > mPointList.front().x())) // NaN included: it has no place between the points
        return mPointList.front().y();
    if (x >= mPointList.back().x())
        return mPointList.back().y();
    // The first point whose x is not below the input: the segment ends there.
    const auto hi = std::lower_bound(mPointList.begin(), mPointList.end(), x,
                                     [](const QPointF& p, double v) { return p.x() < v; });
    if (hi->x() == x)
        return hi->y();
    const QPointF& b = *hi;
    const QPointF& a = *(hi - 1);
    return a.y() + (x - a.x()) * (b.y() - a.y()) / (b.x() - a.x());
}

void qmrk_GradationCurve::fillLut(std::vector<double>& table, int n) const
{
    table.clear();
    if (mPointList.empty() || n < 1)
        return;
    table.resize(static_cast<size_t>(n));
    int segment = 0;
    for (int i = 0; i < n; ++i) {
        const double x = (n > 1) ? double(i) / double(n - 1) : 0.0;
        table[size_t(i)] = valueAt(x, segment);
    }
}

const std::vector<double>& qmrk_GradationCurve::table(std::vector<double>& lut,
                                                      std::atomic<bool>& ready, int n) const
{
    if (!ready.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(mLutMutex);
        if (!ready.load(std::memory_order_relaxed)) {
            fillLut(lut, n);
            ready.store(true, std::memory_order_release);
        }
    }
    return lut;
}

double qmrk_GradationCurve::apply(unsigned char v) const
{
    if (mPointList.empty())
        return v / 255.0;
    return table(mLut8, mLut8Ready, 256)[v];
}

double qmrk_GradationCurve::apply(unsigned short v) const
{
    if (mPointList.empty())
        return v / 65535.0;
    return table(mLut16, mLut16Ready, 65536)[v];
}
