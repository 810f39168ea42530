#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** The largest magnitude among the samples. */
inline float peakOf (const std::vector<float>& samples)
{
    float peak = 0;

    for (const auto sample : samples)
        peak = std::max (peak, std::abs (sample));

    return peak;
}

/** One transition between the levels, in samples: where the straight lines between the
    samples cross zero, and the time from 10 % to 90 % of the swing between -peak and +peak,
    read with straight lines between the samples (edgesOf) or off the signal a converter
    makes of them (bandLimitedEdgesOf).
*/
struct LtcEdge
{
    double zeroCrossing = 0;
    double riseSamples = 0;
    double overshoot = 0; ///< past the new level, a fraction of the swing (as a converter puts it)
};

/** Every transition from one level to the other; a level starting after silence is none. */
inline std::vector<LtcEdge> edgesOf (const std::vector<float>& samples, float peak)
{
    std::vector<LtcEdge> edges;
    const auto low = -0.8 * peak, high = 0.8 * peak;

    for (std::size_t i = 1; i < samples.size(); ++i)
    {
        const auto sign = samples[i] > 0.0f ? 1.0 : -1.0;
        const auto before = sign * samples[i - 1], after = sign * samples[i];

        if (! (before < 0.0 && after > 0.0))
            continue;

        // Seen rising (a falling edge negated): back to the last sample at or below 10 %,
        // on to the first at or above 90 %.
        const auto at = [&] (std::size_t j)
        { return sign * samples[j]; };
        auto first = i - 1, last = i;

        while (first > 0 && at (first) > low)
            --first;

        while (last + 1 < samples.size() && at (last) < high)
            ++last;

        if (at (first) > low || at (last) < high)
            continue; // cut off by the ends of the render

        const auto tenPercent = (double) first + (low - at (first)) / (at (first + 1) - at (first));
        const auto ninetyPercent = (double) (last - 1) + (high - at (last - 1)) / (at (last) - at (last - 1));
        edges.push_back ({ (double) (i - 1) + before / (before - after), ninetyPercent - tenPercent });
    }

    return edges;
}

/** The signal a converter puts on the cable for the samples, at time `at` (in samples):
    the band-limited signal the samples stand for, as a DAC's reconstruction filter makes
    it, from a sinc windowed (Blackman) over `halfTaps` samples on either side.
*/
inline double reconstructedAt (const std::vector<float>& samples, double at, int halfTaps = 32)
{
    constexpr auto pi = 3.14159265358979323846;
    const auto centre = (long) std::floor (at);
    auto value = 0.0;

    for (auto k = std::max (0L, centre - halfTaps + 1); k <= std::min ((long) samples.size() - 1, centre + halfTaps); ++k)
    {
        const auto x = at - (double) k;
        const auto sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
        const auto u = x / halfTaps;
        const auto window = 0.42 + 0.5 * std::cos (pi * u) + 0.08 * std::cos (2.0 * pi * u);
        value += samples[(std::size_t) k] * sinc * window;
    }

    return value;
}

/** Every transition as a converter puts it on the cable: the samples around each edge
    reconstructed (reconstructedAt) at 64 points a sample, the 10 % to 90 % rise read off
    that, in samples, and how far the signal swings past the new level, as a fraction of
    the swing from -peak to +peak. Edges too near the ends of the samples for the
    reconstruction are left out.
*/
inline std::vector<LtcEdge> bandLimitedEdgesOf (const std::vector<float>& samples, float peak)
{
    constexpr int pointsPerSample = 64, reach = 40;
    std::vector<LtcEdge> edges;

    for (const auto& edge : edgesOf (samples, peak))
    {
        if (edge.zeroCrossing < reach + 8 || edge.zeroCrossing + reach + 8 > (double) samples.size())
            continue;

        const auto sign = samples[(std::size_t) std::ceil (edge.zeroCrossing)] > 0.0f ? 1.0 : -1.0;
        const auto at = [&] (double t)
        { return sign * reconstructedAt (samples, t); };
        const auto step = 1.0 / pointsPerSample;
        const auto low = -0.8 * peak, high = 0.8 * peak;

        // From the crossing back to 10 % of the swing and on to 90 %, between points a
        // sixty-fourth of a sample apart.
        auto before = edge.zeroCrossing;

        while (at (before) > low && before > edge.zeroCrossing - 8)
            before -= step;

        auto after = edge.zeroCrossing;

        while (at (after) < high && after < edge.zeroCrossing + 8)
            after += step;

        const auto tenPercent = before + (low - at (before)) / (at (before + step) - at (before)) * step;
        const auto ninetyPercent = after - step + (high - at (after - step)) / (at (after) - at (after - step)) * step;

        // The largest swing past the new level, within the next eight samples.
        auto highest = (double) peak;

        for (auto t = edge.zeroCrossing; t < edge.zeroCrossing + 8; t += step)
            highest = std::max (highest, at (t));

        edges.push_back ({ edge.zeroCrossing, ninetyPercent - tenPercent, (highest - peak) / (2.0 * peak) });
    }

    return edges;
}
