#pragma once
// An interpolating cubic spline y = f(x) through a set of points, with natural ends (second
// derivative 0) or clamped ends (slope 0). A job's film curve is evaluated through it and, inverted,
// becomes the transfer-function table of a profiling run.
//
// The second derivatives are computed on first use inside const calls; that computation is
// guarded (a mutex and an atomic flag), and afterwards const calls only read, so an initialised
// spline may be shared between threads. Choosing other ends with init() recomputes them and, like
// changing the points, is done by the owner before the spline is shared.

#include <QMap>
#include <QVector>

#include <atomic>
#include <mutex>

class qmrk_Spline1
{
public:
    qmrk_Spline1();
    explicit qmrk_Spline1(const QMap<double, double>& points);
    qmrk_Spline1(const qmrk_Spline1& other);
    qmrk_Spline1& operator=(const qmrk_Spline1& other);
    virtual ~qmrk_Spline1();

    void addPoint(double x, double y);
    void removePoint(double x);
    void add(const QMap<double, double>& points);
    void fill(const QMap<double, double>& points);
    void clear();
    int size() const;
    bool isEmpty() const;

    // The i-th point in ascending x (initialising with natural ends when needed); 0 outside the
    // points and for fewer than two points.
    double x(int i) const;
    double y(int i) const;

    // Computes the second derivatives with natural ends (true) or slope-0 ends (false). Does
    // nothing when they are current for those ends.
    void init(bool natural) const;

    // The spline at x times factor. Without points x itself; with one point that point's y (a
    // constant curve). Outside the points the end cubics are extrapolated. An interval whose two
    // ends are both exactly 1 gives exactly 1 (no overshoot above white).
    double apply(double x, double factor) const;

    // The points with x and y exchanged; of points sharing a y the one with the larger x wins.
    qmrk_Spline1 inverted() const;

    // The second derivative at point i after initialisation (0 outside).
    double secondDerivative(int i) const;

private:
    void dropCache();
    void initLocked(bool natural) const;
    bool ensureInitialised() const;
    void copyFrom(const qmrk_Spline1& other);

    QMap<double, double> m_points;
    mutable QVector<double> m_xCopy;
    mutable QVector<double> m_yCopy;
    mutable QVector<double> m_y2;
    mutable std::atomic<bool> m_initialised{false};
    mutable bool m_naturalEnds = true;
    // Serialises the computation of the second derivatives by const calls.
    mutable std::mutex m_cacheMutex;
};
