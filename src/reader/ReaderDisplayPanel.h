#pragma once

#include "../editor/EditorPanel.h"
#include "ReaderProcessor.h"

/** What the reader reads: the incoming timecode, green while locked, amber while the
    outputs run on without it (freewheel or Jam), grey "No LTC" when nothing is read; under
    it the rate read and the reading's state, "Backup" while the backup LTC feeds the
    outputs, in red while it does or while one of the two inputs reads nothing; and the
    input's level on a meter marked with the range receivers read best.
*/
class ReaderDisplayPanel final : public EditorPanel
{
public:
    explicit ReaderDisplayPanel (TimecodeReaderAudioProcessor& processorToShow);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refresh() override;
    void showSettings() override {}

    static inline const juce::Colour lockedColour { juce::Colours::lightgreen };
    static inline const juce::Colour freewheelColour { 0xffffbf40 };

    /** A reading's state in words, nothing for none. */
    static juce::String stateText (mirelka::ReadingState state);

private:
    friend class EditorTestAccess;

    /** The meter's bar, inside the panel. */
    juce::Rectangle<float> meterArea() const;

    TimecodeReaderAudioProcessor& audioProcessor;
    juce::Label timecodeLabel;
    juce::Label stateLabel;
    juce::Label levelLabel;
    TimecodeReaderAudioProcessor::Reading shown;
    bool anythingShown = false;
    double meterShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaderDisplayPanel)
};
