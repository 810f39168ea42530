#include "HostFrameRate.h"

#include <cstdio>

namespace mirelka
{

std::optional<FrameRateIndex> timecodeRateOfHost (const HostFrameRate& rate) noexcept
{
    // Double rates number their frames in pairs: each pair carries one label of the half.
    const auto fps = rate.baseFps == 48 || rate.baseFps == 50 || rate.baseFps == 60 ? rate.baseFps / 2 : rate.baseFps;

    if (rate.dropFrame)
        return fps == 30 ? std::optional<FrameRateIndex> (2) : std::nullopt;

    switch (fps)
    {
        case 24:
            return rate.pullDown ? 4 : 0;
        case 25:
            return rate.pullDown ? std::nullopt : std::optional<FrameRateIndex> (1);
        case 30:
            return rate.pullDown ? 5 : 3;
        default:
            return std::nullopt;
    }
}

std::string whyHostRateIsNotFollowed (const std::optional<HostFrameRate>& rate)
{
    if (! rate.has_value() || rate->baseFps <= 0)
        return "The host reports no frame rate";

    if (timecodeRateOfHost (*rate).has_value())
        return {};

    // The real rate, to three decimals at most, as hosts show it: 23.976, 29.97, 100.
    char fps[32];
    std::snprintf (fps, sizeof (fps), "%.3f", rate->pullDown ? rate->baseFps * 1000.0 / 1001.0 : (double) rate->baseFps);
    std::string text (fps);
    text.erase (text.find_last_not_of ('0') + 1);

    if (text.back() == '.')
        text.pop_back();

    return "The host's " + text + (rate->dropFrame ? " drop-frame" : "") + " fps has no timecode form";
}

} // namespace mirelka
