#include "LtcReader.h"

#include "LtcEncoder.h"

#include <algorithm>
#include <cmath>

namespace mirelka
{
namespace
{
/** The sync word's 16 bits as they stand in the bit register after a frame: read forward,
    its last bit is the newest; read backward, its first bit is.
*/
constexpr std::uint16_t syncWordForward = 0x3FFD;
constexpr std::uint16_t syncWordBackward = 0xBFFC;

/** Between the slowest frames read (23.976 fps, 10 % slow) and the fastest (30 fps, 10 %
    fast), the geometric middle: both their half-bit and their whole-bit cells lie on the
    right side of three quarters of its bit period.
*/
constexpr double middleFps = 26.68;

/** Cells shorter or longer than this, in bit periods, belong to no LTC. */
constexpr double shortestCell = 0.3, longestCell = 1.35;

/** A cell shorter than this, in bit periods, is half of a one; a longer one is a zero. */
constexpr double halfOrWhole = 0.75;

/** A sample rate to read at: none given reads as 48 kHz. */
double usable (double sampleRate) noexcept
{
    return sampleRate > 0.0 ? sampleRate : 48000.0;
}

/** A frame's fields as numbers a timecode can hold, or none. */
std::optional<Timecode> timecodeOf (std::uint64_t bits) noexcept
{
    const auto field = [bits] (int first, int count)
    { return (int) ((bits >> first) & ((1u << count) - 1u)); };

    const int units[] = { field (0, 4), field (16, 4), field (32, 4), field (48, 4) };

    if (std::any_of (std::begin (units), std::end (units), [] (int digit)
                     { return digit > 9; }))
        return std::nullopt;

    const Timecode time { units[3] + 10 * field (56, 2), units[2] + 10 * field (40, 3), units[1] + 10 * field (24, 3), units[0] + 10 * field (8, 2) };

    if (time.hours > 23 || time.minutes > 59 || time.seconds > 59 || time.frames > 29)
        return std::nullopt;

    return time;
}
} // namespace

UserBits LtcFrameRead::userBits (FrameRateIndex rate) const noexcept
{
    UserBits user;

    for (std::size_t group = 0; group < user.groups.size(); ++group)
        user.groups[group] = (std::uint8_t) ((bits >> (8 * group + 4)) & 0xf);

    // A date and time zone is flagged by BGF2 alone.
    const auto flags = LtcFlagBits::of (rate);
    const auto flag = [this] (int bit)
    { return ((bits >> bit) & 1u) != 0; };
    user.dateAndTimeZone = flag (flags.bgf2) && ! flag (flags.bgf0) && ! flag (flags.bgf1);
    return user;
}

// The peak falls to a third in a tenth of a second; DC goes with a 5 Hz high-pass. Arithmetic
// alone, so that every platform reads the same samples the same way.
LtcReader::LtcReader (double sampleRate) noexcept
    : nominalBitSamples (usable (sampleRate) / (middleFps * 80.0))
    , envelopeDecay (1.0 - 1.0 / (0.1 * usable (sampleRate)))
    , dcPole (1.0 - 31.4 / usable (sampleRate))
    , bitSamples (nominalBitSamples)
{
}

void LtcReader::prepare (double newSampleRate) noexcept
{
    *this = LtcReader (newSampleRate);
}

int LtcReader::read (const float* samples, int count) noexcept
{
    completed.reset();

    for (int i = 0; i < count; ++i)
    {
        const auto at = samplesBefore + i;
        const auto input = (double) samples[i];
        const auto output = input - previousInput + dcPole * previousOutput;

        if (output != previousOutput && (output > 0.0) != (previousOutput > 0.0))
            lastZeroCrossing = at - 1.0 + previousOutput / (previousOutput - output);

        previousInput = input;
        previousOutput = output;
        envelope = std::max (std::abs (output), envelope * envelopeDecay);

        if (envelope < quietestPeak)
        {
            if (level != 0)
            {
                level = 0;
                lastCrossOver.reset();
                breakBitStream();
            }

            continue;
        }

        const auto threshold = 0.25 * envelope;

        if (level <= 0 && output > threshold)
        {
            level = 1;
            crossedOver (lastZeroCrossing);
        }
        else if (level >= 0 && output < -threshold)
        {
            level = -1;
            crossedOver (lastZeroCrossing);
        }

        if (completed.has_value())
        {
            samplesBefore += i + 1;
            return i + 1;
        }
    }

    samplesBefore += count;
    return count;
}

void LtcReader::crossedOver (double at) noexcept
{
    const auto previous = lastCrossOver;
    lastCrossOver = at;

    if (! previous.has_value())
        return;

    const auto cellStart = *previous;

    // Three frames without one whole: the bit period is sought afresh.
    if (at - lastFrameEnd > 240.0 * bitSamples)
        bitSamples = nominalBitSamples;

    const auto cell = (at - cellStart) / bitSamples;

    if (cell < shortestCell || cell > longestCell)
    {
        breakBitStream();
        return;
    }

    if (cell < halfOrWhole)
    {
        if (! halfBitPending)
        {
            halfBitPending = true;
            pendingBitStart = cellStart;
            return;
        }

        halfBitPending = false;
        bitRead (1, pendingBitStart, at);
        return;
    }

    // A half-bit alone before a whole one: the cells were paired wrongly.
    if (halfBitPending)
        breakBitStream();

    bitRead (0, cellStart, at);
}

void LtcReader::bitRead (int bit, double start, double end) noexcept
{
    oldestBits = (std::uint16_t) (((std::uint64_t) oldestBits << 1) | (newestBits >> 63));
    newestBits = (newestBits << 1) | (std::uint64_t) bit;
    bitStarts[bitCount % bitStarts.size()] = start;
    ++bitCount;
    bitsInARow = std::min (bitsInARow + 1, 80);

    if (bitsInARow == 80)
        frameIfWhole (end);
}

void LtcReader::breakBitStream() noexcept
{
    halfBitPending = false;
    bitsInARow = 0;
}

void LtcReader::frameIfWhole (double end) noexcept
{
    const auto forward = (newestBits & 0xffff) == syncWordForward;

    if (! forward && oldestBits != syncWordBackward)
        return;

    // Read forward, bit 0 came first and lies 79 bits back; read backward, it came last.
    auto bits = newestBits;

    if (forward)
    {
        bits = 0;

        for (int k = 0; k < 64; ++k)
        {
            const auto back = 79 - k;
            const auto bit = back >= 64 ? ((std::uint64_t) oldestBits >> (back - 64)) & 1u : (newestBits >> back) & 1u;
            bits |= (std::uint64_t) bit << k;
        }
    }

    const auto time = timecodeOf (bits);

    if (! time.has_value())
        return;

    LtcFrameRead frame;
    frame.time = *time;
    frame.dropFrame = ((bits >> 10) & 1u) != 0;
    frame.bits = bits;
    frame.backward = ! forward;
    frame.startSample = bitStarts[bitCount % bitStarts.size()];
    frame.lengthSamples = end - frame.startSample;

    bitSamples = frame.lengthSamples / 80.0;
    lastFrameEnd = end;
    bitsInARow = 0;
    completed = frame;
}

} // namespace mirelka
