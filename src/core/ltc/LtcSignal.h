#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace mirelka
{

/** The LTC's level: its peak in dBFS, from minDbfs to maxDbfs in tenths of a dB. */
namespace LtcLevel
{
inline constexpr double minDbfs = -40.0;
inline constexpr double maxDbfs = 0.0;

/** ±0.7 of full scale, the level of the first versions: -3.098 dBFS, shown as -3.1. */
inline constexpr double defaultDbfs = -3.1;
inline constexpr double defaultAmplitude = 0.7;

/** The peak sample value of a level, to the nearest tenth of a dB. The scale is anchored
    at the default, so that it renders ±0.7 exactly as before, and every other level lies
    within 0.002 dB of its dBFS; at most full scale.
*/
double amplitudeOf (double dbfs) noexcept;

/** A level as typed: the level, or why it is none. */
struct Reading
{
    std::optional<double> dbfs;
    std::string refusal; ///< empty when the level was taken
};

/** Reads a decimal number of dBFS (a comma for the point allowed, "dB" or "dBFS" after
    it), rounded to a tenth of a dB, within the range.
*/
Reading read (std::string_view text);

/** A stored level: one that is no number reads as the default, one outside the range as
    the nearer end of it.
*/
double readStored (std::string_view text);

/** "-12.5", as stored. */
std::string storedText (double dbfs);

/** "-12.5 dBFS", as the window shows it. */
std::string displayText (double dbfs);
} // namespace LtcLevel

/** Which output channel carries the LTC on a stereo layout. */
enum class LtcChannel
{
    left = 0,
    right = 1,
    both = 2
};

/** A stored channel choice: anything but 0, 1 or 2 reads as left. */
LtcChannel ltcChannelOf (int stored) noexcept;

/** The channels that carry the LTC: the one of a mono layout whatever the choice, the
    chosen one (or both) of a stereo layout; -1 where there is none.
*/
struct LtcChannels
{
    int rendered = -1; ///< the channel the encoder writes
    int copy = -1; ///< a second channel that takes the same samples
};

LtcChannels ltcChannelsOf (LtcChannel choice, int numChannels) noexcept;

/** The edges of LTC with SMPTE's rise time: each transition ramps from one level to the
    other in 40 µs between 10 % and 90 % of the swing, as a converter puts the samples on
    the cable (the band-limited signal they stand for, not straight lines between them).

    The ramp is a smoothstep 65.7 µs long, of which its 10-90 % part takes 40 µs, centred
    where the square wave's edge lies, half a sample before the first sample of the new
    level, so that every edge keeps the square wave's timing and its samples fall at the
    same places around every edge. Its spectrum lies below half of every sample rate from
    44.1 kHz on, so that a converter reconstructs the ramp itself: 40 ± 1.5 µs at 44.1 to
    192 kHz, swinging past the new level by under 2 % of the swing.
*/
class LtcEdgeShape final
{
public:
    static constexpr double riseSeconds = 40.0e-6;

    /** Samples on either side of an edge that the ramp may change, at most. */
    static constexpr int maxHalfWidth = 32;

    /** Finds the ramp for a sample rate. Allocates nothing. */
    void prepare (double sampleRate) noexcept;

    double preparedSampleRate() const noexcept { return sampleRate; }

    /** Samples on each side of an edge that lie on its ramp; 0 where the square wave's own
        edge already rises as slowly as SMPTE asks (sample rates below 20 kHz).
    */
    int halfWidth() const noexcept { return width; }

    /** Where on the swing from -1 to +1 a rising edge is at the sample `offset` from the
        first sample of the new level: offset from -halfWidth() to halfWidth() - 1.
    */
    double fractionAt (int offset) const noexcept
    {
        return offset >= 0 ? afterEdge[(std::size_t) offset] : -afterEdge[(std::size_t) (-offset - 1)];
    }

private:
    double sampleRate = 0;
    int width = 0;
    std::array<double, maxHalfWidth> afterEdge {}; ///< the samples from the new level's first on
};

/** How the LTC sounds: its level and its edges. */
struct LtcSignal
{
    double levelDbfs = LtcLevel::defaultDbfs;
    bool smpteRiseTime = false; ///< edges rise as SMPTE asks; off, the square wave
};

} // namespace mirelka
