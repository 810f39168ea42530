#pragma once

#include <cstdio>
#include <string>

/** "hh:mm:ss:ff": how the tests compare timecodes, whatever produced them. */
inline std::string timecodeText (int hours, int minutes, int seconds, int frames)
{
    char text[48];
    std::snprintf (text, sizeof (text), "%02d:%02d:%02d:%02d", hours, minutes, seconds, frames);
    return text;
}

/** Anything with hours, minutes, seconds and frames: a timecode, a decoded LTC frame, an
    MTC sequence reassembled.
*/
template <typename Time>
requires requires (const Time& time) { time.hours + time.minutes + time.seconds + time.frames; }
std::string timecodeText (const Time& time)
{
    return timecodeText (time.hours, time.minutes, time.seconds, time.frames);
}
