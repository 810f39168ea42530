#include "TimecodePlugin.h"

#include "../core/ltc/LtcSignal.h"

#include <utility>

namespace
{
/** Renders a block's LTC into the output channel chosen (a stored mirelka::LtcChannel) and
    copies it to the other one when both carry it. The channels that carry LTC are cleared
    first; the others are left as they are. [audio thread]
*/
void renderLtcOutput (mirelka::LtcEncoder& encoder, juce::AudioBuffer<float>& buffer, int channelChosen, const mirelka::LtcBlock& block) noexcept
{
    const auto channels = mirelka::ltcChannelsOf (mirelka::ltcChannelOf (channelChosen), buffer.getNumChannels());

    for (const auto channel : { channels.rendered, channels.copy })
        if (channel >= 0)
            buffer.clear (channel, 0, buffer.getNumSamples());

    encoder.renderLtc (channels.rendered >= 0 ? buffer.getWritePointer (channels.rendered) : nullptr, buffer.getNumSamples(), block);

    if (channels.copy >= 0)
        buffer.copyFrom (channels.copy, 0, buffer, channels.rendered, 0, buffer.getNumSamples());
}
} // namespace

TimecodePlugin::TimecodePlugin (const BusesProperties& buses, OutputSettings& settings, std::shared_ptr<MidiDestinations> midiDestinations)
    : juce::AudioProcessor (buses)
    , outputs (std::move (midiDestinations), settings)
    , pluginSettings (settings)
{
}

void TimecodePlugin::getStateInformation (juce::MemoryBlock& destData)
{
    storedState.save (destData, std::as_const (pluginSettings).all());
}

void TimecodePlugin::setStateInformation (const void* data, int sizeInBytes)
{
    if (storedState.restore (data, sizeInBytes, pluginSettings.all()))
    {
        restoring();

        // A project opened and played at once sends MTC from its first block.
        applyEveryRule();
    }

    stateRestored = true;
}

void TimecodePlugin::applyEveryRule()
{
    for (const auto* setting : pluginSettings.all())
        applyRulesOf (*setting);
}

void TimecodePlugin::applyRulesOf (const Setting& changed)
{
    if (&changed == &pluginSettings.ip)
        outputs.setArtNetAddress (pluginSettings.ip.get());
    else if (&changed == &pluginSettings.midistring)
        outputs.followMidiDestinationNow();
}

void TimecodePlugin::carryOut (const mirelka::BlockDecisions& decisions, juce::AudioBuffer<float>& buffer, bool renderLtc) noexcept
{
    outputs.clock().follow (decisions.clock);

    // The clock's thread sends them: a MIDI driver may take its time over a System Exclusive
    // message, and the host's audio thread must not wait for it.
    if (decisions.locate.has_value())
        outputs.clock().locate (*decisions.locate);

    if (decisions.fullFrameCue.has_value())
        outputs.clock().cueFullFrame (*decisions.fullFrameCue);

    if (renderLtc)
        renderLtcOutput (ltcEncoder, buffer, pluginSettings.ltcChannel.get(), decisions.ltc);
}
