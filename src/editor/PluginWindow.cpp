#include "PluginWindow.h"

#include "../style/Artwork.h"
#include "EditorStyle.h"

PluginWindow::PluginWindow (juce::AudioProcessor& processorShown, const std::atomic<bool>& stateRestored, const juce::String& nameAndVersion)
    : juce::AudioProcessorEditor (processorShown)
    , restored (stateRestored)
{
    // What a screen reader announces for the window: the plug-in's own name, which JUCE
    // would otherwise take from the build.
    setTitle (processorShown.getName());
    viewButton.setColour (juce::TextButton::buttonColourId, EditorStyle::areaOff);
    viewButton.setColour (juce::TextButton::textColourOffId, EditorStyle::grey);
    viewButton.setTooltip ("More settings, and back");
    viewButton.onClick = [this]
    { showSecondView (! secondViewShown); };

    logoCorner.setTooltip (nameAndVersion);
}

PluginWindow::~PluginWindow()
{
    setLookAndFeel (nullptr);
}

void PluginWindow::addParts (std::vector<EditorPanel*> everyPart, std::vector<juce::Component*> mainViewOnly, std::vector<juce::Component*> secondView)
{
    parts = std::move (everyPart);
    mainViewParts = std::move (mainViewOnly);
    secondViewParts = std::move (secondView);

    for (auto* part : parts)
        addAndMakeVisible (part);

    addAndMakeVisible (viewButton);
    showSecondView (false);
    addAndMakeVisible (logoCorner);

    // Set once all parts are in, so that every control hears of it.
    setLookAndFeel (&lookAndFeel);
    setSize (350, 420);
    startTimerHz (25);
}

void PluginWindow::showSecondView (bool shown)
{
    secondViewShown = shown;

    for (auto* part : mainViewParts)
        part->setVisible (! shown);

    for (auto* part : secondViewParts)
        part->setVisible (shown);

    viewButton.setButtonText (shown ? "Back" : "More");
}

void PluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (EditorStyle::dark);
    Artwork::drawLogo (g, logoArea().getTopLeft());
}

void PluginWindow::placeCorners()
{
    viewButton.setBounds (12, 383, 52, 22);
    // Inside the ring, clear of the offset fields' row beside it.
    logoCorner.setBounds (logoArea().reduced (9.0f).toNearestInt());
}

juce::Rectangle<float> PluginWindow::logoArea() const
{
    return { (float) (getWidth() - 65), (float) (getHeight() - 65), Artwork::logoSize, Artwork::logoSize };
}

void PluginWindow::refresh()
{
    // A state restored after the window opened is shown once, when it arrives.
    if (! stateSynced && restored)
    {
        for (auto* part : parts)
            part->showSettings();

        stateSynced = true;
    }

    for (auto* part : parts)
        part->refresh();
}
