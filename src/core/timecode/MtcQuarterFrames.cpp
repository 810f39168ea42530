/*
 * Collects timecode nibbles over successive calls, keeping the run's direction, last piece and
 * first sample between them. A call returns a point only when its piece ends an unbroken run of
 * eight.
 */
#include "MtcQuarterFrames.h"

namespace mirelka
{

std::optional<TimecodePoint> MtcQuarterFrames::piece (int piece, int nibble, double sample) noexcept
{
    if (piece < 0 || piece > 7)
    {
        direction = 0;
        return std::nullopt;
    }

    const auto goesOnForward = direction > 0 && piece == lastPiece + 1;
    const auto goesOnBackward = direction < 0 && piece == lastPiece - 1;

    // Piece 0 opens a forward run unless it closes a backward one; piece 7 below mirrors this.
    if (piece == 0 && ! goesOnBackward)
    {
        direction = 1;
        firstSample = sample;
    }
    else if (piece == 7 && ! goesOnForward)
    {
        direction = -1;
        firstSample = sample;
    }
    else if (! goesOnForward && ! goesOnBackward)
    {
        direction = 0;
        return std::nullopt;
    }

    nibbles[(std::size_t) piece] = nibble & 0xf;
    lastPiece = piece;

    if (piece != (direction > 0 ? 7 : 0))
        return std::nullopt;

    // Piece 7 carries the hours' top bit and, above it, the rate: 24, 25, 29.97 drop-frame,
    // 30, as the rate indices 0 to 3 stand.
    TimecodePoint point;
    // Even pieces hold a field's low four bits, odd ones its high bits: 7 in piece 6 and 3 in
    // piece 7 give 7 | 16 = 23 hours and rate 1.
    point.time = { nibbles[6] | ((nibbles[7] & 1) << 4), nibbles[4] | ((nibbles[5] & 3) << 4), nibbles[2] | ((nibbles[3] & 3) << 4), nibbles[0] | ((nibbles[1] & 1) << 4) };
    point.rate = (FrameRateIndex) ((nibbles[7] >> 1) & 3);
    point.backward = direction < 0;
    point.sample = firstSample;
    direction = 0;
    return point;
}

} // namespace mirelka
