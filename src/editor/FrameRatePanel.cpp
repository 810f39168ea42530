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

    EditorStyle::setUpToggle (projectButton, "Project", 0);
    projectButton.onClick = [this]
    { switchFollowing(); };
    addAndMakeVisible (projectButton);

    showSettings();
}

void FrameRatePanel::resized()
{
    for (std::size_t index = 0; index < rateButtons.size(); ++index)
    {
        const auto& place = rateButtonPlaces[index];
        rateButtons[index].setBounds (EditorStyle::fromCentre (*this, place.x), place.y, place.width, place.height);
    }

    // In the free space right of the rates, clear of the logo below.
    projectButton.setBounds (EditorStyle::fromCentre (*this, 106), 0, 62, 34);
}

FrameRatePanel::Shown FrameRatePanel::whatToShow() const
{
    return { audioProcessor.getFrameRateInUse().index, audioProcessor.getSettings().followProject.get(), audioProcessor.getHostFrameRate() };
}

void FrameRatePanel::refresh()
{
    const auto now = whatToShow();

    if (now == shown)
        return;

    const auto rateChanged = now.rateIndex != shown.rateIndex;
    shown = now;

    for (std::size_t index = 0; index < rateButtons.size(); ++index)
        rateButtons[index].setToggleState (shown.rateIndex == (int) index, juce::dontSendNotification);

    projectButton.setToggleState (shown.following, juce::dontSendNotification);

    const auto hostRate = shown.hostRate.baseFps > 0 ? std::optional (shown.hostRate) : std::nullopt;
    const auto problem = shown.following ? mirelka::whyHostRateIsNotFollowed (hostRate) : std::string();
    projectButton.setColour (juce::TextButton::textColourOnId, problem.empty() ? EditorStyle::dark : EditorStyle::problem);
    projectButton.setTooltip (problem);

    if (rateChanged && onFrameRateChanged != nullptr)
        onFrameRateChanged();
}

void FrameRatePanel::showSettings()
{
    shown = {};
    refresh();
}

void FrameRatePanel::selectFrameRate (int index)
{
    audioProcessor.chooseFrameRate (index);
    showSettings();
}

void FrameRatePanel::switchFollowing()
{
    audioProcessor.change (&Settings::followProject, ! audioProcessor.getSettings().followProject.get());
    showSettings();
}
