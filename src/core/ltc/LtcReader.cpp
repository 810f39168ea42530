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

/** The frame rates whose bit periods a search for LTC tries in turn until a frame is read;
    from then on the bit period follows the input. Half-bit and whole-bit cells lie on the
    right side of three quarters of a period tried from 0.75 to 1.35 times their own, so that
    the first, between 23.976 fps 10 % slow and 30 fps 10 % fast, reads every rate within that
    speed (25 fps from 0.8 to 1.4 times). It is tried for a second at a time; between, each
    other one for three frames' bits: they read the slowest input (23.976 fps at 0.8 times)
    and the fastest (30 fps at 1.2 times).
*/
constexpr double seekFps[] = { 26.68, 24.0, 26.68, 30.0 };

/** Cells shorter or longer than this, in bit periods, belong to no LTC. */
constexpr double shortestCell = 0.3, longestCell = 1.35;

/** A cell shorter than this, in bit periods, is half of a one; a longer one is a zero. */
constexpr double halfOrWhole = 0.75;

constexpr double pi = 3.141592653589793;

/** The corner of the high-pass that takes out hum and rumble (Butterworth, by the bilinear
    transform); hum and rumble are told by what lies below humBandHz, where LTC has little
    of its own.
*/
constexpr double humCutoffHz = 200.0, humBandHz = 80.0;

/** Hum is taken out once it peaks above the first fraction of the input's peak, until it
    falls below the second fraction of the LTC's: below them, the LTC reads through it as
    it is.
*/
constexpr double humOn = 0.3, humOff = 0.2;

/** Hum and rumble are told from the input's mean over this many samples, a sample rate far
    above their band's and a cost per sample far below a filter's: the mean's first null
    lies at 3 kHz at 48 kHz, above LTC's fundamentals, and what the mean lets through of
    LTC's harmonics lies far above the band once folded.
*/
constexpr int humDecimation = 16;

/** A sample rate to read at: none given reads as 48 kHz. */
double usable (double sampleRate) noexcept
{
    return sampleRate > 0.0 ? sampleRate : 48000.0;
}

/** x to a whole power, by multiplication alone. */
double powerOf (double x, int power) noexcept
{
    auto result = 1.0;

    for (int i = 0; i < power; ++i)
        result *= x;

    return result;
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

LtcReader::Biquad LtcReader::Biquad::highPass (double cutoffHz, double sampleRate) noexcept
{
    const auto k = std::tan (pi * cutoffHz / sampleRate);
    const auto norm = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    Biquad section;
    section.b0 = norm;
    section.b1 = -2.0 * norm;
    section.b2 = norm;
    section.a1 = 2.0 * (k * k - 1.0) * norm;
    section.a2 = (1.0 - std::sqrt (2.0) * k + k * k) * norm;
    return section;
}

LtcReader::Biquad LtcReader::Biquad::lowPass (double cutoffHz, double sampleRate) noexcept
{
    auto section = highPass (cutoffHz, sampleRate);
    const auto k = std::tan (pi * cutoffHz / sampleRate);
    section.b0 *= k * k;
    section.b1 = 2.0 * section.b0;
    section.b2 = section.b0;
    return section;
}

double LtcReader::Biquad::filter (double x) noexcept
{
    const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

// The peak falls to a third in a tenth of a second. Arithmetic alone, so that every
// platform reads the same samples the same way.
LtcReader::LtcReader (double sampleRateToRead) noexcept
    : sampleRate (usable (sampleRateToRead))
    , envelopeDecay (1.0 - 1.0 / (0.1 * sampleRate))
    , dcPole (1.0 - 31.4 / sampleRate)
    , humFilter (Biquad::highPass (humCutoffHz, sampleRate))
    , humBand (Biquad::lowPass (humBandHz, sampleRate / humDecimation))
    , humEnvelopeDecay (powerOf (envelopeDecay, humDecimation))
    , bitSamples (seekBitSamples (0))
{
}

double LtcReader::seekBitSamples (std::size_t index) const noexcept
{
    return sampleRate / (seekFps[index] * 80.0);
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
        const auto output = filtered ((double) samples[i]);

        if (output != previousOutput && (output > 0.0) != (previousOutput > 0.0))
            lastZeroCrossing = at - 1.0 + previousOutput / (previousOutput - output);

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

double LtcReader::filtered (double input) noexcept
{
    // DC goes with a pole just inside the unit circle, for about 5 Hz.
    const auto withoutDc = input - previousInput + dcPole * previousWithoutDc;
    previousInput = input;
    previousWithoutDc = withoutDc;

    humSum += withoutDc;

    if (++humSamples == humDecimation)
    {
        tellHum (humSum / humDecimation, withoutDc);
        humSum = 0.0;
        humSamples = 0;
    }

    return humFiltered ? humFilter.filter (withoutDc) : withoutDc;
}

void LtcReader::tellHum (double mean, double withoutDc) noexcept
{
    // The hum filter's corner lies high enough that its slope on each cell costs a few dB
    // of noise margin: it is used only while there is hum or rumble to take out, and a
    // filter taken up starts from rest.
    humEnvelope = std::max (std::abs (humBand.filter (mean)), humEnvelope * humEnvelopeDecay);

    if (! humFiltered && humEnvelope > humOn * envelope)
    {
        humFiltered = true;
        humFilter.x1 = humFilter.x2 = withoutDc;
        humFilter.y1 = humFilter.y2 = 0.0;
    }
    else if (humFiltered && humEnvelope < humOff * envelope)
    {
        humFiltered = false;
    }
}

void LtcReader::crossedOver (double at) noexcept
{
    const auto previous = lastCrossOver;
    lastCrossOver = at;

    if (! previous.has_value())
        return;

    const auto cellStart = *previous;

    // Three frames without one whole: the bit period is sought afresh, from the first one.
    // A search that reads nothing tries the next one; the cells read with another period
    // begin a new bit stream.
    const auto triedFor = at - lastFrameEnd;

    if (periodFollowsInput && triedFor > 240.0 * bitSamples)
    {
        periodFollowsInput = false;
        seekIndex = 0;
        bitSamples = seekBitSamples (seekIndex);
    }
    else if (! periodFollowsInput && triedFor > (seekIndex == 0 ? sampleRate : 240.0 * bitSamples))
    {
        seekIndex = (seekIndex + 1) % std::size (seekFps);
        bitSamples = seekBitSamples (seekIndex);
        lastFrameEnd = at;
        breakBitStream();
    }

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
    periodFollowsInput = true;
    lastFrameEnd = end;
    bitsInARow = 0;
    completed = frame;
}

} // namespace mirelka
