#pragma once

#include "../timecode/Timecode.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace mirelka
{

/** A timecode message (an MMC Locate, an MTC full frame) on its way from the thread that
    decides it to the thread that sends it.

    One slot, filled and emptied whole with single atomic operations, so that neither side
    ever waits: the newest message replaces one not taken yet, as a receiver wants to go to
    the last stopped position, not to each one on the way.
*/
class TimecodeHandOver final
{
public:
    struct Message
    {
        Timecode time;
        FrameRateIndex rateIndex = 0;

        bool operator== (const Message&) const = default;
    };

    /** Hands a message over, in place of any not taken yet. [audio thread] */
    void post (const Timecode& time, FrameRateIndex rateIndex) noexcept
    {
        slot.store (dueFlag | field (rateIndex, 3) << 23 | field (time.hours, 5) << 18 | field (time.minutes, 6) << 12 | field (time.seconds, 6) << 6 | field (time.frames, 6));
    }

    /** The message posted since the last take, if any. [clock thread] */
    std::optional<Message> take() noexcept
    {
        const auto packed = slot.exchange (0);

        if ((packed & dueFlag) == 0)
            return std::nullopt;

        const auto at = [packed] (int shift, int bits)
        { return (int) ((packed >> shift) & ((1u << bits) - 1)); };

        return Message { { at (18, 5), at (12, 6), at (6, 6), at (0, 6) }, at (23, 3) };
    }

private:
    static constexpr std::uint32_t dueFlag = 1u << 31;

    /** The low bits of a field: every value a timecode or a rate index holds fits. */
    static std::uint32_t field (int value, int bits) noexcept { return (std::uint32_t) value & ((1u << bits) - 1); }

    std::atomic<std::uint32_t> slot { 0 };
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
};

} // namespace mirelka
