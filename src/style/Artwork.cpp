#include "Artwork.h"

#include <array>
#include <cmath>

juce::Rectangle<float> Artwork::clockModeIconBox() { return { 0.0f, 0.0f, 100.0f, 39.0f }; }

juce::Path Artwork::clockModeIcon()
{
    juce::Path icon;
    icon.addRoundedRectangle (2.0f, 3.0f, 96.0f, 8.0f, 4.0f);
    icon.addRoundedRectangle (2.0f, 28.0f, 96.0f, 8.0f, 4.0f);
    return icon;
}

void Artwork::drawLogo (juce::Graphics& g, juce::Point<float> topLeft)
{
    const auto centre = topLeft + juce::Point<float> (30.0f, 30.0f);
    const auto disc = [centre] (float radius)
    { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre); };

    g.setColour (juce::Colour (0xff90ee90));
    g.fillEllipse (disc (29.0f));
    g.setColour (juce::Colour (0xff282828));
    g.fillEllipse (disc (26.0f));

    // The bits 0 1 1 0 1, bi-phase mark coded: the level changes at the start of every bit
    // and once more in the middle of a 1; each half bit is 4 wide, the levels 7 above and
    // below the centre.
    constexpr std::array<int, 5> bits { 0, 1, 1, 0, 1 };
    juce::Path wave;
    auto level = 1;
    auto previousY = 0.0f;
    auto x = centre.x - 20.0f;

    for (const auto bit : bits)
    {
        for (int half = 0; half < 2; ++half)
        {
            if (half == 0 || bit == 1)
                level = -level;

            const auto y = centre.y - 7.0f * (float) level;
            wave.addRectangle (x, y - 1.2f, 4.0f, 2.4f);

            if (x > centre.x - 20.0f && y != previousY)
                wave.addRectangle (x - 0.6f, std::min (y, previousY) - 0.6f, 1.2f, std::abs (y - previousY) + 1.2f);

            previousY = y;
            x += 4.0f;
        }
    }

    g.setColour (juce::Colour (0xffadd8e6));
    g.fillPath (wave);
}

//==============================================================================
IconButton::IconButton (const juce::String& name, juce::Path iconToShow, juce::Rectangle<float> iconBox, Colours coloursToUse)
    : juce::Button (name)
    , icon (std::move (iconToShow))
    , box (iconBox)
    , colours (coloursToUse)
{
}

void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred);
    g.setColour (shouldDrawButtonAsDown ? colours.down : (shouldDrawButtonAsHighlighted ? colours.over : colours.normal));
    g.fillPath (icon, placement.getTransformToFit (box, getLocalBounds().toFloat()));
}
