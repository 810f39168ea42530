#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

/** juce::MidiMessage keeps up to eight bytes in itself and takes longer messages from the
    heap. So that a send allocates nothing, a message of each length up to the longest the
    plug-in sends is made once, with the port, and its bytes are written over for each
    send. JUCE offers no writable access to them, but they belong to a message that this
    owns and never shares.
*/
class RefilledMidiMessages final
{
public:
    static constexpr std::size_t longest = 16;

    RefilledMidiMessages()
    {
        // Blanks that JUCE takes as whole messages of any length: led by a System Exclusive
        // status byte.
        std::array<std::uint8_t, longest> blank {};
        blank[0] = 0xf0;

        for (std::size_t length = 1; length <= longest; ++length)
            messages[length - 1] = juce::MidiMessage (blank.data(), (int) length);
    }

    /** The message of these bytes, at least one; one longer than any the plug-in sends is
        made anew.
    */
    const juce::MidiMessage& holding (std::span<const std::uint8_t> bytes)
    {
        if (bytes.size() > longest)
        {
            longer = juce::MidiMessage (bytes.data(), (int) bytes.size());
            return longer;
        }

        auto& message = messages[bytes.size() - 1];
        std::copy (bytes.begin(), bytes.end(), const_cast<std::uint8_t*> (message.getRawData()));
        return message;
    }

private:
    std::array<juce::MidiMessage, longest> messages;
    juce::MidiMessage longer;
};
