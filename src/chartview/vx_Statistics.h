// Double values with integer weights: count, mean, extremes, median and weighted quantiles. The
// chart view collects the colour difference of every measured patch in one (weight 1 each).
#pragma once

#include <QMap>

class vx_Statistics
{
public:
    // Adds the weight to the value's entry (made with that weight when missing); NaN is ignored.
    void add(double value, int weight);
    // Adds every entry of other; the weights of equal values are summed.
    void add(const vx_Statistics& other);
    void clear() { m_values.clear(); }

    // The sum of the weights.
    int count() const;
    bool isEmpty() const { return m_values.isEmpty(); }
    // 0.0 when empty.
    double minimum() const;
    double maximum() const;
    // The weighted arithmetic mean; 0.0 when empty or the total weight is below 1.
    double average() const;
    double median() const { return quantile(0.5); }
    // q is clamped to 0..1 (NaN counts as 1). With t = total weight * q, the entries are walked
    // in ascending order summing their weights: where the running weight first equals t, the mean
    // of that value and the next; where it first exceeds t, that value. So a t falling exactly on
    // rank k gives the mean of the k-th and (k + 1)-th values, and one between ranks the value
    // above it (the "averaged inverted CDF" definition). 0.0 when empty.
    double quantile(double q) const;

private:
    QMap<double, int> m_values;
};
