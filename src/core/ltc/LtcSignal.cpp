#include "LtcSignal.h"

#include "../text/TextTrim.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mirelka
{
namespace
{
bool endsWithNoCase (std::string_view text, std::string_view suffix) noexcept
{
    if (text.size() < suffix.size())
        return false;

    // The suffix is in lower case; the text's letters are compared in lower case.
    return std::equal (suffix.begin(), suffix.end(), text.end() - (std::ptrdiff_t) suffix.size(), [] (char lower, char typed)
                       { return lower == (typed | 0x20); });
}

/** A decimal number, sign and point allowed, exponent and names (inf, nan) not. */
std::optional<double> decimalNumber (std::string_view text)
{
    text = trimmed (text);

    for (const auto unit : { std::string_view ("dbfs"), std::string_view ("db") })
    {
        if (endsWithNoCase (text, unit))
        {
            text = trimmed (text.substr (0, text.size() - unit.size()));
            break;
        }
    }

    std::string number (text);
    std::replace (number.begin(), number.end(), ',', '.');

    if (! number.empty() && number.front() == '+')
        number.erase (0, 1);

    const auto isPartOfNumber = [] (char c)
    { return (c >= '0' && c <= '9') || c == '.' || c == '-'; };

    if (number.empty() || ! std::all_of (number.begin(), number.end(), isPartOfNumber))
        return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars (number.data(), number.data() + number.size(), value, std::chars_format::fixed);

    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;

    return value;
}

double toTenths (double dbfs) noexcept
{
    // Adding zero turns -0.0 into 0.0, which shows without its sign.
    return std::round (dbfs * 10.0) / 10.0 + 0.0;
}

std::string fixedOneDecimal (double value)
{
    std::array<char, 32> text {};
    const auto result = std::to_chars (text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1);
    return std::string (text.data(), result.ptr);
}

double smoothstep (double x) noexcept
{
    x = std::clamp (x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

/** The ramp from -1 to +1 at `seconds` from its centre; one of no length is a step. */
double rampAt (double seconds, double rampSeconds) noexcept
{
    if (rampSeconds <= 0.0)
        return seconds > 0.0 ? 1.0 : -1.0;

    return 2.0 * smoothstep (seconds / rampSeconds + 0.5) - 1.0;
}

/** The part of a smoothstep's length that its 10 % to 90 % rise takes: the smoothstep
    3x² - 2x³ reaches 0.1 and 0.9 of the way at x = 1/2 ∓ sin (asin (0.8) / 3), so the
    part is 2 sin (asin (0.8) / 3). Written out rather than left to the C library, whose
    last bit differs between platforms: the edges render the same samples on every one.
*/
constexpr double smoothstepRiseFraction = 0.6083997886818167;
} // namespace

double LtcLevel::amplitudeOf (double dbfs) noexcept
{
    // Multiplications alone, not the C library's pow, whose last bit differs between
    // platforms: a level renders the same samples on every one.
    constexpr auto tenthOfADb = 1.0115794542598986; // 10^(1/200)
    const auto tenths = std::lround ((dbfs - defaultDbfs) * 10.0);
    auto factor = tenthOfADb;
    auto gain = 1.0;

    for (auto exponent = std::labs (tenths); exponent > 0; exponent /= 2, factor *= factor)
        if (exponent % 2 != 0)
            gain *= factor;

    return std::min (1.0, defaultAmplitude * (tenths >= 0 ? gain : 1.0 / gain));
}

LtcLevel::Reading LtcLevel::read (std::string_view text)
{
    const auto number = decimalNumber (text);

    if (! number.has_value())
        return { std::nullopt, "Type the level in dBFS, from -40 to 0, such as -12" };

    const auto dbfs = toTenths (*number);

    if (dbfs > maxDbfs)
        return { std::nullopt, "Above 0 dBFS the LTC would clip: type a level from -40 to 0" };

    if (dbfs < minDbfs)
        return { std::nullopt, "The level goes down to -40 dBFS" };

    return { dbfs, {} };
}

double LtcLevel::readStored (std::string_view text)
{
    const auto number = decimalNumber (text);
    return number.has_value() ? std::clamp (toTenths (*number), minDbfs, maxDbfs) : defaultDbfs;
}

std::string LtcLevel::storedText (double dbfs)
{
    return fixedOneDecimal (dbfs);
}

std::string LtcLevel::displayText (double dbfs)
{
    return fixedOneDecimal (dbfs) + " dBFS";
}

LtcChannel ltcChannelOf (int stored) noexcept
{
    return stored == 1 || stored == 2 ? (LtcChannel) stored : LtcChannel::left;
}

LtcChannels ltcChannelsOf (LtcChannel choice, int numChannels) noexcept
{
    if (numChannels < 1)
        return {};

    if (numChannels == 1)
        return { 0, -1 };

    switch (choice)
    {
        case LtcChannel::right:
            return { 1, -1 };
        case LtcChannel::both:
            return { 0, 1 };
        case LtcChannel::left:
            break;
    }

    return { 0, -1 };
}

void LtcEdgeShape::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    width = 0;

    // Samples further apart than half the rise time rise more slowly than SMPTE asks even
    // from a step (0.8 of a sample from 10 % to 90 %): such a rate keeps the square wave.
    if (! (sampleRate > 0.0) || 0.8 / sampleRate >= riseSeconds)
        return;

    // The samples of the continuous ramp, which a converter reconstructs as that ramp: its
    // spectrum lies below half of every sample rate it is made at.
    const auto rampSeconds = riseSeconds / smoothstepRiseFraction;

    while (width < maxHalfWidth && (width + 0.5) / sampleRate < 0.5 * rampSeconds)
    {
        afterEdge[(std::size_t) width] = rampAt ((width + 0.5) / sampleRate, rampSeconds);
        ++width;
    }
}

} // namespace mirelka
