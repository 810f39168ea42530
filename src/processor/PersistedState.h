#pragma once

#include "Setting.h"

#include <juce_core/juce_core.h>

#include <span>

/** How settings become attributes and back. Stored projects depend on every key, its
    letter case and its value syntax, so none of them may change.
*/
namespace PersistedState
{
/** Sets the attributes in the order of a plug-in's settings list. An attribute the element
    already has keeps its place and takes the new value; the others are appended. A setting
    stored only when it differs from its default is removed otherwise.
*/
void writeSettings (juce::XmlElement& state, std::span<const Setting* const> settings);

/** Reads every setting back by its rule. A missing key reads as empty text: false, 0 or
    the empty string for the settings of the first versions (not the default of a new
    instance), the default for those added since.
*/
void readSettings (const juce::XmlElement& state, std::span<Setting* const> settings);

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
