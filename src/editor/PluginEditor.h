#pragma once

#include "DelayPanel.h"
#include "FrameRatePanel.h"
#include "MidiControlAndOffsetPanel.h"
#include "MoreSettingsPanel.h"
#include "OutputsPanel.h"
#include "PluginWindow.h"
#include "TimecodeDisplayPanel.h"

class TimeCodeGeneratorAudioProcessor;

/** The generator's window, composed of its parts from top to bottom: the delay, the
    outputs, the running timecode, the frame rates, and the MIDI control with the offset.
    The second view, the settings beyond them, takes the place of the delay and the outputs.
    The window tells each part what another part changed. Everything here runs on the
    message thread.
*/
class TimeCodeGeneratorAudioProcessorEditor final : public PluginWindow
{
public:
    explicit TimeCodeGeneratorAudioProcessorEditor (TimeCodeGeneratorAudioProcessor& processorToEdit);

    void resized() override;

private:
    // The tests reach the parts through this.
    friend class EditorTestAccess;

    DelayPanel delay;
    OutputsPanel outputs;
    TimecodeDisplayPanel timecodeDisplay;
    FrameRatePanel frameRates;
    MidiControlAndOffsetPanel controlAndOffset;
    MoreSettingsPanel moreSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeGeneratorAudioProcessorEditor)
};
