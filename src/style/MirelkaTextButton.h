#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button that shows hover and press by the brightness of its colour: brighter
    (x 1.2, at most full brightness) under the mouse, darker (x 0.9) while pressed.
*/
class MirelkaTextButton final : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The colour the background is drawn in, for the button's toggle state and its
        mouse state.
    */
    juce::Colour backgroundColourNow() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirelkaTextButton)
};
