#pragma once

#include "../core/EditorText.h"
#include "../core/Timecode.h"
#include "../style/Artwork.h"
#include "../style/IosLookAndFeel.h"
#include "../style/MirelkaTextButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TimeCodeGeneratorAudioProcessor;

/** The plug-in window, 350 x 420: output toggles with the MIDI device and the Art-Net
    destination, the running timecode, the frame rates, the MIDI control octave and the
    offset. Every action goes straight into the processor's settings; a 25 Hz tick shows
    what the processor does. Everything here runs on the message thread.
*/
class TimeCodeGeneratorAudioProcessorEditor final : public juce::AudioProcessorEditor, private juce::Timer, private juce::Button::Listener, private juce::Label::Listener
{
public:
    explicit TimeCodeGeneratorAudioProcessorEditor (TimeCodeGeneratorAudioProcessor& processorToEdit);
    ~TimeCodeGeneratorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Rebuilds the MIDI device list when the devices' names changed. */
    void refreshMidiOutputList();

    /** One refresh from the processor, as the 25 Hz timer does it: unit fade, a restored
        state taken over once, the offset fields, the host clock, the running colour and the
        display.
    */
    void refresh();

    /** Sets the whole offset from a pasted timecode, on the message loop's next turn; a
        closed editor ignores it.
    */
    void setTcOffset (int hours, int minutes, int seconds, int frames);

    /** Dotted IPv4 text: four octets of one to three digits, no leading zero, below 256. */
    static bool isValidArtNetAddress (const juce::String& text);
    static bool isValidOctet (const juce::String& text);

private:
    // The tests act on the controls through this, as a user would.
    friend class EditorTestAccess;

    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    void configureToggle (MirelkaTextButton& button, const juce::String& caption, int connectedEdges);
    static void setEditingColours (juce::Label& label);

    void updateTimecodeDisplay (bool force);
    void syncFromProcessor();

    /** An output switch: its button, the setting it writes, and what else shows that
        setting (nothing for SMPTE, which only the paint shows).
    */
    struct OutputToggle
    {
        MirelkaTextButton& button;
        std::atomic<bool>& setting;
        void (TimeCodeGeneratorAudioProcessorEditor::*followUp)();
    };

    std::array<OutputToggle, 5> outputToggles();

    void selectFrameRate (int index);
    void showRateToggles();
    void showToggledSettings();
    void showOutputStates();
    void showOffsetEnabled();
    void showMidiControlState();
    void selectSavedMidiOutput (const juce::String& name);
    void midiOutputChosen();
    void midiControlChosen();
    void streamIdTyped();
    void artNetAddressCommitted();
    void delayCommitted();
    void showDelay();

    /** Why Art-Net cannot work as set, for its address field; empty when it can. */
    juce::String artNetProblem() const;
    void showOutputProblems();

    void writeOffsetFields();
    void showOffset();
    void updateOffsetSubField();
    void commitOffsetField (juce::Label& field, int index);
    int nominalRate() const;

    //==============================================================================
    IosLookAndFeel lookAndFeel;
    bool runningShown = false;
    int refreshRateHz = 25;
    int displayMode = 0;
    std::unique_ptr<IconButton> clockModeButton;
    juce::ComboBox midiOutputBox;
    juce::Label hostClockCaption;
    juce::ComboBox midiControlBox;
    MirelkaTextButton offsetButton;
    juce::Label timecodeLabel;
    juce::Label unitLabel;
    int unitFade = 120;
    juce::Label hostClockLabel;
    juce::Label offsetSeparatorLabel;
    juce::Label offsetHoursLabel, offsetMinutesLabel, offsetSecondsLabel, offsetSubLabel;
    mirelka::EditorText::OffsetParts offsetParts;
    int lastOffsetShown = 0;
    int lastMillisShown = 0, lastFrameShown = 0, shownFrame = 0;
    juce::Label artNetAddressLabel;
    juce::Label streamIdLabel;
    juce::Label delayCaption, delayLabel; ///< MTC and Art-Net delay, above the outputs
    juce::String artNetProblemShown;
    bool midiProblemShown = false;
    juce::TooltipWindow tooltips { this };
    MirelkaTextButton ltcButton, mtcButton, mmcButton, artNetButton;
    std::array<MirelkaTextButton, mirelka::numFrameRates> rateButtons; ///< by frame-rate index
    TimeCodeGeneratorAudioProcessor& audioProcessor;
    bool stateSynced = false;
    juce::Component::SafePointer<juce::Component> safeThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeGeneratorAudioProcessorEditor)
};
