#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirelka
{

/** What the plug-in window shows and takes as text: the running timecode, the host clock
    and the timecode offset, split into fields and read back. Pure functions, so that the
    window only moves text in and out of its controls.
*/
namespace EditorText
{
/** Whole milliseconds of a frame label at a nominal rate: floor(label * 1000 / fps). */
int labelMillis (int frameLabel, int fps) noexcept;

/** The large display: frames (mode 0), hundredths (1), milliseconds (2) or whole seconds
    (any other mode). As the outputs send it: past 24 hours the time of day again, before
    zero zeros in the same format.
*/
std::string timecodeDisplay (int frameLabel, int fps, int displayMode);

/** The host clock, hours:minutes:seconds.hundredths; only the hours carry a sign. */
std::string hostClock (double seconds);

/** A rate as the rate buttons name it: "24 FPS", "29.97 DF", "23.976" ...; "" for none of the six. */
std::string rateName (int rateIndex);

/** The lowest level the input meter shows, in dBFS: a little below the reader's range. */
inline constexpr double meterFloorDbfs = -48.0;

/** A peak (linear) in dBFS with one decimal, "-18.2 dBFS"; below the meter's floor "Silent". */
std::string peakText (double peak);

/** Where a peak (linear) stands on the input meter, 0 at its floor to 1 at full scale. */
double meterFraction (double peak) noexcept;

/** The unit hint of the display mode: "FF", "mm" or "mmm". */
std::string unitHint (int displayMode);

/** The offset split into its fields. */
struct OffsetParts
{
    int hours = 0, minutes = 0, seconds = 0;
    int sub = 0; ///< the sub-second field, in the unit of the display mode
    int millis = 0; ///< the sub-second part in milliseconds

    friend bool operator== (const OffsetParts&, const OffsetParts&) = default;
};

/** Splits an offset in milliseconds; parts of a negative offset are zero or negative.
    The sub field is left for subFieldValue.
*/
OffsetParts splitOffset (int offsetMs) noexcept;

/** The sub-second part in the unit of the display mode: frames, hundredths or ms. */
int subFieldValue (int millis, int displayMode, int fps) noexcept;

/** "%02d", or "%03d" for milliseconds. */
std::string subFieldText (int sub, int displayMode);

/** "%02d" of a part. */
std::string twoDigits (int value);

/** A committed offset field (0 hours, 1 minutes, 2 seconds, 3 sub-second) read against
    its range; nothing when it is no number or out of range. The result holds the part's
    new value and, for the sub field, its milliseconds.
*/
struct FieldValue
{
    int value = 0;
    int millis = 0;
};

std::optional<FieldValue> parseOffsetField (std::string_view text, int field, int fps, int displayMode) noexcept;

/** The Art-Net stream id typed: leading white space, an optional sign and digits, clamped
    to 0..255; 0 without digits.
*/
int streamIdOf (std::string_view text) noexcept;

/** The MTC and Art-Net delay as the window shows it: "+40 ms", "0 ms", "-25 ms". */
std::string delayText (int delayMs);

/** A delay typed: leading white space, an optional sign and digits, clamped to the
    delay's range; nothing without digits.
*/
std::optional<int> parseDelay (std::string_view text) noexcept;

/** The offset of the parts: (hours * 3600 + minutes * 60 + seconds) * 1000 + millis. */
int offsetOfParts (const OffsetParts& parts) noexcept;

/** A whole offset pasted as hours:minutes:seconds:frames or hours:minutes:seconds.frames. */
struct PastedOffset
{
    int hours = 0, minutes = 0, seconds = 0, frames = 0;

    friend bool operator== (const PastedOffset&, const PastedOffset&) = default;
};

std::optional<PastedOffset> parsePastedOffset (std::string_view text) noexcept;

/** Milliseconds of a pasted offset, its last number taken as frames at the nominal rate;
    saturates to the int range.
*/
int offsetOfPasted (const PastedOffset& pasted, int fps) noexcept;
} // namespace EditorText

} // namespace mirelka
