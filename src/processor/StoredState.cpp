#include "StoredState.h"

#include "PersistedState.h"

void StoredState::save (juce::MemoryBlock& destData, std::span<const Setting* const> settings)
{
    std::unique_ptr<juce::XmlElement> xml;

    {
        const juce::ScopedLock locked (lock);
        xml = state.createXml();
    }

    PersistedState::writeSettings (*xml, settings);

    destData.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

bool StoredState::restore (const void* data, int sizeInBytes, std::span<Setting* const> settings)
{
    const auto xml = PersistedState::readBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName ("state"))
        return false;

    {
        const juce::ScopedLock locked (lock);
        state = juce::ValueTree::fromXml (*xml);
    }

    PersistedState::readSettings (*xml, settings);
    return true;
}
