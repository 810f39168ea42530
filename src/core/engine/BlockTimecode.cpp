#include "BlockTimecode.h"

#include <cmath>

namespace mirelka
{

std::optional<FrameRateIndex> followedHostRate (const std::optional<HostFrameRate>& hostRate, bool followProject) noexcept
{
    return followProject && hostRate.has_value() ? timecodeRateOfHost (*hostRate) : std::nullopt;
}

BlockTimecode timecodeOfBlock (const HostBlock& host, const TimecodeSettings& settings) noexcept
{
    const auto testRuns = settings.test.has_value() && ! host.playing && ! host.offline;
    const auto hostRate = followedHostRate (host.frameRate, settings.followProject);

    BlockTimecode timecode;
    timecode.rate = hostRate.has_value() ? FrameRateChoice::of (*hostRate) : settings.chosenRate;
    timecode.rateFromHost = hostRate.has_value();

    // A start time from outside that is no number moves nothing.
    const auto start = settings.followProject && std::isfinite (host.projectStartSeconds) ? host.projectStartSeconds : 0.0;
    timecode.hostPosition = host.seconds + start;
    timecode.position = timecode.hostPosition + (settings.offsetenabled ? offsetSeconds (settings.offsetval, timecode.rate.index) : 0.0);

    if (testRuns)
    {
        timecode.rate = settings.test->rate;
        timecode.rateFromHost = false;
        timecode.position = settings.test->seconds;
        timecode.source = TimecodeSource::test;
    }
    else if (host.playing)
        timecode.source = TimecodeSource::host;
    else if (settings.backward)
        timecode.source = TimecodeSource::backward;
    else if (settings.still && ! host.offline)
        timecode.source = TimecodeSource::still;

    return timecode;
}

} // namespace mirelka
