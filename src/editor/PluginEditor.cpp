#include "PluginEditor.h"

#include "../processor/PluginProcessor.h"
#include "../style/Artwork.h"
#include "EditorStyle.h"

TimeCodeGeneratorAudioProcessorEditor::TimeCodeGeneratorAudioProcessorEditor (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , audioProcessor (processorToEdit)
    , delay (processorToEdit)
    , outputs (processorToEdit)
    , timecodeDisplay (processorToEdit)
    , frameRates (processorToEdit)
    , controlAndOffset (processorToEdit)
    , moreSettings (processorToEdit)
{
    timecodeDisplay.onDisplayModeChanged = [this] (int mode)
    { controlAndOffset.setDisplayMode (mode); };
    frameRates.onFrameRateChanged = [this]
    { controlAndOffset.frameRateChanged(); };
    controlAndOffset.onOffsetSwitched = [this] (bool on)
    { timecodeDisplay.showHostClock (on); };
    timecodeDisplay.showHostClock (audioProcessor.getSettings().offsetenabled.get());

    for (auto* panel : panels())
        addAndMakeVisible (panel);

    viewButton.setColour (juce::TextButton::buttonColourId, EditorStyle::areaOff);
    viewButton.setColour (juce::TextButton::textColourOffId, EditorStyle::grey);
    viewButton.setTooltip ("More settings, and back");
    viewButton.onClick = [this]
    { showMoreSettings (! moreSettings.isVisible()); };
    addAndMakeVisible (viewButton);
    showMoreSettings (false);

    logoCorner.setTooltip ("MirelkaTimecode " MIRELKA_VERSION);
    addAndMakeVisible (logoCorner);

    // Set once all parts are in, so that every control hears of it.
    setLookAndFeel (&lookAndFeel);
    setSize (350, 420);
    startTimerHz (25);
}

TimeCodeGeneratorAudioProcessorEditor::~TimeCodeGeneratorAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

std::array<EditorPanel*, 6> TimeCodeGeneratorAudioProcessorEditor::panels()
{
    return { &delay, &outputs, &timecodeDisplay, &frameRates, &controlAndOffset, &moreSettings };
}

void TimeCodeGeneratorAudioProcessorEditor::showMoreSettings (bool more)
{
    delay.setVisible (! more);
    outputs.setVisible (! more);
    moreSettings.setVisible (more);
    viewButton.setButtonText (more ? "Back" : "More");
}

void TimeCodeGeneratorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (EditorStyle::dark);
    Artwork::drawLogo (g, logoArea().getTopLeft());
}

void TimeCodeGeneratorAudioProcessorEditor::resized()
{
    // Bands across the whole width, top to bottom; each part places its controls from the
    // window's centre line.
    delay.setBounds (0, 22, getWidth(), 20);
    outputs.setBounds (0, 50, getWidth(), 107);
    timecodeDisplay.setBounds (0, 165, getWidth(), 91);
    frameRates.setBounds (0, 265, getWidth(), 70);
    controlAndOffset.setBounds (0, 336, getWidth(), 69);

    // The second view takes the place of the delay and the outputs; its button sits in the
    // free corner across from the logo.
    moreSettings.setBounds (0, 22, getWidth(), 135);
    viewButton.setBounds (12, 383, 52, 22);
    // Inside the ring, clear of the offset fields' row beside it.
    logoCorner.setBounds (logoArea().reduced (9.0f).toNearestInt());
}

juce::Rectangle<float> TimeCodeGeneratorAudioProcessorEditor::logoArea() const
{
    return { (float) (getWidth() - 65), (float) (getHeight() - 65), Artwork::logoSize, Artwork::logoSize };
}

void TimeCodeGeneratorAudioProcessorEditor::timerCallback()
{
    refresh();
}

void TimeCodeGeneratorAudioProcessorEditor::refresh()
{
    // A state restored after the window opened is shown once, when it arrives.
    if (! stateSynced && audioProcessor.stateRestored)
    {
        for (auto* panel : panels())
            panel->showSettings();

        stateSynced = true;
    }

    for (auto* panel : panels())
        panel->refresh();
}
