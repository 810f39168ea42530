#pragma once

#include "../core/Timecode.h"

#include <juce_core/juce_core.h>

/** The settings as a host project stores them: one attribute each on the "state" element. */
struct StoredSettings
{
    bool ltcenabled = false;
    bool midienabled = false;
    bool mmcenabled = false;
    bool artnetenabled = false;
    juce::String midistring;
    bool offsetenabled = false;
    int offsetval = 0;
    int offsetmsf = 0;
    int fps = 0;
    juce::String ip;
    juce::uint8 streamId = 0;
    bool fps2997 = false;
    int clockMode = 0;
    int midiControlStartVal = 0;
    int mtcArtnetDelayMs = 0;
    bool followProject = false;
    bool still = false;
    mirelka::Timecode testStart; ///< hh:mm:ss:ff; one stored that is no timecode reads as 00:00:00:00
    juce::String userBits; ///< as the window shows it; one stored that is no setting reads as none

    friend bool operator== (const StoredSettings&, const StoredSettings&) = default;
};

/** How settings become attributes and back. Stored projects depend on every key, its
    letter case and its value syntax, so none of them may change.
*/
namespace PersistedState
{
/** Sets the attributes in their stored order. An attribute the element already has keeps
    its place and takes the new value; the others are appended. Settings added since the
    first stored projects follow them, and only when they differ from their default, so
    that a new instance still writes the same block as ever.
*/
void writeSettings (juce::XmlElement& state, const StoredSettings& settings);

/** Reads the attributes back. A missing key reads as false, 0 or the empty string (the
    defaults of StoredSettings), not as the default of a new instance. The delay is
    clamped to its range.
*/
StoredSettings readSettings (const juce::XmlElement& state);

/** The XML of a state block: the magic number, a length, then that much text (cut to the
    data). Nothing when the block has no such text, or when the text is not well-formed
    UTF-8 or not one plain, well-formed XML document: JUCE's XML reader trusts both, and
    reads past its text or loops for ever on some malformed ones.
*/
std::unique_ptr<juce::XmlElement> readBlock (const void* data, int sizeInBytes);

/** True when the first character after leading white space is 1, t, T, y or Y. */
bool readBoolean (const juce::String& text);

/** Leading white space, an optional sign, then decimal digits up to the first other
    character; 0 without digits. Values beyond the int range saturate.
*/
int readInteger (const juce::String& text);
} // namespace PersistedState
