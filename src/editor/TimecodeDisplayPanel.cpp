#include "TimecodeDisplayPanel.h"

#include "../core/timecode/Timecode.h"
#include "../core/window/EditorText.h"
#include "../processor/PluginProcessor.h"
#include "EditorStyle.h"

TimecodeDisplayPanel::TimecodeDisplayPanel (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
    , clockModeButton ("clockMode", Artwork::clockModeIcon(), Artwork::clockModeIconBox(), IconButton::Colours { juce::Colour (0xffb4b4b4), juce::Colour (0xffffffff), juce::Colour (0xffc8c8c8) })
{
    timecodeLabel.setColour (juce::Label::textColourId, juce::Colours::lightblue);
    timecodeLabel.setJustificationType (juce::Justification::centred);
    timecodeLabel.setFont (juce::Font (50.0f, juce::Font::bold));
    addAndMakeVisible (timecodeLabel);

    EditorStyle::setEditingColours (unitLabel);
    unitLabel.setFont (unitLabel.getFont().withHeight (13.0f));
    unitLabel.setColour (juce::Label::textColourId, juce::Colour (0xff787878));
    unitLabel.setText (mirelka::EditorText::unitHint (displayMode), juce::dontSendNotification);
    addAndMakeVisible (unitLabel);

    clockModeButton.setButtonText ({});
    clockModeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2d2d2d));
    clockModeButton.setClickingTogglesState (false);
    clockModeButton.setAlpha (0.1f);
    clockModeButton.onClick = [this]
    { nextDisplayMode(); };
    addAndMakeVisible (clockModeButton);

    hostClockCaption.setFont (juce::Font (15.0f, juce::Font::plain));
    EditorStyle::setEditingColours (hostClockCaption);
    hostClockCaption.setText ("Host Clock", juce::dontSendNotification);
    addChildComponent (hostClockCaption);

    hostClockLabel.setColour (juce::Label::textColourId, juce::Colours::lightblue);
    addChildComponent (hostClockLabel);

    updateTimecode (true);
}

void TimecodeDisplayPanel::resized()
{
    const auto at = [this] (double offset)
    { return EditorStyle::fromCentre (*this, offset); };

    timecodeLabel.setBounds (at (-150), 0, 335, 50);
    // The unit sits just right of the display's last digit, which moves with the mode.
    unitLabel.setBounds (at (displayMode == 0 ? 88 : (displayMode == 1 ? 84 : 82)), 45, 38, 15);
    clockModeButton.setBounds (at (-15), 55, 30, 12);
    hostClockCaption.setBounds (at (-80), 75, 80, 16);
    hostClockLabel.setBounds (at (0), 75, 150, 16);
}

void TimecodeDisplayPanel::refresh()
{
    if (unitFade >= 41)
    {
        unitFade -= 2;
        unitLabel.setColour (juce::Label::textColourId, juce::Colour ((juce::uint8) unitFade, (juce::uint8) unitFade, (juce::uint8) unitFade));
    }

    const auto hostSeconds = audioProcessor.hostTimeSeconds.load();
    hostClockLabel.setText (mirelka::EditorText::hostClock (std::isnan (hostSeconds) ? 0.0 : hostSeconds), juce::dontSendNotification);

    const auto test = audioProcessor.testPositionNow();
    const auto look = test.has_value() ? Look::test : (audioProcessor.isLtcRunning() ? Look::running : Look::stopped);

    if (look != lookShown)
    {
        lookShown = look;
        const auto colour = look == Look::test ? testColour : (look == Look::running ? juce::Colours::lightgreen : juce::Colours::lightblue);
        timecodeLabel.setColour (juce::Label::textColourId, colour);
        hostClockLabel.setColour (juce::Label::textColourId, colour);
        updateTimecode (true);
    }

    updateTimecode (false);
}

void TimecodeDisplayPanel::showSettings()
{
    displayMode = audioProcessor.getSettings().clockMode.get();
    showDisplayMode();
}

void TimecodeDisplayPanel::showHostClock (bool shown)
{
    hostClockLabel.setVisible (shown);
    hostClockCaption.setVisible (shown);
}

void TimecodeDisplayPanel::nextDisplayMode()
{
    displayMode = displayMode >= 2 ? 0 : displayMode + 1;
    audioProcessor.change (&Settings::clockMode, displayMode);
    updateTimecode (true);
    showDisplayMode();
}

void TimecodeDisplayPanel::showDisplayMode()
{
    unitLabel.setText (mirelka::EditorText::unitHint (displayMode), juce::dontSendNotification);
    unitFade = 120;
    resized();

    if (onDisplayModeChanged != nullptr)
        onDisplayModeChanged (displayMode);
}

void TimecodeDisplayPanel::updateTimecode (bool force)
{
    const auto test = audioProcessor.testPositionNow();
    const auto frame = test.has_value() ? test->label : audioProcessor.currentFrame.load();
    const auto fps = mirelka::nominalFps (test.has_value() ? test->rateIndex : audioProcessor.getFrameRateInUse().index);

    if (displayMode == 0)
    {
        if (! force && frame == lastFrameShown)
            return;

        lastFrameShown = frame;
    }
    else
    {
        // Redrawn only when the shown value moved by more than one refresh's worth.
        const auto ms = mirelka::EditorText::labelMillis (frame, fps);

        if (! force && std::abs ((juce::int64) ms - lastMillisShown) < 26)
            return;

        lastMillisShown = ms;
    }

    timecodeLabel.setText (mirelka::EditorText::timecodeDisplay (frame, fps, displayMode), juce::dontSendNotification);
}
