#pragma once

#include "Timecode.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

namespace mirelka
{

/** Whether a test run of the outputs is on, from which label and at which rate: the outputs
    run on their own time, without the host's transport.

    The window starts and ends a run; the audio thread ends it when the host starts to play;
    the audio and clock threads read it. One word holds it all, changed with single atomic
    operations, so that every thread sees a whole run and an ending never undoes a start
    that came after it. Each start is a new run, with a number of its own.
*/
class TestRun final
{
public:
    struct Run
    {
        int startLabel = 0;
        FrameRateChoice rate;
        std::uint32_t number = 0; ///< tells one run from the next

        bool operator== (const Run&) const = default;
    };

    /** The last label a run can start from: 23:59:59:29 at 30 fps. */
    static constexpr int lastStartLabel = 24 * 3600 * 30 - 1;

    /** Starts a new run, in place of one that is on. A label beyond the day starts from the
        day's last; the rate is taken at its exact rate. [message thread]
    */
    void start (int startLabel, FrameRateChoice rate) noexcept
    {
        const auto label = (std::uint64_t) std::clamp (startLabel, 0, lastStartLabel);
        const auto rateBits = (std::uint64_t) rate.exactRateIndex | (rate.dropFrameFlag ? dropFrameBit : 0);
        auto packed = word.load();

        while (! word.compare_exchange_weak (packed, ((packed >> numberShift) + 1) << numberShift | onBit | rateBits << rateShift | label))
        {
        }
    }

    /** Ends the run that is on, if one is. [any thread] */
    void end() noexcept { word.fetch_and (~onBit); }

    /** The run that is on, if one is. [any thread] */
    std::optional<Run> current() const noexcept
    {
        const auto packed = word.load();

        if ((packed & onBit) == 0)
            return std::nullopt;

        const auto rateBits = (packed >> rateShift) & 0xf;
        const auto rate = FrameRateChoice {}.withIndex ((int) (rateBits & 0x7), (rateBits & dropFrameBit) != 0);
        return Run { (int) (packed & labelMask), rate, (std::uint32_t) (packed >> numberShift) };
    }

private:
    // The label in bits 0..21, the rate's index in 22..24 and its drop-frame flag in 25,
    // on in 26, the run's number above.
    static constexpr std::uint64_t labelMask = (1u << 22) - 1;
    static constexpr int rateShift = 22;
    static constexpr std::uint64_t dropFrameBit = 0x8;
    static constexpr std::uint64_t onBit = std::uint64_t { 1 } << 26;
    static constexpr int numberShift = 27;

    static_assert (lastStartLabel <= (int) labelMask);

    std::atomic<std::uint64_t> word { 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
};

} // namespace mirelka
