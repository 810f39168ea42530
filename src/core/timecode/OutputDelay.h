#pragma once

#include <algorithm>
#include <cstdint>

namespace mirelka
{

/** How much later than the host position MTC and Art-Net go out, in whole milliseconds:
    the host's output latency lines them up with the audio (and LTC) that leaves the
    interface; a negative value serves a receiver that reacts late.
*/
namespace OutputDelay
{
inline constexpr int limitMs = 1000;

/** Any value from outside, within -limitMs..limitMs. */
constexpr int clamped (std::int64_t ms) noexcept
{
    return (int) std::clamp<std::int64_t> (ms, -limitMs, limitMs);
}
} // namespace OutputDelay

} // namespace mirelka
