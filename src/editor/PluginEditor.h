#pragma once

#include "../style/IosLookAndFeel.h"
#include "DelayPanel.h"
#include "FrameRatePanel.h"
#include "MidiControlAndOffsetPanel.h"
#include "MoreSettingsPanel.h"
#include "OutputsPanel.h"
#include "TimecodeDisplayPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TimeCodeGeneratorAudioProcessor;

/** The plug-in window, 350 x 420, composed of its parts from top to bottom: the delay, the
    outputs, the running timecode, the frame rates, and the MIDI control with the offset.
    A small button at the bottom left turns the delay and the outputs into the second view,
    the settings beyond them, and back. The window paints the background and the logo, runs
    the one 25 Hz refresh for all parts, and tells each part what another part changed.
    Everything here runs on the message thread.
*/
class TimeCodeGeneratorAudioProcessorEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TimeCodeGeneratorAudioProcessorEditor (TimeCodeGeneratorAudioProcessor& processorToEdit);
    ~TimeCodeGeneratorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One refresh from the processor, as the 25 Hz timer does it: a restored state taken
        over once, then each part's own look at the processor.
    */
    void refresh();

private:
    // The tests reach the parts through this.
    friend class EditorTestAccess;

    void timerCallback() override;
    std::array<EditorPanel*, 6> panels();

    /** Shows the second view, or the main one. */
    void showMoreSettings (bool more);

    /** Where the logo sits, in the bottom-right corner. */
    juce::Rectangle<float> logoArea() const;

    IosLookAndFeel lookAndFeel;
    TimeCodeGeneratorAudioProcessor& audioProcessor;
    DelayPanel delay;
    OutputsPanel outputs;
    TimecodeDisplayPanel timecodeDisplay;
    FrameRatePanel frameRates;
    MidiControlAndOffsetPanel controlAndOffset;
    MoreSettingsPanel moreSettings;
    MirelkaTextButton viewButton;
    juce::Label logoCorner; ///< over the logo: the plug-in's name and version under the mouse
    juce::TooltipWindow tooltips { this };
    bool stateSynced = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeGeneratorAudioProcessorEditor)
};
