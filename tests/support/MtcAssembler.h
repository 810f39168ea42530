#pragma once

#include <array>
#include <optional>

/** Reassembles MTC quarter-frame pieces into the timecode they carry, as a receiver does:
    a timecode is complete when pieces 0 to 7 arrived in order, or, from MTC running
    backward, pieces 7 down to 0.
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
        const auto goesOnForward = direction > 0 && piece == lastPiece + 1;
        const auto goesOnBackward = direction < 0 && piece == lastPiece - 1;

        if (piece == 0 && ! goesOnBackward)
            direction = 1;
        else if (piece == 7 && ! goesOnForward)
            direction = -1;
        else if (! goesOnForward && ! goesOnBackward)
        {
            direction = 0;
            return std::nullopt;
        }

        nibbles[(std::size_t) piece] = nibble;
        lastPiece = piece;

        if (piece != (direction > 0 ? 7 : 0))
            return std::nullopt;

        const auto backward = direction < 0;
        direction = 0;
        return Time { nibbles[6] | ((nibbles[7] & 1) << 4),
                      nibbles[4] | (nibbles[5] << 4),
                      nibbles[2] | (nibbles[3] << 4),
                      nibbles[0] | (nibbles[1] << 4),
                      (nibbles[7] >> 1) & 3,
                      backward };
    }

private:
    std::array<int, 8> nibbles {};
    int direction = 0; ///< +1 assembling forward, -1 backward, 0 waiting for a first piece
    int lastPiece = 0;
};
