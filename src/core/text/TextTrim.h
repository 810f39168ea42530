#pragma once

#include <string_view>

namespace mirelka
{

/** White space as the typed and stored settings know it: space, tab, line feed, vertical
    tab, form feed and carriage return.
*/
constexpr bool isAsciiSpace (char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/** The text without the white space that leads it. */
constexpr std::string_view withoutLeadingSpace (std::string_view text) noexcept
{
    while (! text.empty() && isAsciiSpace (text.front()))
        text.remove_prefix (1);

    return text;
}

/** The text without the white space around it. */
constexpr std::string_view trimmed (std::string_view text) noexcept
{
    text = withoutLeadingSpace (text);

    while (! text.empty() && isAsciiSpace (text.back()))
        text.remove_suffix (1);

    return text;
}

} // namespace mirelka
