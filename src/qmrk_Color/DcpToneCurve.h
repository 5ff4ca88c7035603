#pragma once
// The tone curve of a DNG camera profile: a piecewise-linear curve through (x, y) points, flat
// beyond its ends, with two lookup tables (8-bit and 16-bit inputs) for fast repeated lookups.

#include <QMap>
#include <QPointF>

#include <atomic>
#include <mutex>
#include <vector>

class qmrk_GradationCurve
{
public:
    qmrk_GradationCurve() = default;
    qmrk_GradationCurve(const qmrk_GradationCurve& other);
    qmrk_GradationCurve& operator=(const qmrk_GradationCurve& other);

    // Sets the point of x to y (replacing an existing one) and drops the tables.
    void addPoint(double x, double y);
    // addPoint for each point in turn, with one rebuild at the end.
    void addPoints(const std::vector<QPointF>& points);
    void clear();
    // Rebuilds the point list from the points and drops the tables.
    void convertPointMapToVector();

    bool isEmpty() const { return mPoints.isEmpty(); }
    int size() const { return mPoints.size(); }
    // Coordinates of the i-th point in ascending x; 0 outside 0 .. size - 1.
    double x(int i) const;
    double y(int i) const;

    // The curve at x; x itself without points.
    double apply(double x) const;
    // Table lookups of 8-bit and 16-bit inputs (v / 255 and v / 65535 without points). The table is
    // built on first use, once, even when several threads look up through the same curve.
    double apply(unsigned char v) const;
    double apply(unsigned short v) const;

    // Fills table with n samples of the curve at i / (n - 1); leaves it empty without points.
    void fillLut(std::vector<double>& table, int n) const;

private:
    double valueAt(double x, int& segment) const;
    void dropTables();
    const std::vector<double>& table(std::vector<double>& lut, std::atomic<bool>& ready, int n) const;

    QMap<double, double> mPoints;
    std::vector<QPointF> mPointList;
    mutable std::vector<double> mLut8;
    mutable std::vector<double> mLut16;
    // The tables are filled inside const lookups: a flag published with release order tells
    // readers that a table is complete, and the mutex lets only one thread fill it.
    mutable std::atomic<bool> mLut8Ready{false};
    mutable std::atomic<bool> mLut16Ready{false};
    mutable std::mutex mLutMutex;
};
