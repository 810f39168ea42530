#include "MoreSettingsPanel.h"

#include "../core/timecode/StartTime.h"
#include "../core/timecode/UserBits.h"
#include "../processor/PluginProcessor.h"
#include "EditorStyle.h"

namespace
{
const juce::String testTooltip ("Runs the enabled outputs from this start time at the rate in use, without the transport: MTC and Art-Net at once, LTC with the host's next audio block. Pressed again, or when the host plays, it ends");
const juce::String startTimeTooltip ("Where a test run starts: hours:minutes:seconds:frames");
const juce::String userBitsTooltip ("What every LTC frame's user bits carry, and MTC after each full frame: eight hex digits, a date with its time zone (2026-12-13 +01:00), or nothing for none. Art-Net carries no user bits");
const juce::String ltcWaitTooltip ("The test run is on, but its LTC waits for the host, which passes no audio block while its transport stands; MTC and Art-Net run");
} // namespace

MoreSettingsPanel::MoreSettingsPanel (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
{
    stillButton = &addSwitch ("Timecode while stopped",
                              "While the transport stands, LTC repeats the frame at its position, Art-Net sends it every frame, and MTC sends one full frame for each new position",
                              "Still",
                              audioProcessor,
                              &Settings::still);

    setUpField (startTimeField, "0123456789:;.", 11, [this]
                { return juce::String (mirelka::startTimeText (audioProcessor.getSettings().testStart.get())); });
    startTimeField.onTextChange = [this]
    { startTimeTyped(); };

    EditorStyle::setUpToggle (testButton, "Test", 0);
    testButton.onClick = [this]
    {
        if (testButton.getToggleState())
            audioProcessor.startTest();
        else
            audioProcessor.endTest();
    };
    testCaption = &addRow ("Test run", testTooltip, { &startTimeField, &testButton });

    setUpField (userBitsField, "0123456789abcdefABCDEF-+: ", 17, [this]
                { return audioProcessor.getSettings().userBits.get(); });
    userBitsField.onTextChange = [this]
    { userBitsTyped(); };
    addRow ("User bits", userBitsTooltip, { { &userBitsField, 2 } });

    ltcSignal = std::make_unique<LtcSignalRows> (*this, audioProcessor);

    showSettings();
}

void MoreSettingsPanel::refresh()
{
    showTestState();
}

void MoreSettingsPanel::showSettings()
{
    showSwitches();
    startTimeField.setText (mirelka::startTimeText (audioProcessor.getSettings().testStart.get()), juce::dontSendNotification);
    showUserBits();
    ltcSignal->showSettings();
    showTestState();
}

void MoreSettingsPanel::startTimeTyped()
{
    const auto reading = mirelka::readStartTime (startTimeField.getText().toStdString(), audioProcessor.getFrameRateInUse().index);

    if (reading.time.has_value())
        audioProcessor.change (&Settings::testStart, *reading.time);

    startTimeRefusal = reading.refusal;
    startTimeField.setText (mirelka::startTimeText (audioProcessor.getSettings().testStart.get()), juce::dontSendNotification);
    showTestState();
}

void MoreSettingsPanel::userBitsTyped()
{
    const auto reading = mirelka::readUserBits (userBitsField.getText().toStdString());
    userBitsRefusal = reading.refusal;

    if (reading.taken)
        audioProcessor.change (&Settings::userBits, juce::String (reading.text));

    showUserBits();
}

void MoreSettingsPanel::showUserBits()
{
    const auto text = audioProcessor.getSettings().userBits.get();
    userBitsField.setText (text.isEmpty() ? "None" : text, juce::dontSendNotification);
    showRefusal (userBitsField, userBitsRefusal, userBitsTooltip);
}

void MoreSettingsPanel::showTestState()
{
    const auto on = audioProcessor.isTestRunning();
    const auto ltcWaits = audioProcessor.ltcWaitsForHost();

    if (on != testShownOn)
    {
        testShownOn = on;
        testButton.setToggleState (on, juce::dontSendNotification);
    }

    if (ltcWaits != ltcWaitShown)
    {
        ltcWaitShown = ltcWaits;
        testCaption->setText (ltcWaits ? "LTC waits" : "Test run", juce::dontSendNotification);
        testCaption->setColour (juce::Label::textColourId, ltcWaits ? EditorStyle::problem : EditorStyle::grey);
        testCaption->setTooltip (ltcWaits ? ltcWaitTooltip : testTooltip);
    }

    showRefusal (startTimeField, startTimeRefusal, startTimeTooltip);
}
