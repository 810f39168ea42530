#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TimeCodeGeneratorAudioProcessorEditor;

/** What an offset field takes while it is being edited: digits, "." and "-" typed one at a
    time; a paste of one or two characters filtered the same way; a longer paste only as a
    whole offset (hours:minutes:seconds:frames or hours:minutes:seconds.frames), which sets
    all four fields at once and inserts nothing.
*/
class OffsetInputFilter final : public juce::TextEditor::InputFilter
{
public:
    OffsetInputFilter (bool allowNegativeSign, int maximumLength, TimeCodeGeneratorAudioProcessorEditor* editorToTell);

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

private:
    bool allowNegative;
    int maxLength;
    TimeCodeGeneratorAudioProcessorEditor* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OffsetInputFilter)
};
