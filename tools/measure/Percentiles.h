#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** The value below which a share q (0..1) of sorted values lies: the nearest rank, no
    interpolation, so that every figure printed is one that was measured.
*/
inline double percentileOfSorted (const std::vector<double>& sorted, double q)
{
    if (sorted.empty())
        return 0.0;

    return sorted[(std::size_t) std::min ((double) sorted.size() - 1, std::floor (q * (double) sorted.size()))];
}
