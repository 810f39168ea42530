#pragma once

#include "LtcInput.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace mirelka
{

/** Which input feeds the reader's outputs. */
enum class LtcSource : std::uint8_t
{
    main,
    backup
};

/** The reader's settings of a backup LTC. */
struct BackupSettings
{
    static constexpr int maxFailoverFrames = 30;

    bool on = false; ///< a backup LTC is read on the input's other channel
    int failoverFrames = 2; ///< frames the source in use may miss before the other takes over, 1 to maxFailoverFrames
    bool jumpToFarBackup = false; ///< a source further than a frame from the outputs takes over as a jump
    bool returnToMain = true; ///< back on the main once it has agreed with the backup for a second
};

/** What the outputs follow over a part of a block, and how long the part is. */
struct FollowedPart
{
    FollowedBlock followed;
    int numSamples = 0;
};

/** Reads a main and, when set, a backup LTC, each with its own decoder and lock, and gives
    what the outputs follow, part by part: a part ends where either input may tell otherwise
    (a frame read, a frame missed), so that every decision falls on a sample of the inputs
    whatever the blocks they come in. The main feeds them until it has missed more frames than
    the failover's while the backup holds its lock within a frame of where the outputs
    stand; then the backup does (one further away only where jumpToFarBackup says, as a
    jump), and the main again once it has agreed with the backup for a second. A change of
    source moves the outputs by nothing: the source taken is followed with the difference
    that was left, which melts away at a hundredth of the timecode's pace, far below what a
    receiver takes for a jump. Without the backup the main's block is the one given, as it
    always was. Allocates nothing.
*/
class LtcSources final
{
public:
    /** Melts away the difference left at a change of source: timecode seconds a second. */
    static constexpr double differencePerSecond = 0.01;

    /** How long the main must agree with the backup before it feeds the outputs again. */
    static constexpr double agreementSeconds = 1.0;

    explicit LtcSources (double sampleRate = 48000.0) noexcept;

    /** Starts again at another sample rate, forgetting both inputs. */
    void prepare (double sampleRate) noexcept;

    /** Reads the next part of a block of each input, from its sample firstSample, where the
        last part ended, to its end at most, and gives what the outputs follow over it. The
        settings are those of the block. [audio thread]
    */
    FollowedPart readPart (const InputAudio& audio, int firstSample, int numSamples, FollowSettings follow, BackupSettings settings) noexcept;

    LtcSource sourceInUse() const noexcept { return inUse; }

    /** How each input read in the last part. */
    const FollowedBlock& mainRead() const noexcept { return reads[0]; }
    const FollowedBlock& backupRead() const noexcept { return reads[1]; }

    /** The user bits of the source in use (TimecodeInput::userBits). */
    std::uint64_t userBits() const noexcept { return inputOf (inUse).userBits(); }

    /** Each input's level (TimecodeInput::level). */
    double mainLevel() const noexcept { return inputOf (LtcSource::main).level(); }
    double backupLevel() const noexcept { return inputOf (LtcSource::backup).level(); }

    /** Where an input stands in arrays of the two: the main first. */
    static std::size_t indexOf (LtcSource source) noexcept { return source == LtcSource::main ? 0 : 1; }

private:
    /** The input each source reads: the main the input's left channel, the backup its right. */
    TimecodeInput& inputOf (LtcSource source) noexcept { return ltcInputs[indexOf (source)]; }
    const TimecodeInput& inputOf (LtcSource source) const noexcept { return ltcInputs[indexOf (source)]; }

    /** Where the outputs would stand at this part's first sample, as they ran in the
        last one; nothing while they stand.
    */
    std::optional<double> continuation() const noexcept;

    /** Takes the other source for the outputs, when the one in use is lost and the other
        holds its lock. [audio thread]
    */
    void failOver (std::optional<double> expectedSeconds, BackupSettings settings) noexcept;

    /** Back to the main, once it has agreed with the backup for a second. Whether they
        agree and the main has not taken over yet: the part ahead then counts towards it.
        [audio thread]
    */
    bool returnToMain() noexcept;

    void take (LtcSource source, double differenceSeconds) noexcept;

    /** The difference left at the last change of source, as far as it has melted away. */
    double differenceNow() const noexcept;

    std::int64_t samplesOf (double seconds) const noexcept { return (std::int64_t) std::ceil (seconds * sampleRate); }

    double sampleRate;
    std::array<LtcInput, 2> ltcInputs;
    std::array<FollowedBlock, 2> reads;
    std::array<bool, 2> everLocked {};
    std::array<std::int64_t, 2> lockedSamples {}; ///< how long each input has held its lock, in a row
    FollowedBlock followed; ///< what the outputs followed in the last part
    int lastPartSamples = 0;
    LtcSource inUse = LtcSource::main;
    double differenceTaken = 0; ///< added to the source in use's position as it was taken...
    std::int64_t samplesSinceTaken = 0; ///< ...this many samples ago
    std::int64_t agreedSamples = 0; ///< how long the main has agreed with the backup
    int samplesReadAhead = 0; ///< by both inputs, of the block being read
    int samplesFollowed = 0; ///< of those read ahead
    bool backupReadAhead = false;
};

} // namespace mirelka
