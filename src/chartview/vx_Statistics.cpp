// Weighted value statistics.

#include "vx_Statistics.h"

#include <algorithm>
#include <cmath>

void vx_Statistics::add(double value, int weight)
{
    // A NaN key would break the map's ordering.
    if (std::isnan(value))
        return;
    m_values[value] += weight;
}

void vx_Statistics::add(const vx_Statistics& other)
{
    for (auto it = other.m_values.cbegin(); it != other.m_values.cend(); ++it)
        m_values[it.key()] += it.value();
}

int vx_Statistics::count() const
{
    int w = 0;
    for (int weight : m_values)
        w += weight;
    return w;
}

double vx_Statistics::minimum() const
{
    return m_values.isEmpty() ? 0.0 : m_values.firstKey();
}

double vx_Statistics::maximum() const
{
    return m_values.isEmpty() ? 0.0 : m_values.lastKey();
}

double vx_Statistics::average() const
{
    const int w = count();
    if (m_values.isEmpty() || w < 1)
        return 0.0;
    double sum = 0.0;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        sum += it.key() * it.value();
    return sum / w;
}

double vx_Statistics::quantile(double q) const
{
    const int w = count();
    if (m_values.isEmpty() || w <= 0)
        return 0.0;
    q = std::isnan(q) ? 1.0 : std::clamp(q, 0.0, 1.0);
    const double t = double(w) * q;
    double running = 0.0;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        running += it.value();
        if (running == t) {
            const auto next = std::next(it);
            return next == m_values.cend() ? it.key() : (it.key() + next.key()) * 0.5;
        }
        if (running > t)
            return it.key();
    }
    return 0.0;
}
