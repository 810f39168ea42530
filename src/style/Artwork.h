#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window's two pictures, drawn as paths: sharp at any display scale, and nothing to
    decode.
*/
namespace Artwork
{
/** The box the clock-mode icon is drawn in, 100 x 39. */
juce::Rectangle<float> clockModeIconBox();

/** The clock-mode icon: two bars with rounded ends, across the top and the bottom of its box. */
juce::Path clockModeIcon();

/** The size of the logo, 60 x 60. */
constexpr float logoSize = 60.0f;

/** The logo, a ring around a pulse train coded as LTC codes its bits, with its top-left
    corner at topLeft.
*/
void drawLogo (juce::Graphics& g, juce::Point<float> topLeft);
} // namespace Artwork

/** A button that shows an icon filled in one colour while idle, another under the mouse
    and a third while pressed, scaled to fit the button with its proportions kept. It draws
    no background.
*/
class IconButton final : public juce::Button
{
public:
    struct Colours
    {
        juce::Colour normal, over, down;
    };

    IconButton (const juce::String& name, juce::Path iconToShow, juce::Rectangle<float> iconBox, Colours coloursToUse);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Path icon;
    juce::Rectangle<float> box;
    Colours colours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
