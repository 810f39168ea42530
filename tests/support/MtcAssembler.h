#pragma once

#include "core/timecode/MtcQuarterFrames.h"

#include <array>
#include <optional>

/** Reassembles MTC quarter-frame pieces into the timecode they carry, as a receiver does
    (the reader's own assembler): a timecode is complete when pieces 0 to 7 arrived in
    order, or, from MTC running backward, pieces 7 down to 0.
*/
class MtcAssembler final
{
public:
    struct Time
    {
        int hours = 0, minutes = 0, seconds = 0, frames = 0;
        int rateCode = 0;
        bool backward = false; ///< assembled from pieces 7 down to 0

        /** Frames a second of the numbering its rate code stands for. */
        int framesPerSecond() const { return std::array { 24, 25, 30, 30 }[(std::size_t) (rateCode & 3)]; }

        /** hh:mm:ss:ff counted at framesPerSecond(). */
        int label() const { return ((hours * 60 + minutes) * 60 + seconds) * framesPerSecond() + frames; }

        friend bool operator== (const Time&, const Time&) = default;
    };

    /** Takes one piece; returns the timecode when it completes a sequence. */
    std::optional<Time> add (int piece, int nibble)
    {
        const auto point = pieces.piece (piece, nibble, 0.0);

        if (! point.has_value())
            return std::nullopt;

        const auto& time = point->time;
        return Time { time.hours, time.minutes, time.seconds, time.frames, point->rate, point->backward };
    }

private:
    mirelka::MtcQuarterFrames pieces;
};
