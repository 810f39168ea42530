#include "core/timecode/OffsetControl.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mirelka;

TEST (CoreOffsetControl, NotesOfTheControlOctave)
{
    struct Case
    {
        const char* what;
        int offset, hostMs, octave, note, velocity;
        std::optional<int> expected;
    };

    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();

    const Case cases[] = {
        { "seconds from 00:00:10.250 to 30, sub-second cleared", 0, 10250, 1, 0, 30, 30000 - 10250 },
        { "seconds above 59 count as 0", 0, 10250, 1, 0, 75, 0 - 10250 },
        { "minutes, T = 00:02:05.500", 5500, 120000, 1, 1, 10, 5500 + 60000 * 8 },
        { "hours above 23 count as 0, T = 01:00:00", 3600000, 0, 1, 2, 25, 0 },
        { "hours to 10", 0, 0, 1, 2, 10, 36000000 },
        { "seconds at the limit, 59", 0, 10250, 1, 0, 59, 59000 - 10250 },
        { "seconds one past it, 60", 0, 10250, 1, 0, 60, 0 - 10250 },
        { "minutes at the limit, 59", 0, 0, 1, 1, 59, 59 * 60000 },
        { "minutes one past it, 60", 0, 120000, 1, 1, 60, -120000 },
        { "hours at the limit, 23", 0, 0, 1, 2, 23, 23 * 3600000 },
        { "hours one past it, 24", 0, 3600000, 1, 2, 24, -3600000 },
        { "reset", 123456, 777, 1, 3, 1, 0 },
        { "octave 5 moves the notes to 48..51", 123456, 777, 5, 51, 1, 0 },
        { "a note below the octave", 123456, 777, 5, 47, 1, std::nullopt },
        { "a note above the octave", 123456, 777, 1, 4, 1, std::nullopt },
        { "octave 0 switches the control off", 123456, 777, 0, 3, 1, std::nullopt },
        { "a negative octave too", 123456, 777, -4, 3, 1, std::nullopt },
        { "huge octave from a stored state", 1, 0, intMax, 3, 1, std::nullopt },
        { "hours near the int limit saturate", intMax - 10, 0, 1, 2, 23, intMax },
        { "hours near the lower limit: T's hours are -20", intMin + 10, -1000, 1, 2, 23, intMin + 10 + 3600000 * 43 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (offsetAfterControlNote (c.offset, c.hostMs, c.octave, c.note, c.velocity), c.expected) << c.what;
}
