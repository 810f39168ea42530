#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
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

/** Prints how many values (milliseconds) there are, and their p50, p99 and max, after a label. */
inline void printPercentilesMs (const char* what, std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    std::printf ("  %-42s n=%-5zu p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms\n",
                 what,
                 values.size(),
                 percentileOfSorted (values, 0.5),
                 percentileOfSorted (values, 0.99),
                 values.empty() ? 0.0 : values.back());
}
