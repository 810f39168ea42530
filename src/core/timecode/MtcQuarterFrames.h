#pragma once

#include "TimecodePoint.h"

#include <array>
#include <optional>

namespace mirelka
{

/** Reassembles MTC quarter-frame pieces into the timecode they carry, as a receiver does:
    forward, pieces 0 to 7 in order, each sequence naming the frame that begins as its piece
    0 arrives; backward, pieces 7 down to 0, naming the frame entered (at its end) as its
    piece 7 arrives. A piece out of order starts the sequence afresh. The rate comes from
    the rate bits of piece 7: 24, 25, 29.97 drop-frame or 30. Allocates nothing.
*/
class MtcQuarterFrames final
{
public:
    /** Takes one piece, and the input's sample at which it arrived; gives the point of the
        sequence it completes.
    */
    std::optional<TimecodePoint> piece (int piece, int nibble, double sample) noexcept;

private:
    std::array<int, 8> nibbles {};
    int direction = 0; ///< +1 assembling forward, -1 backward, 0 waiting for a first piece
    int lastPiece = 0;
    double firstSample = 0; ///< where the sequence's first piece arrived
};

} // namespace mirelka
