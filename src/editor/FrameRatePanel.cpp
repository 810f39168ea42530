#include "FrameRatePanel.h"

#include "../processor/PluginProcessor.h"
#include "EditorStyle.h"

namespace
{
using Edge = juce::Button::ConnectedEdgeFlags;

/** A rate button's caption and place, by frame-rate index; x from the panel's centre. */
struct RateButtonPlace
{
    const char* caption;
    int connectedEdges;
    int x, y, width, height;
};

constexpr std::array<RateButtonPlace, mirelka::numFrameRates> rateButtonPlaces { {
    { "24 FPS", Edge::ConnectedOnRight | Edge::ConnectedOnBottom, -100, 0, 66, 34 },
    { "25 FPS", Edge::ConnectedOnLeft | Edge::ConnectedOnRight | Edge::ConnectedOnBottom, -33, 0, 66, 34 },
    { "29.97 DF", Edge::ConnectedOnLeft | Edge::ConnectedOnRight | Edge::ConnectedOnBottom, -100, 35, 66, 35 },
    { "30 FPS", Edge::ConnectedOnLeft | Edge::ConnectedOnBottom, 34, 0, 66, 34 },
    { "23.976", Edge::ConnectedOnLeft | Edge::ConnectedOnRight | Edge::ConnectedOnBottom, -33, 35, 66, 35 },
    { "29.97 ND", Edge::ConnectedOnLeft | Edge::ConnectedOnRight | Edge::ConnectedOnBottom, 34, 35, 66, 35 },
} };
} // namespace

FrameRatePanel::FrameRatePanel (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
{
    for (std::size_t index = 0; index < rateButtons.size(); ++index)
    {
        EditorStyle::setUpToggle (rateButtons[index], rateButtonPlaces[index].caption, rateButtonPlaces[index].connectedEdges);
        rateButtons[index].onClick = [this, index]
        { selectFrameRate ((int) index); };
        addAndMakeVisible (rateButtons[index]);
    }

    showSettings();
}

void FrameRatePanel::resized()
{
    for (std::size_t index = 0; index < rateButtons.size(); ++index)
    {
        const auto& place = rateButtonPlaces[index];
        rateButtons[index].setBounds (EditorStyle::fromCentre (*this, place.x), place.y, place.width, place.height);
    }
}

void FrameRatePanel::showSettings()
{
    const auto chosen = audioProcessor.getFrameRateChoice().index;

    for (std::size_t index = 0; index < rateButtons.size(); ++index)
        rateButtons[index].setToggleState (chosen == (int) index, juce::dontSendNotification);
}

void FrameRatePanel::selectFrameRate (int index)
{
    audioProcessor.applyFrameRate (index);
    showSettings();

    if (onFrameRateChosen != nullptr)
        onFrameRateChosen();
}
