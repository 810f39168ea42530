#pragma once

#include "../editor/DelayPanel.h"
#include "../editor/OutputsPanel.h"
#include "../style/IosLookAndFeel.h"
#include "ReaderDisplayPanel.h"
#include "ReaderSettingsPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The reader's window, 350 x 420, in the generator's look: the delay and the outputs at
    the top (SMPTE there is the regenerated LTC), then what is read and the input's level.
    The button at the bottom left turns the delay and the outputs into the second view, the
    freewheel, Jam and the regenerated LTC's rows, and back. Everything here runs on the
    message thread.
*/
class TimecodeReaderAudioProcessorEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TimecodeReaderAudioProcessorEditor (TimecodeReaderAudioProcessor& processorToEdit);
    ~TimecodeReaderAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One refresh from the processor, as the 25 Hz timer does it. */
    void refresh();

private:
    friend class EditorTestAccess;

    void timerCallback() override { refresh(); }
    std::array<EditorPanel*, 4> panels();

    /** Shows the second view, or the main one. */
    void showMoreSettings (bool more);

    juce::Rectangle<float> logoArea() const;

    IosLookAndFeel lookAndFeel;
    TimecodeReaderAudioProcessor& audioProcessor;
    DelayPanel delay;
    OutputsPanel outputs;
    ReaderDisplayPanel display;
    ReaderSettingsPanel moreSettings;
    MirelkaTextButton viewButton;
    juce::Label logoCorner;
    juce::TooltipWindow tooltips { this };
    bool stateSynced = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeReaderAudioProcessorEditor)
};
