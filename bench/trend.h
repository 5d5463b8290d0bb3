#pragma once
// The trend of a figure over the work done: the slope of the least-squares line through its
// readings. A bounded cache that fills and is compacted again (a text document's buffer, a style's
// images) moves single readings up and down by a few hundred kilobytes; the line follows what
// stays, which two single readings cannot tell apart from it.

#include <QList>

#include <numeric>
#include <utility>

// The slope through the points (work done, figure), in figure per 100 of work.
inline double slope_per_100(const QList<std::pair<double, double>> &points)
{
    if (points.size() < 2)
        return 0.0;
    const double n = double(points.size());
    const auto sum = [&](const auto &term) {
        return std::accumulate(points.cbegin(), points.cend(), 0.0,
                               [&](double total, const std::pair<double, double> &p) { return total + term(p); });
    };
    const double mean_x = sum([](const auto &p) { return p.first; }) / n;
    const double mean_y = sum([](const auto &p) { return p.second; }) / n;
    const double spread = sum([&](const auto &p) { return (p.first - mean_x) * (p.first - mean_x); });
    if (spread <= 0.0)
        return 0.0;
    return 100.0 * sum([&](const auto &p) { return (p.first - mean_x) * (p.second - mean_y); }) / spread;
}
