#pragma once

#include "Timecode.h"

#include <optional>
#include <string>

namespace mirelka
{

/** A frame rate as a host reports it for its project: whole frames per second, with the
    flags for drop-frame numbering and for the 1000/1001 pull-down of video.
*/
struct HostFrameRate
{
    int baseFps = 0;
    bool dropFrame = false;
    bool pullDown = false;

    friend bool operator== (const HostFrameRate&, const HostFrameRate&) = default;
};

/** The timecode a host's rate carries: its own rate, or for a double rate (48, 50, 60) that
    of its half, as video does. None for a rate without a timecode form.
*/
std::optional<FrameRateIndex> timecodeRateOfHost (const HostFrameRate& rate) noexcept;

/** Why the host's rate cannot be followed, for the window: "The host reports no frame
    rate" without one, "The host's 100 fps has no timecode form" for one without a
    timecode form; empty for a rate that is followed.
*/
std::string whyHostRateIsNotFollowed (const std::optional<HostFrameRate>& rate);

} // namespace mirelka
