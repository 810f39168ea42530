#pragma once

#include "../core/LtcEncoder.h"
#include "../core/LtcSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Renders a block's LTC into the output channel chosen (a stored mirelka::LtcChannel) and
    copies it to the other one when both carry it. The channels that carry LTC are cleared
    first; the others are left as they are. [audio thread]
*/
inline void renderLtcOutput (mirelka::LtcEncoder& encoder, juce::AudioBuffer<float>& buffer, int channelChosen, const mirelka::LtcBlock& block) noexcept
{
    const auto channels = mirelka::ltcChannelsOf (mirelka::ltcChannelOf (channelChosen), buffer.getNumChannels());

    for (const auto channel : { channels.rendered, channels.copy })
        if (channel >= 0)
            buffer.clear (channel, 0, buffer.getNumSamples());

    encoder.renderLtc (channels.rendered >= 0 ? buffer.getWritePointer (channels.rendered) : nullptr, buffer.getNumSamples(), block);

    if (channels.copy >= 0)
        buffer.copyFrom (channels.copy, 0, buffer, channels.rendered, 0, buffer.getNumSamples());
}
