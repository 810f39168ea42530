#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace mirelka
{

/** The integer rule of every number read as text (stored settings, typed fields): leading
    white space, an optional sign, then decimal digits up to the first other character;
    nothing without digits. A magnitude beyond the int range stops just past it, so that
    the caller can saturate or refuse it.
*/
inline std::optional<std::int64_t> leadingInteger (std::string_view text) noexcept
{
    auto c = text.begin();

    while (c != text.end() && (*c == ' ' || (*c >= '\t' && *c <= '\r')))
        ++c;

    const auto negative = c != text.end() && *c == '-';

    if (c != text.end() && (*c == '-' || *c == '+'))
        ++c;

    const auto digitsStart = c;
    constexpr auto beyondInt = (std::int64_t) std::numeric_limits<int>::max() + 2;
    std::int64_t magnitude = 0;

    for (; c != text.end() && *c >= '0' && *c <= '9'; ++c)
        magnitude = std::min (beyondInt, magnitude * 10 + (*c - '0'));

    if (c == digitsStart)
        return std::nullopt;

    return negative ? -magnitude : magnitude;
}

} // namespace mirelka
