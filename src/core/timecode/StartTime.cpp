/*
 * Reads typed start times, prints them and turns them into frame labels. Reading first splits the
 * text into four numbers, then checks them field by field and returns the first refusal that
 * applies. The label conversion refuses nothing: it clamps each field into range for the rate in
 * hand.
 */
#include "StartTime.h"

#include "../text/TextTrim.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace mirelka
{
namespace
{
bool isSeparator (char c) noexcept
{
    return c == ':' || c == ';' || c == '.';
}

/** Four groups of one or two digits between separators, or nothing. */
std::optional<std::array<int, 4>> fourNumbers (std::string_view text) noexcept
{
    text = trimmed (text);
    std::array<int, 4> numbers {};
    std::size_t at = 0;

    for (std::size_t group = 0; group < numbers.size(); ++group)
    {
        // The at++ steps over the separator as it is tested; the size check before it keeps the
        // read inside the text.
        if (group > 0 && ! (at < text.size() && isSeparator (text[at++])))
            return std::nullopt;

        const auto digitsStart = at;

        // A third digit is left unread, so it fails as a missing separator or, in the last group,
        // as leftover text.
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digitsStart < 2; ++at)
            numbers[group] = numbers[group] * 10 + (text[at] - '0');

        if (at == digitsStart)
            return std::nullopt;
    }

    if (at != text.size())
        return std::nullopt;

    return numbers;
}
} // namespace

StartTimeReading readStartTime (std::string_view text, FrameRateIndex rateIndex)
{
    const auto numbers = fourNumbers (text);

    if (! numbers.has_value())
        return { std::nullopt, "Type hours:minutes:seconds:frames, such as 01:00:00:00" };

    const Timecode time { (*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3] };
    const auto fps = nominalFps (rateIndex);

    if (time.hours > 23)
        return { std::nullopt, "Hours run from 00 to 23" };

    if (time.minutes > 59 || time.seconds > 59)
        return { std::nullopt, "Minutes and seconds run from 00 to 59" };

    if (time.frames >= fps)
        return { std::nullopt, "Frames run from 00 to " + std::to_string (fps - 1) + " at this rate" };

    // At 29.97 drop-frame 00:01:00:00 is refused here, while 00:10:00:00 is taken.
    if (frameRateOrThirty (rateIndex).dropFrame && isSkippedByDropFrame (time))
        return { std::nullopt, "Drop-frame timecode skips frames 00 and 01 of this minute" };

    return { time, {} };
}

std::string startTimeText (const Timecode& time)
{
    char text[16];
    std::snprintf (text, sizeof (text), "%02d:%02d:%02d:%02d", time.hours, time.minutes, time.seconds, time.frames);
    return text;
}

int startLabel (const Timecode& time, FrameRateIndex rateIndex) noexcept
{
    const auto fps = nominalFps (rateIndex);
    // Frame 29 at 24 fps becomes 23.
    auto frames = std::clamp (time.frames, 0, fps - 1);

    // Frames 0 and 1 of a skipped pair both move to 2: 00:01:00:00 starts at label 1802.
    if (frameRateOrThirty (rateIndex).dropFrame && isSkippedByDropFrame ({ time.hours, time.minutes, time.seconds, frames }))
        frames = 2;

    return timecodeToLabel ({ std::clamp (time.hours, 0, 23), std::clamp (time.minutes, 0, 59), std::clamp (time.seconds, 0, 59), frames }, fps);
}

} // namespace mirelka
