#include "MirelkaTextButton.h"

juce::Colour MirelkaTextButton::backgroundColourNow() const
{
    const auto colour = findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);

    switch (getState())
    {
        case buttonOver:
            return colour.withMultipliedBrightness (1.2f);
        case buttonDown:
            return colour.withMultipliedBrightness (0.9f);
        case buttonNormal:
            break;
    }

    return colour;
}

void MirelkaTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto& style = getLookAndFeel();
    style.drawButtonBackground (g, *this, backgroundColourNow(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    style.drawButtonText (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}
