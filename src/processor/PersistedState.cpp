#include "PersistedState.h"

#include "../core/IntegerText.h"
#include "../core/OutputDelay.h"
#include "../core/Saturating.h"
#include "../core/StartTime.h"
#include "../core/UserBits.h"
#include "../core/Utf8.h"
#include "../core/XmlShape.h"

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

void writeSettings (juce::XmlElement& state, const StoredSettings& settings)
{
    state.setAttribute ("ltcenabled", settings.ltcenabled ? 1 : 0);
    state.setAttribute ("midienabled", settings.midienabled ? 1 : 0);
    state.setAttribute ("mmcenabled", settings.mmcenabled ? 1 : 0);
    state.setAttribute ("artnetenabled", settings.artnetenabled ? 1 : 0);
    state.setAttribute ("midistring", settings.midistring);
    state.setAttribute ("offsetenabled", settings.offsetenabled ? 1 : 0);
    state.setAttribute ("offsetval", settings.offsetval);
    state.setAttribute ("offsetmsf", settings.offsetmsf);
    state.setAttribute ("fps", settings.fps);
    state.setAttribute ("ip", settings.ip);
    state.setAttribute ("streamId", (int) settings.streamId);
    state.setAttribute ("fps2997", settings.fps2997 ? 1 : 0);
    state.setAttribute ("clockMode", settings.clockMode);
    state.setAttribute ("midiControlStartVal", settings.midiControlStartVal);

    const auto setUnlessDefault = [&state] (const char* key, int value)
    {
        if (value != 0)
            state.setAttribute (key, value);
        else
            state.removeAttribute (key); // one a restored project had
    };

    setUnlessDefault ("mtcArtnetDelayMs", settings.mtcArtnetDelayMs);
    setUnlessDefault ("followProject", settings.followProject ? 1 : 0);
    setUnlessDefault ("still", settings.still ? 1 : 0);

    if (settings.testStart != mirelka::Timecode {})
        state.setAttribute ("testStart", juce::String (mirelka::startTimeText (settings.testStart)));
    else
        state.removeAttribute ("testStart");

    if (settings.userBits.isNotEmpty())
        state.setAttribute ("userBits", settings.userBits);
    else
        state.removeAttribute ("userBits");
}

StoredSettings readSettings (const juce::XmlElement& state)
{
    const auto boolean = [&state] (const char* key)
    { return readBoolean (state.getStringAttribute (key)); };
    const auto integer = [&state] (const char* key)
    { return readInteger (state.getStringAttribute (key)); };

    StoredSettings settings;
    settings.ltcenabled = boolean ("ltcenabled");
    settings.midienabled = boolean ("midienabled");
    settings.mmcenabled = boolean ("mmcenabled");
    settings.artnetenabled = boolean ("artnetenabled");
    settings.midistring = state.getStringAttribute ("midistring");
    settings.offsetenabled = boolean ("offsetenabled");
    settings.offsetval = integer ("offsetval");
    settings.offsetmsf = integer ("offsetmsf");
    settings.fps = integer ("fps");
    settings.ip = state.getStringAttribute ("ip");
    settings.streamId = (juce::uint8) (integer ("streamId") & 0xff);
    settings.fps2997 = boolean ("fps2997");
    settings.clockMode = integer ("clockMode");
    settings.midiControlStartVal = integer ("midiControlStartVal");
    settings.mtcArtnetDelayMs = mirelka::OutputDelay::clamped (integer ("mtcArtnetDelayMs"));
    settings.followProject = boolean ("followProject");
    settings.still = boolean ("still");

    // Read at 30 fps, whose frames run highest and whose numbering skips none, so that a
    // start time typed at any rate loads; the rate in use decides where a run starts.
    constexpr auto anyRate = 3;
    settings.testStart = mirelka::readStartTime (state.getStringAttribute ("testStart").toStdString(), anyRate).time.value_or (mirelka::Timecode {});
    settings.userBits = juce::String (mirelka::readUserBits (state.getStringAttribute ("userBits").toStdString()).text);
    return settings;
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
