#pragma once

#include <cstddef>
#include <cstdint>

namespace mirelka
{

/** True when the bytes are well-formed UTF-8: every sequence complete, no overlong forms,
    no surrogates, nothing above U+10FFFF. Text from outside is checked with this before
    anything that trusts its lead bytes walks through it.
*/
bool isWellFormedUtf8 (const std::uint8_t* bytes, std::size_t size) noexcept;

} // namespace mirelka
