#pragma once

#include "../core/window/EditorText.h"
#include "../style/MirelkaTextButton.h"
#include "EditorPanel.h"

class TimeCodeGeneratorAudioProcessor;

/** The bottom of the window: the octave whose notes control the transport ("Disabled" or
    C-2 to C8), and the offset switch with its four fields (hours, minutes, seconds, and
    frames or milliseconds as the display shows them). A field commits within its range; a
    whole timecode pasted into any field sets all four.
*/
class MidiControlAndOffsetPanel final : public EditorPanel
{
public:
    explicit MidiControlAndOffsetPanel (TimeCodeGeneratorAudioProcessor& processorToEdit);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refresh() override;
    void showSettings() override;

    /** The last field follows the display: frames, hundredths or milliseconds. */
    void setDisplayMode (int mode);

    /** The last field counts frames of the chosen rate. */
    void frameRateChanged();

    /** Sets the whole offset from a pasted timecode, on the message loop's next turn; a
        closed panel ignores it.
    */
    void setTcOffset (int hours, int minutes, int seconds, int frames);

    /** Told whether the offset is on, when the user switches it and when a state is shown. */
    std::function<void (bool on)> onOffsetSwitched;

private:
    friend class EditorTestAccess;

    std::array<juce::Label*, 4> offsetFields();
    void midiControlChosen();
    void showMidiControlState();
    void showOffsetEnabled();
    void commitOffsetField (juce::Label& field, int index);
    void writeOffsetFields();
    void updateOffsetSubField();
    int nominalRate() const;

    TimeCodeGeneratorAudioProcessor& audioProcessor;
    juce::ComboBox midiControlBox;
    MirelkaTextButton offsetButton;
    juce::Label offsetHoursLabel, offsetMinutesLabel, offsetSecondsLabel, offsetSubLabel;
    juce::Label offsetSeparatorLabel;
    mirelka::EditorText::OffsetParts offsetParts;
    int lastOffsetShown = 0;
    int displayMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControlAndOffsetPanel)
};
