#pragma once

#include "Setting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <span>

/** A plug-in's stored state: the block last restored, with attributes and elements of other
    versions, which every save writes again with the settings. Saved and restored on any
    thread the host calls, also while the audio thread plays.
*/
class StoredState final
{
public:
    /** Writes the state with the settings' values into the block. */
    void save (juce::MemoryBlock& destData, std::span<const Setting* const> settings);

    /** Takes a block: when it holds a state, keeps it and restores the settings from it,
        and returns true.
    */
    bool restore (const void* data, int sizeInBytes, std::span<Setting* const> settings);

private:
    juce::CriticalSection lock;
    juce::ValueTree state { "state" };
};
