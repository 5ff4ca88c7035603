#pragma once
// A tone curve through control points in percent (input 0..100 to output 0..100), drawn as a
// piecewise cubic Bezier curve and sampled into an integer table of a chosen length and maximum
// (256 entries of 0..255 by default, 65535 for 16-bit tables). Film curves, the transfer function
// of a profiling run and the gamma step of the image buffers use it.
//
// The tables are built on first use inside const calls. That first build is guarded (a mutex and
// an atomic "computed" flag), and once built a const call never touches the tables again, so a
// curve that its owner has computed may be read by any number of threads. Changing the points,
// the length or the maximum is a non-const operation and must not overlap with readers.

#include <QMap>
#include <QVector>

#include <atomic>
#include <mutex>

class qmrk_BezierLut
{
public:
    qmrk_BezierLut();
    explicit qmrk_BezierLut(const QMap<double, double>& points);
    explicit qmrk_BezierLut(int length);
    qmrk_BezierLut(int type, double power, int length);
    qmrk_BezierLut(int type, double power, int length, int maximum);
    qmrk_BezierLut(const qmrk_BezierLut& other);
    qmrk_BezierLut& operator=(const qmrk_BezierLut& other);
    virtual ~qmrk_BezierLut();

    // --- points (x to y, percent) ---
    void addPoint(double x, double y);
    void removePoint(double x);
    void add(const QMap<double, double>& points);
    void fill(const QMap<double, double>& points);
    void clear();
    int size() const;
    bool isEmpty() const;
    // The i-th point in ascending x; 0 outside the points or for fewer than two points.
    double x(int i) const;
    double y(int i) const;

    // --- table settings ---
    int tableLength() const;
    void setTableLength(int n);
    void setMaxTableValue(int v);

    // --- computation and use ---
    // Copies the points for the computation (needs two points or more). Does nothing when the
    // copies are already current.
    void init() const;
    // Drops the copies and tables; the next use rebuilds them.
    void clearInit();
    // Builds both tables; does nothing when they are current.
    void compute() const;
    // The integer table (tableLength entries, 0..maximum); empty for fewer than two points.
    QVector<int> table() const;
    // The curve at a unit input x (clamped to 0..1), interpolated linearly in the unclamped value
    // table and divided by the maximum: 0..1 for a curve of points in 0..100.
    double apply(double x) const;

    // --- Bezier helpers ---
    // The point at t of the cubic Bezier curve with control points (xs[k], ys[k]), k = 0..3.
    static void BezFunc4(double t, const double xs[4], const double ys[4], double* x, double* y);
    // The point at t of the Bezier curve of degree n - 1 through n control points. The binomial
    // weights come from 32-bit factorials, exact up to 12!, so at most kMaxBezierPoints control
    // points are served: more are refused (false, outputs 0) instead of overflowing.
    static bool BezFunc(int n, double t, const double* xs, const double* ys, double* x, double* y);
    // n! as a 32-bit integer; 1 for n <= 0, and 0 for n > 12, whose factorial does not fit.
    static int Factorial(int n);

    static constexpr int kMaxBezierPoints = 13;

private:
    void dropCache();
    void initLocked() const;
    void computeLocked() const;
    bool ensureComputed() const;
    bool ensureInitialised() const;
    void copyFrom(const qmrk_BezierLut& other);

    QMap<double, double> m_points;
    mutable QVector<double> m_xCopy;
    mutable QVector<double> m_yCopy;
    mutable std::atomic<bool> m_initialised{false};
    mutable std::atomic<bool> m_computed{false};
    double m_power = 1.0;
    int m_type = 0;
    int m_tableLength = 256;
    double m_inputLow = 0.0, m_inputHigh = 100.0;
    double m_outputLow = 0.0, m_outputHigh = 100.0;
    double m_pointScaleLow = 0.0, m_pointScaleHigh = 100.0;
    double m_minTableValue = 0.0;
    double m_maxTableValue = 255.0;
    mutable QVector<int> m_intTable;
    mutable QVector<double> m_valueTable;
    // Serialises the first build of the caches by const calls.
    mutable std::mutex m_cacheMutex;
};
