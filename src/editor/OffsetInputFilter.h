#pragma once

#include "../core/window/EditorText.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What an offset field takes while it is being edited: digits, "." and "-" typed one at a
    time; a paste of one or two characters filtered the same way; a longer paste only as a
    whole offset (hours:minutes:seconds:frames or hours:minutes:seconds.frames), which sets
    all four fields at once and inserts nothing.
*/
class OffsetInputFilter final : public juce::TextEditor::InputFilter
{
public:
    using WholeOffsetPasted = std::function<void (const mirelka::EditorText::PastedOffset&)>;

    OffsetInputFilter (bool allowNegativeSign, int maximumLength, WholeOffsetPasted whenWholeOffsetPasted);

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

private:
    bool allowNegative;
    int maxLength;
    WholeOffsetPasted wholeOffsetPasted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OffsetInputFilter)
};
