#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace mirelka
{

/** Conversions to int for values from outside (hosts, stored projects, pasted text): they
    saturate at the int range instead of overflowing, and NaN reads as 0.
*/
namespace Saturating
{
constexpr int toInt (std::int64_t value) noexcept
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    return (int) value;
}

/** A whole-numbered double as an int. */
inline int wholeToInt (double whole) noexcept
{
    if (std::isnan (whole))
        return 0;

    if (whole >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    if (whole <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    return (int) whole;
}

inline int floorToInt (double value) noexcept { return wholeToInt (std::floor (value)); }

/** Halves away from zero. */
inline int nearestToInt (double value) noexcept { return wholeToInt (std::round (value)); }

inline int truncateToInt (double value) noexcept { return wholeToInt (std::trunc (value)); }

/** Truncates toward zero into 64 bits, saturating at ±9e18, which a double still holds
    exactly.
*/
inline std::int64_t truncateToInt64 (double value) noexcept
{
    constexpr auto limit = 9.0e18;
    return (std::int64_t) std::clamp (std::isnan (value) ? 0.0 : std::trunc (value), -limit, limit);
}
} // namespace Saturating

} // namespace mirelka
