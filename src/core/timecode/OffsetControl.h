#pragma once

#include <optional>

namespace mirelka
{

/** The offset after one note-on of the MIDI control octave, or nothing when the note is
    not one of the four control notes (or the control is off).

    In the octave controlOctave (1 is the lowest; 0 or less switches the control off) the
    first note sets the seconds of the timecode position from the velocity and clears its
    sub-second part, the second sets its minutes, the third its hours, and the fourth
    resets the offset. Velocities beyond the range of the field count as 0.

    hostPositionMs and offsetMs come from outside (the host, a stored project), so the
    arithmetic is done in 64 bits and the result saturates to the int range.
*/
std::optional<int> offsetAfterControlNote (int offsetMs, int hostPositionMs, int controlOctave, int noteNumber, int velocity) noexcept;

} // namespace mirelka
