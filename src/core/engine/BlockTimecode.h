#pragma once

#include "../timecode/HostFrameRate.h"
#include "../timecode/Timecode.h"

#include <optional>

namespace mirelka
{

/** What the host reported for one audio block, as far as the timecode is concerned. */
struct HostBlock
{
    double seconds = 0; ///< host time of the block's first sample
    std::optional<HostFrameRate> frameRate; ///< the project's rate, when the host gives one
    double projectStartSeconds = 0; ///< the project's start time (its SMPTE offset), 0 when none
    bool playing = false; ///< the transport plays or records
    bool offline = false; ///< the host renders faster than real time

    /** A source's own pace (timeline seconds per second of samples, negative while it plays
        backward), followed by the frames; none for a host's transport, which runs at its
        sample rate.
    */
    std::optional<double> pace {};
};

/** Why the outputs run in a block, if they do. */
enum class TimecodeSource
{
    none, ///< the transport stands: nothing runs
    host, ///< the transport plays
    still, ///< the transport stands, and Still keeps its frame going out
    backward, ///< the source plays backward: each frame it enters goes out as a still frame
    test ///< the transport stands and a test run is on
};

/** Whether the outputs carry the source's frames one by one, each held as a still frame
    with its own full frame: a standing transport's with Still, and a backward source's.
*/
constexpr bool isStill (TimecodeSource source) noexcept
{
    return source == TimecodeSource::still || source == TimecodeSource::backward;
}

/** Where a test run stands at a block's first sample, and its rate. */
struct TestBlock
{
    double seconds = 0;
    FrameRateChoice rate;
    bool firstBlock = false; ///< the run starts in this block
};

/** The settings that decide a block's timecode. */
struct TimecodeSettings
{
    FrameRateChoice chosenRate; ///< one of the six, or the rate to use when the host gives none
    bool followProject = false; ///< the project's rate and start time are followed
    bool offsetenabled = false;
    int offsetval = 0;
    bool still = false; ///< Still: a standing transport's frame goes out (not while rendering offline)
    bool backward = false; ///< the source plays backward (an input read backward): its frames go out while rendering offline too
    std::optional<TestBlock> test {}; ///< a test run is on
};

/** Where one block's timecode stands, the rate it runs at and why the outputs run: the one
    answer that the LTC encoder, the clock and the window all take, so that none works it
    out again.
*/
struct BlockTimecode
{
    FrameRateChoice rate; ///< the rate in use
    double hostPosition = 0; ///< seconds the host's timeline shows at the block's first sample
    double position = 0; ///< seconds of timecode there: the host's position and the offset
    bool rateFromHost = false; ///< the rate in use is the project's
    TimecodeSource source = TimecodeSource::none;

    friend bool operator== (const BlockTimecode&, const BlockTimecode&) = default;
};

/** The project's rate, when it is followed and the host gives one with a timecode form. */
std::optional<FrameRateIndex> followedHostRate (const std::optional<HostFrameRate>& hostRate, bool followProject) noexcept;

/** The timecode of a block. Following the project, its rate is the one the host reports,
    where that has a timecode form (the chosen one otherwise), and the host's position is
    that of its timeline: its time plus the project's start time. The offset, when on, adds
    on top at the rate in use. The outputs run while the transport plays, and while it
    stands with a test run on or with Still on, unless the host renders offline. A test run
    has its own rate and position, which no offset moves. A still frame that is the
    source's own goes out offline as well.
*/
BlockTimecode timecodeOfBlock (const HostBlock& host, const TimecodeSettings& settings) noexcept;

} // namespace mirelka
