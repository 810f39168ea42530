#include "ReaderEditor.h"

#include "../editor/EditorStyle.h"
#include "../style/Artwork.h"

TimecodeReaderAudioProcessorEditor::TimecodeReaderAudioProcessorEditor (TimecodeReaderAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , audioProcessor (processorToEdit)
    , delay (processorToEdit)
    , outputs (processorToEdit)
    , display (processorToEdit)
    , moreSettings (processorToEdit)
{
    for (auto* panel : panels())
        addAndMakeVisible (panel);

    viewButton.setColour (juce::TextButton::buttonColourId, EditorStyle::areaOff);
    viewButton.setColour (juce::TextButton::textColourOffId, EditorStyle::grey);
    viewButton.setTooltip ("More settings, and back");
    viewButton.onClick = [this]
    { showMoreSettings (! moreSettings.isVisible()); };
    addAndMakeVisible (viewButton);
    showMoreSettings (false);

    logoCorner.setTooltip ("MirelkaTimecode Reader " MIRELKA_VERSION);
    addAndMakeVisible (logoCorner);

    setLookAndFeel (&lookAndFeel);
    setSize (350, 420);
    startTimerHz (25);
}

TimecodeReaderAudioProcessorEditor::~TimecodeReaderAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

std::array<EditorPanel*, 4> TimecodeReaderAudioProcessorEditor::panels()
{
    return { &delay, &outputs, &display, &moreSettings };
}

void TimecodeReaderAudioProcessorEditor::showMoreSettings (bool more)
{
    delay.setVisible (! more);
    outputs.setVisible (! more);
    moreSettings.setVisible (more);
    viewButton.setButtonText (more ? "Back" : "More");
}

void TimecodeReaderAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (EditorStyle::dark);
    Artwork::drawLogo (g, logoArea().getTopLeft());
}

void TimecodeReaderAudioProcessorEditor::resized()
{
    // The generator's bands: the delay and the outputs, or the second view in their place,
    // then the reading where the generator shows its timecode.
    delay.setBounds (0, 22, getWidth(), 20);
    outputs.setBounds (0, 50, getWidth(), 107);
    moreSettings.setBounds (0, 22, getWidth(), 135);
    display.setBounds (0, 165, getWidth(), 100);
    viewButton.setBounds (12, 383, 52, 22);
    logoCorner.setBounds (logoArea().reduced (9.0f).toNearestInt());
}

juce::Rectangle<float> TimecodeReaderAudioProcessorEditor::logoArea() const
{
    return { (float) (getWidth() - 65), (float) (getHeight() - 65), Artwork::logoSize, Artwork::logoSize };
}

void TimecodeReaderAudioProcessorEditor::refresh()
{
    if (! stateSynced && audioProcessor.stateRestored)
    {
        for (auto* panel : panels())
            panel->showSettings();

        stateSynced = true;
    }

    for (auto* panel : panels())
        panel->refresh();
}
