#pragma once

#include "../timecode/Timecode.h"
#include "../timecode/UserBits.h"

#include <array>
#include <cstdint>
#include <optional>

namespace mirelka
{

/** One LTC frame read from an input, whole: its sync word was read entire, each of its
    80 bits from a clean pair of cells, and its fields are numbers a timecode can hold.
*/
struct LtcFrameRead
{
    Timecode time;
    bool dropFrame = false; ///< bit 10
    std::uint64_t bits = 0; ///< the frame's bits 0 to 63, bit k as 1 << k (the sync word follows them)
    bool backward = false; ///< read with its sync word first: the input plays backward
    double startSample = 0; ///< where its first cell began in the input (the earliest, read backward), in samples since the reader began
    double lengthSamples = 0; ///< from there to the end of its last cell: 80 bit periods

    /** The user bits, with the date flag where the rate's layout puts it. */
    UserBits userBits (FrameRateIndex rate) const noexcept;
};

/** Reads LTC from audio samples, forward or backward, at any level from -40 dBFS to full
    scale, either polarity, and any of the six rates at speeds from 0.8 to 1.2 times
    nominal: within ±10 % at once, beyond it once the search for the bit period has tried
    the slow or the fast one (within two seconds).

    A high-pass in front takes out DC; while the input carries hum or rumble, a steeper one
    at 200 Hz takes them out as well (mains at 50 and 60 Hz, at the LTC's level and above),
    well below LTC's lowest fundamental (about 960 Hz at 23.976 fps).
    The signal's peak is followed; a level crosses over when it passes a quarter of the peak
    on the other side of zero, and is timed where the samples cross zero. Cells of about one
    bit period are zeros, two cells of about half of one a one; the bit period follows the
    input. Anything else (noise, a tone, music, a cut) breaks the bit stream, and a frame is
    read only from 80 bits in a row that end (or, backward, begin) with the sync word.
    Below -43 dBFS nothing is read.

    Allocates nothing: every sample is read on the audio thread.
*/
class LtcReader final
{
public:
    /** Peaks below this are no LTC: a signal this quiet is read as silence. */
    static constexpr double quietestPeak = 0.0070795; // -43 dBFS

    explicit LtcReader (double sampleRateToRead = 48000.0) noexcept;

    /** Starts again at another sample rate, forgetting the input so far. */
    void prepare (double sampleRate) noexcept;

    /** Reads samples until a frame is complete or they run out, and returns how many it read;
        frame() holds the frame that completed, if one did. [audio thread]
    */
    int read (const float* samples, int count) noexcept;

    /** The frame the last read() completed, or none. */
    const std::optional<LtcFrameRead>& frame() const noexcept { return completed; }

    /** The input's peak as followed, a linear value. */
    double peak() const noexcept { return envelope; }

    /** Samples read since the reader began: where the next sample lies in the input. */
    double samplesRead() const noexcept { return samplesBefore; }

private:
    void crossedOver (double at) noexcept;
    void bitRead (int bit, double start, double end) noexcept;
    void breakBitStream() noexcept;
    void frameIfWhole (double end) noexcept;

    /** One second-order section of a filter. */
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        static Biquad highPass (double cutoffHz, double sampleRate) noexcept; ///< Butterworth
        static Biquad lowPass (double cutoffHz, double sampleRate) noexcept; ///< Butterworth
        double filter (double x) noexcept;
    };

    /** The input without DC, and without hum and rumble while there are any. */
    double filtered (double input) noexcept;
    /** Follows the hum and rumble in the input's mean over the last samples, and takes the
        hum filter up or leaves it.
    */
    void tellHum (double mean, double withoutDc) noexcept;

    /** The bit period the search for LTC tries at a turn. */
    double seekBitSamples (std::size_t index) const noexcept;

    double sampleRate;
    double envelopeDecay;
    double dcPole;
    double previousInput = 0, previousWithoutDc = 0;
    Biquad humFilter, humBand; ///< humBand runs on the input's means
    double humEnvelopeDecay;
    double humEnvelope = 0; ///< the peak of the band that tells hum
    double humSum = 0; ///< of the samples since the last mean
    int humSamples = 0;
    bool humFiltered = false;
    std::size_t seekIndex = 0; ///< of the period the search tries
    bool periodFollowsInput = false; ///< bitSamples is of the last frame read, not one the search tries
    double bitSamples; ///< the bit period: of the last frame read, else the one the search tries

    double samplesBefore = 0; ///< samples read before the current call
    double previousOutput = 0; ///< of the filters, as the decoder takes it
    double envelope = 0;
    double lastZeroCrossing = 0;
    int level = 0; ///< +1 high, -1 low, 0 before the first level
    std::optional<double> lastCrossOver; ///< none before the first level, and after silence
    double lastFrameEnd = 0;

    bool halfBitPending = false;
    double pendingBitStart = 0;

    std::uint64_t newestBits = 0; ///< the last 64 bits read, the newest as bit 0
    std::uint16_t oldestBits = 0; ///< the 16 read before them
    std::array<double, 80> bitStarts {}; ///< where each of the last 80 bits began, by count
    std::uint64_t bitCount = 0;
    int bitsInARow = 0; ///< bits read since the stream last broke
    int breaksInARow = 0;

    std::optional<LtcFrameRead> completed;
};

} // namespace mirelka
