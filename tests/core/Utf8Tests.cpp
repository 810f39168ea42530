#include "core/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST (CoreUtf8, WellFormedOrNot)
{
    const std::pair<std::string, bool> cases[] = {
        { "", true },
        { "plain ASCII", true },
        { "Gr\xC3\xBC\xC3\x9F"
          "e",
          true }, // two-byte sequences
        { "\xE2\x82\xAC", true }, // euro sign
        { "\xF0\x9F\x8E\xB5", true }, // four bytes
        { "\xF4\x8F\xBF\xBF", true }, // U+10FFFF
        { "\xF2\xF2\xF2", false }, // lead bytes without their continuations
        { "\xF0\x9F\x8E", false }, // cut short at the end
        { "\xC3", false },
        { "\x80", false }, // a lone continuation byte
        { "\xC0\xAF", false }, // overlong
        { "\xE0\x80\xAF", false }, // overlong
        { "\xED\xA0\x80", false }, // a surrogate
        { "\xF4\x90\x80\x80", false }, // above U+10FFFF
        { "\xFF", false },
    };

    for (const auto& [text, wellFormed] : cases)
        EXPECT_EQ (mirelka::isWellFormedUtf8 (reinterpret_cast<const std::uint8_t*> (text.data()), text.size()), wellFormed) << ::testing::PrintToString (text);
}
