#include "PersistedState.h"

#include "../core/text/IntegerText.h"
#include "../core/text/Utf8.h"
#include "../core/text/XmlShape.h"
#include "../core/timecode/Saturating.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>
#include <string_view>

namespace PersistedState
{
namespace
{
bool isAsciiSpace (juce::juce_wchar c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

juce::String::CharPointerType skipSpace (juce::String::CharPointerType text) noexcept
{
    while (isAsciiSpace (*text))
        ++text;

    return text;
}
} // namespace

void writeSettings (juce::XmlElement& state, std::span<const Setting* const> settings)
{
    for (const auto* setting : settings)
    {
        if (setting->stored == Stored::always || ! setting->isDefault())
            state.setAttribute (setting->key, setting->storedText());
        else
            state.removeAttribute (setting->key); // one a restored project had
    }
}

void readSettings (const juce::XmlElement& state, std::span<Setting* const> settings)
{
    for (auto* setting : settings)
        setting->restore (state.getStringAttribute (setting->key));
}

std::unique_ptr<juce::XmlElement> readBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto textSize = (std::size_t) juce::jlimit (0, sizeInBytes - 8, length);
    const auto* text = bytes + 8;

    // The text ends at its first zero byte, as it does for JUCE's reader.
    const auto* end = std::find (text, text + textSize, std::uint8_t { 0 });

    const auto textLength = (std::size_t) (end - text);

    // Elements nest this deep at most: a saved state has one level.
    constexpr int maxDepth = 16;

    if (! mirelka::isWellFormedUtf8 (text, textLength) || ! mirelka::isPlainXmlDocument ({ reinterpret_cast<const char*> (text), textLength }, maxDepth))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

bool readBoolean (const juce::String& text)
{
    const auto first = *skipSpace (text.getCharPointer());
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

int readInteger (const juce::String& text)
{
    return mirelka::Saturating::toInt (mirelka::leadingInteger (text.toStdString()).value_or (0));
}
} // namespace PersistedState
