#include "EditorText.h"

#include "../text/IntegerText.h"
#include "../timecode/OutputDelay.h"
#include "../timecode/Saturating.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <vector>

namespace mirelka::EditorText
{
namespace
{
template <typename... Args>
std::string format (const char* pattern, Args... args)
{
    char text[64];
    std::snprintf (text, sizeof (text), pattern, args...);
    return text;
}

bool isDigits (std::string_view text) noexcept
{
    for (const auto c : text)
        if (c < '0' || c > '9')
            return false;

    return true;
}

/** The digits' value, saturating; the text holds digits only (empty reads 0). */
std::int64_t digitsValue (std::string_view text) noexcept
{
    std::int64_t value = 0;

    for (const auto c : text)
        value = std::min<std::int64_t> (value * 10 + (c - '0'), std::numeric_limits<int>::max());

    return value;
}

std::vector<std::string_view> splitAt (std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;

    if (text.empty())
        return pieces;

    for (std::size_t start = 0;;)
    {
        const auto end = text.find (separator, start);
        pieces.push_back (text.substr (start, end == std::string_view::npos ? std::string_view::npos : end - start));

        if (end == std::string_view::npos)
            return pieces;

        start = end + 1;
    }
}
} // namespace

int labelMillis (int frameLabel, int fps) noexcept
{
    return Saturating::floorToInt ((double) frameLabel * 1000.0 / fps);
}

std::string timecodeDisplay (int frameLabel, int fps, int displayMode)
{
    // The outputs' hours wrap at 24 and a label before zero goes out as 00:00:00:00.
    const auto labelOfTheDay = frameLabel < 0 ? 0 : frameLabel % (fps * 86400);

    if (displayMode == 0)
        return format ("%02d:%02d:%02d.%02d", labelOfTheDay / (fps * 3600), (labelOfTheDay / (fps * 60)) % 60, (labelOfTheDay / fps) % 60, labelOfTheDay % fps);

    const auto t = labelMillis (labelOfTheDay, fps);
    const auto h = t / 3600000, m = (t / 60000) % 60, s = (t / 1000) % 60;

    if (displayMode == 1)
        return format ("%02d:%02d:%02d.%02d", h, m, s, (t % 1000) / 10);

    if (displayMode == 2)
        return format ("%02d:%02d:%02d.%03d", h, m, s, t % 1000);

    return format ("%02d:%02d:%02d", h, m, s);
}

std::string hostClock (double seconds)
{
    const auto ms = std::isfinite (seconds) ? (std::int64_t) std::llround (std::clamp (seconds * 1000.0, -1.0e15, 1.0e15)) : 0;
    const auto magnitude = std::llabs (ms);
    return format ("%02lld:%02lld:%02lld.%02lld", (long long) (ms / 3600000), (long long) ((magnitude / 60000) % 60), (long long) ((magnitude / 1000) % 60), (long long) ((magnitude % 1000) / 10));
}

std::string unitHint (int displayMode)
{
    return displayMode == 0 ? "FF" : (displayMode == 1 ? "mm" : "mmm");
}

OffsetParts splitOffset (int offsetMs) noexcept
{
    OffsetParts parts;
    parts.hours = (offsetMs / 3600000) % 24;
    parts.minutes = (offsetMs / 60000) % 60;
    parts.seconds = (offsetMs / 1000) % 60;
    parts.millis = offsetMs % 1000;
    return parts;
}

int subFieldValue (int millis, int displayMode, int fps) noexcept
{
    if (displayMode == 0)
        return Saturating::nearestToInt (millis / 1000.0 * fps);

    if (displayMode == 1)
        return Saturating::nearestToInt (millis / 10.0);

    return millis;
}

std::string subFieldText (int sub, int displayMode)
{
    return format (displayMode == 0 || displayMode == 1 ? "%02d" : "%03d", sub);
}

std::string twoDigits (int value)
{
    return format ("%02d", value);
}

std::optional<FieldValue> parseOffsetField (std::string_view text, int field, int fps, int displayMode) noexcept
{
    const auto number = leadingInteger (text);

    if (! number.has_value() || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt; // no number, or one that does not fit in an int

    const auto value = *number;
    const auto v = (int) value;
    const auto within = [v] (int limit)
    { return v >= -limit && v <= limit; };

    switch (field)
    {
        case 0:
            return within (23) ? std::optional<FieldValue> ({ v, 0 }) : std::nullopt;
        case 1:
        case 2:
            return within (59) ? std::optional<FieldValue> ({ v, 0 }) : std::nullopt;
        default:
            break;
    }

    if (displayMode == 0)
        return within (fps - 1) ? std::optional<FieldValue> ({ v, Saturating::nearestToInt (v * 1000.0 / fps) }) : std::nullopt;

    if (displayMode == 1)
        return within (99) ? std::optional<FieldValue> ({ v, v * 10 }) : std::nullopt;

    return within (999) ? std::optional<FieldValue> ({ v, v }) : std::nullopt;
}

int streamIdOf (std::string_view text) noexcept
{
    return (int) std::clamp<std::int64_t> (leadingInteger (text).value_or (0), 0, 255);
}

std::string delayText (int delayMs)
{
    return format (delayMs > 0 ? "+%d ms" : "%d ms", delayMs);
}

std::optional<int> parseDelay (std::string_view text) noexcept
{
    if (const auto number = leadingInteger (text))
        return OutputDelay::clamped (*number);

    return std::nullopt;
}

int offsetOfParts (const OffsetParts& parts) noexcept
{
    return Saturating::toInt (((std::int64_t) parts.hours * 3600 + (std::int64_t) parts.minutes * 60 + parts.seconds) * 1000 + parts.millis);
}

std::optional<PastedOffset> parsePastedOffset (std::string_view text) noexcept
{
    const auto tokens = splitAt (text, ':');
    std::string_view h, m, s, f;

    if (tokens.size() == 4)
    {
        h = tokens[0], m = tokens[1], s = tokens[2], f = tokens[3];
    }
    else if (tokens.size() == 3)
    {
        const auto dot = tokens[2].find ('.');

        if (dot == std::string_view::npos)
            return std::nullopt;

        h = tokens[0], m = tokens[1], s = tokens[2].substr (0, dot), f = tokens[2].substr (dot + 1);
    }
    else
    {
        return std::nullopt;
    }

    if (! (isDigits (h) && isDigits (m) && isDigits (s) && isDigits (f)))
        return std::nullopt;

    const PastedOffset pasted { (int) digitsValue (h), (int) digitsValue (m), (int) digitsValue (s), (int) digitsValue (f) };

    if (pasted.minutes > 59 || pasted.seconds > 59)
        return std::nullopt;

    return pasted;
}

int offsetOfPasted (const PastedOffset& pasted, int fps) noexcept
{
    const auto frames = ((std::int64_t) pasted.hours * 3600 + pasted.minutes * 60 + pasted.seconds) * fps + pasted.frames;
    return Saturating::truncateToInt ((double) frames * 1000.0 / fps);
}

std::string rateName (int rateIndex)
{
    static constexpr const char* names[] = { "24 FPS", "25 FPS", "29.97 DF", "30 FPS", "23.976", "29.97 ND" };
    return rateIndex >= 0 && rateIndex < (int) std::size (names) ? names[rateIndex] : "";
}

namespace
{
double dbfsOf (double peak) noexcept { return peak > 0.0 ? 20.0 * std::log10 (peak) : -std::numeric_limits<double>::infinity(); }
} // namespace

std::string peakText (double peak)
{
    const auto dbfs = dbfsOf (peak);

    if (! (dbfs >= meterFloorDbfs))
        return "Silent";

    char text[24];
    std::snprintf (text, sizeof (text), "%.1f dBFS", std::min (dbfs, 0.0));
    return text;
}

double meterFraction (double peak) noexcept
{
    const auto dbfs = dbfsOf (peak);
    return dbfs >= meterFloorDbfs ? std::min (1.0, 1.0 - dbfs / meterFloorDbfs) : 0.0;
}
} // namespace mirelka::EditorText
