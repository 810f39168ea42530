#include "PluginEditor.h"

#include "../core/ArtNet.h"
#include "../core/Timecode.h"
#include "../processor/PluginProcessor.h"
#include "OffsetInputFilter.h"

namespace
{
const juce::Colour dark (0xff282828);
const juce::Colour grey (0xff969696);
const juce::Colour areaOff (0xff464646);
const juce::Colour areaOn (juce::Colours::lightgreen);
const juce::String noMidi ("No MIDI");
const juce::Colour problem (0xffc0392b); ///< text of a control whose output cannot work

using Edge = juce::Button::ConnectedEdgeFlags;

/** A rate button's caption and place, by frame-rate index; x from the window's centre. */
struct RateButtonPlace
{
    const char* caption;
    int connectedEdges;
    int x, y, width, height;
};

constexpr std::array<RateButtonPlace, mirelka::numFrameRates> rateButtonPlaces { {
    { "24 FPS", Edge::ConnectedOnRight | Edge::ConnectedOnBottom, -100, 265, 66, 34 },
    { "25 FPS", Edge::ConnectedOnLeft | Edge::ConnectedOnRight | Edge::ConnectedOnBottom, -33, 265, 66, 34 },
    { "29.97 DF", Edge::ConnectedOnLeft | Edge::ConnectedOnRight | Edge::ConnectedOnBottom, -100, 300, 66, 35 },
    { "30 FPS", Edge::ConnectedOnLeft | Edge::ConnectedOnBottom, 34, 265, 66, 34 },
    { "23.976", Edge::ConnectedOnLeft | Edge::ConnectedOnRight | Edge::ConnectedOnBottom, -33, 300, 66, 35 },
    { "29.97 ND", Edge::ConnectedOnLeft | Edge::ConnectedOnRight | Edge::ConnectedOnBottom, 34, 300, 66, 35 },
} };

juce::Colour darkWhen (bool on) { return on ? dark : grey; }

/** A rounded rectangle with only its bottom-right corner rounded. */
juce::Path bottomRightRounded (juce::Rectangle<float> area)
{
    juce::Path path;
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 10.0f, 10.0f, false, false, false, true);
    return path;
}
} // namespace

//==============================================================================
TimeCodeGeneratorAudioProcessorEditor::TimeCodeGeneratorAudioProcessorEditor (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , audioProcessor (processorToEdit)
    , safeThis (this)
{
    // The control octave: "Disabled", then C-2 (octave 1) up to C8 (octave 11).
    midiControlBox.addItem ("Disabled", 1);

    for (int octave = 1; octave <= 11; ++octave)
        midiControlBox.addItem ("C" + juce::String (octave - 3), octave + 1);

    midiControlBox.onChange = [this]
    { midiControlChosen(); };
    midiControlBox.setSelectedId (midiControlBox.getItemId (audioProcessor.midiControlStartVal), juce::sendNotificationAsync);
    addAndMakeVisible (midiControlBox);

    configureToggle (ltcButton, "SMPTE", Edge::ConnectedOnBottom);
    configureToggle (mtcButton, "MTC", Edge::ConnectedOnTop | Edge::ConnectedOnBottom);
    configureToggle (mmcButton, "MMC", Edge::ConnectedOnLeft | Edge::ConnectedOnRight);
    configureToggle (artNetButton, "Art-Net", Edge::ConnectedOnRight | Edge::ConnectedOnTop);
    setLookAndFeel (&lookAndFeel);

    for (std::size_t index = 0; index < rateButtons.size(); ++index)
        configureToggle (rateButtons[index], rateButtonPlaces[index].caption, rateButtonPlaces[index].connectedEdges);

    startTimerHz (refreshRateHz);

    timecodeLabel.setColour (juce::Label::textColourId, juce::Colours::lightblue);
    timecodeLabel.setJustificationType (juce::Justification::centred);
    timecodeLabel.setFont (juce::Font (50.0f, juce::Font::bold));
    addAndMakeVisible (timecodeLabel);
    hostClockLabel.setColour (juce::Label::textColourId, juce::Colours::lightblue);
    addAndMakeVisible (hostClockLabel);
    midiOutputBox.setLookAndFeel (&lookAndFeel);
    midiOutputBox.setColour (juce::ComboBox::backgroundColourId, dark);
    addAndMakeVisible (midiOutputBox);
    midiOutputBox.onChange = [this]
    { midiOutputChosen(); };

    configureToggle (offsetButton, "Custom Offset", Edge::ConnectedOnRight | Edge::ConnectedOnTop);
    addAndMakeVisible (offsetSeparatorLabel);
    setEditingColours (offsetSeparatorLabel);
    offsetSeparatorLabel.setText (":     :     .", juce::dontSendNotification);

    addAndMakeVisible (artNetAddressLabel);
    artNetAddressLabel.setEditable (true, false, false);
    setEditingColours (artNetAddressLabel);
    artNetAddressLabel.setJustificationType (juce::Justification::centred);
    artNetAddressLabel.onEditorShow = [this]
    {
        if (auto* editor = artNetAddressLabel.getCurrentTextEditor())
            editor->setJustification (juce::Justification::centredTop);
    };
    artNetAddressLabel.setText (audioProcessor.getArtNetAddress(), juce::dontSendNotification);
    artNetAddressLabel.addListener (this);

    streamIdLabel.setText (juce::String ((int) audioProcessor.streamId), juce::dontSendNotification);
    streamIdLabel.setJustificationType (juce::Justification::centred);
    streamIdLabel.setEditable (true, false, false);
    streamIdLabel.onEditorShow = [this]
    {
        if (auto* editor = streamIdLabel.getCurrentTextEditor())
        {
            editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (3, {}), true);
            editor->setJustification (juce::Justification::centred);
        }
    };
    streamIdLabel.onTextChange = [this]
    { streamIdTyped(); };
    addAndMakeVisible (streamIdLabel);

    delayCaption.setText ("MTC & Art-Net delay", juce::dontSendNotification);
    delayCaption.setFont (juce::Font (13.0f));
    delayCaption.setColour (juce::Label::textColourId, grey);
    delayCaption.setTooltip ("MTC and Art-Net leave this much later than the host position: set the output latency the host reports, to send them with the audio");
    addAndMakeVisible (delayCaption);

    delayLabel.setFont (juce::Font (13.0f));
    delayLabel.setJustificationType (juce::Justification::centredRight);
    delayLabel.setEditable (true, false, false);
    setEditingColours (delayLabel);
    delayLabel.setColour (juce::Label::textColourId, grey);
    delayLabel.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    delayLabel.setTooltip (delayCaption.getTooltip());
    delayLabel.onEditorShow = [this]
    {
        if (auto* editor = delayLabel.getCurrentTextEditor())
        {
            editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (5, "-0123456789"), true);
            editor->setJustification (juce::Justification::centredRight);
            editor->setText (juce::String (audioProcessor.mtcArtnetDelayMs.load()), false);
            editor->selectAll();
        }
    };
    delayLabel.addListener (this);
    addAndMakeVisible (delayLabel);
    showDelay();

    for (auto* field : { &offsetHoursLabel, &offsetMinutesLabel, &offsetSecondsLabel, &offsetSubLabel })
    {
        addAndMakeVisible (*field);
        field->setEditable (true, false, false);
        setEditingColours (*field);
        field->addListener (this);
        field->onEditorShow = [this, field]
        {
            if (auto* editor = field->getCurrentTextEditor())
                editor->setInputFilter (new OffsetInputFilter (true, -1, this), true);
        };
    }

    addAndMakeVisible (unitLabel);
    setEditingColours (unitLabel);
    unitLabel.setFont (unitLabel.getFont().withHeight (13.0f));
    unitLabel.setColour (juce::Label::textColourId, juce::Colour (0xff787878));
    unitLabel.setText (mirelka::EditorText::unitHint (displayMode), juce::dontSendNotification);
    addAndMakeVisible (hostClockCaption);
    hostClockCaption.setFont (juce::Font (15.0f, juce::Font::plain));
    setEditingColours (hostClockCaption);
    hostClockCaption.setText ("Host Clock", juce::dontSendNotification);

    clockModeButton = std::make_unique<IconButton> ("clocmode", Artwork::clockModeIcon(), Artwork::clockModeIconBox(), IconButton::Colours { juce::Colour (0xffb4b4b4), juce::Colour (0xffffffff), juce::Colour (0xffc8c8c8) });
    clockModeButton->addListener (this);
    clockModeButton->setButtonText ({});
    clockModeButton->setLookAndFeel (&lookAndFeel);
    clockModeButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2d2d2d));
    clockModeButton->setClickingTogglesState (false);
    clockModeButton->setAlpha (0.1f);
    addAndMakeVisible (*clockModeButton);

    showToggledSettings();
    showOutputProblems();
    showMidiControlState();
    showRateToggles();

    writeOffsetFields();
    showOffsetEnabled();

    updateTimecodeDisplay (true);
    refreshMidiOutputList();
    setSize (350, 420);
}

TimeCodeGeneratorAudioProcessorEditor::~TimeCodeGeneratorAudioProcessorEditor()
{
    // Before any child goes: none may outlive the look and feel while still using it.
    setLookAndFeel (nullptr);
    midiOutputBox.setLookAndFeel (nullptr);
    clockModeButton->setLookAndFeel (nullptr);

    for (const auto& toggle : outputToggles())
        toggle.button.setLookAndFeel (nullptr);

    for (auto& button : rateButtons)
        button.setLookAndFeel (nullptr);
}

void TimeCodeGeneratorAudioProcessorEditor::configureToggle (MirelkaTextButton& button, const juce::String& caption, int connectedEdges)
{
    button.setButtonText (caption);
    button.setConnectedEdges (connectedEdges);
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, areaOff);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightgreen);
    button.setColour (juce::TextButton::textColourOnId, dark);
    button.setClickingTogglesState (true);
    addAndMakeVisible (button);
    button.addListener (this);
}

void TimeCodeGeneratorAudioProcessorEditor::setEditingColours (juce::Label& label)
{
    // The in-place editor copies these: black text on a transparent background.
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}

int TimeCodeGeneratorAudioProcessorEditor::nominalRate() const
{
    return mirelka::nominalFps (audioProcessor.getFrameRateChoice().index);
}

//==============================================================================
void TimeCodeGeneratorAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto cx = getWidth() * 0.5;
    const auto at = [cx] (double offset)
    { return (int) (cx + offset); };

    g.fillAll (dark);

    Artwork::drawLogo (g, { (float) (getWidth() - 65), (float) (getHeight() - 65) });

    g.setColour (mtcButton.getToggleState() || mmcButton.getToggleState() ? areaOn : areaOff);
    g.fillRect (at (-38), 86, 158, 35);

    g.setColour (artNetButton.getToggleState() ? areaOn : areaOff);
    g.fillPath (bottomRightRounded ({ (float) at (-38), 122.0f, 158.0f, 35.0f }));

    const auto controlOn = audioProcessor.midiControlStartVal != 0;
    juce::Path controlArea;
    controlArea.addRectangle ((float) at (-100), 336.0f, 99.0f, 34.0f);
    controlArea.addRectangle ((float) at (0), 336.0f, 100.0f, 34.0f);
    g.setColour (controlOn ? areaOn : areaOff);
    g.fillPath (controlArea);
    g.setColour (darkWhen (controlOn));
    g.drawText ("MIDI control", at (-100), 336, 99, 34, juce::Justification::centred, true);

    g.setColour (offsetButton.getToggleState() ? areaOn : areaOff);
    g.fillPath (bottomRightRounded ({ (float) at (0), 371.0f, 100.0f, 34.0f }));

    g.setColour (dark);
    const auto lineX = (float) streamIdLabel.getX();
    g.drawLine (lineX, (float) midiOutputBox.getBottom(), lineX, (float) midiOutputBox.getBottom() + 35.0f, 1.0f);

    g.setColour (juce::Colour (0xff646464));
    g.setFont (10.0f);
    g.drawText ("ID", streamIdLabel.getX(), streamIdLabel.getY() - 9, streamIdLabel.getWidth(), 20, juce::Justification::centredTop, true);
}

void TimeCodeGeneratorAudioProcessorEditor::resized()
{
    const auto cx = getWidth() * 0.5;
    const auto at = [cx] (double offset)
    { return (int) (cx + offset); };

    ltcButton.setBounds (at (-120), 50, 240, 35);
    mtcButton.setBounds (at (-120), 86, 40, 35);
    mmcButton.setBounds (at (-79), 86, 40, 35);
    midiOutputBox.setBounds (at (-38), 86, 158, 36);
    artNetButton.setBounds (at (-120), 122, 81, 35);
    artNetAddressLabel.setBounds (at (-38), 132, 118, 15);
    streamIdLabel.setBounds (at (80), 132, 40, 15);
    timecodeLabel.setBounds (at (-150), 165, 335, 50);
    unitLabel.setBounds (at (displayMode == 0 ? 88 : (displayMode == 1 ? 84 : 82)), 210, 38, 15);
    clockModeButton->setBounds (at (-15), 220, 30, 12);
    hostClockCaption.setBounds (at (-80), 240, 80, 16);
    hostClockLabel.setBounds (at (0), 240, 150, 16);

    for (std::size_t index = 0; index < rateButtons.size(); ++index)
    {
        const auto& place = rateButtonPlaces[index];
        rateButtons[index].setBounds (at (place.x), place.y, place.width, place.height);
    }

    midiControlBox.setBounds (at (0), 336, 100, 35);
    offsetButton.setBounds (at (-100), 371, 99, 34);

    const auto x0 = at (-2);
    offsetHoursLabel.setBounds (x0, 381, 40, 15);
    offsetMinutesLabel.setBounds (x0 + 24, 381, 40, 15);
    offsetSecondsLabel.setBounds (x0 + 48, 381, 40, 15);
    offsetSubLabel.setBounds (x0 + 72, 381, 40, 15);
    offsetSeparatorLabel.setBounds (x0 + 18, 381, 100, 15);

    // Above the outputs, where the specified controls leave room.
    delayCaption.setBounds (at (-124), 22, 150, 20);
    delayLabel.setBounds (at (30), 22, 94, 20);
}

//==============================================================================
void TimeCodeGeneratorAudioProcessorEditor::timerCallback()
{
    refresh();
}

void TimeCodeGeneratorAudioProcessorEditor::refresh()
{
    if (unitFade >= 41)
    {
        unitFade -= 2;
        unitLabel.setColour (juce::Label::textColourId, juce::Colour ((juce::uint8) unitFade, (juce::uint8) unitFade, (juce::uint8) unitFade));
    }

    if (! stateSynced && audioProcessor.stateRestored)
        syncFromProcessor();

    if (audioProcessor.offsetval != lastOffsetShown)
        showOffset();

    showOutputProblems();

    const auto hostSeconds = audioProcessor.hostTimeSeconds.load();
    hostClockLabel.setText (mirelka::EditorText::hostClock (std::isnan (hostSeconds) ? 0.0 : hostSeconds), juce::dontSendNotification);

    const auto showRunning = [this] (juce::Colour colour)
    {
        timecodeLabel.setColour (juce::Label::textColourId, colour);
        hostClockLabel.setColour (juce::Label::textColourId, colour);
    };

    if (audioProcessor.isLtcRunning() && ! runningShown)
    {
        runningShown = true;
        showRunning (juce::Colours::lightgreen);
    }

    if (! audioProcessor.isLtcRunning() && runningShown)
    {
        runningShown = false;
        showRunning (juce::Colours::lightblue);
    }

    updateTimecodeDisplay (false);
}

void TimeCodeGeneratorAudioProcessorEditor::updateTimecodeDisplay (bool force)
{
    shownFrame = audioProcessor.currentFrame;
    const auto fps = nominalRate();

    if (displayMode == 0)
    {
        if (! force && shownFrame == lastFrameShown)
            return;

        lastFrameShown = shownFrame;
    }
    else
    {
        const auto ms = mirelka::EditorText::labelMillis (shownFrame, fps);

        if (! force && std::abs ((juce::int64) ms - lastMillisShown) < 26)
            return;

        lastMillisShown = ms;
    }

    timecodeLabel.setText (mirelka::EditorText::timecodeDisplay (shownFrame, fps, displayMode), juce::dontSendNotification);
}

void TimeCodeGeneratorAudioProcessorEditor::refreshMidiOutputList()
{
    const auto devices = audioProcessor.getMidiDestinations().getAvailableDevices();
    auto same = devices.size() == midiOutputBox.getNumItems() - 1;

    for (int i = 0; same && i < devices.size(); ++i)
        same = devices.getReference (i).name == midiOutputBox.getItemText (i + 1);

    if (same)
        return;

    const auto savedName = audioProcessor.midistring;
    midiOutputBox.clear (juce::sendNotificationAsync);
    midiOutputBox.addItem (noMidi, 1);

    for (int i = 0; i < devices.size(); ++i)
        midiOutputBox.addItem (devices.getReference (i).name, i + 2);

    if (safeThis != nullptr)
        selectSavedMidiOutput (savedName);
}

void TimeCodeGeneratorAudioProcessorEditor::selectSavedMidiOutput (const juce::String& name)
{
    for (int i = 0; i < midiOutputBox.getNumItems(); ++i)
    {
        if (midiOutputBox.getItemText (i) == name)
        {
            midiOutputBox.setSelectedId (midiOutputBox.getItemId (i), juce::sendNotificationAsync);
            return;
        }
    }

    // A saved device that is not connected keeps its name, in brackets.
    midiOutputBox.setText ("[" + name + "]", juce::sendNotificationAsync);
}

void TimeCodeGeneratorAudioProcessorEditor::syncFromProcessor()
{
    midiControlBox.setSelectedId (midiControlBox.getItemId (juce::jlimit (0, 11, audioProcessor.midiControlStartVal.load())), juce::sendNotificationAsync);

    displayMode = audioProcessor.clockMode;
    unitLabel.setText (mirelka::EditorText::unitHint (displayMode), juce::dontSendNotification);
    unitFade = 120;

    showToggledSettings();
    writeOffsetFields();

    artNetAddressLabel.setText (audioProcessor.getArtNetAddress(), juce::dontSendNotification);
    showDelay();

    streamIdLabel.setText (juce::String ((int) audioProcessor.streamId), juce::dontSendNotification);
    selectSavedMidiOutput (audioProcessor.midistring);
    showRateToggles();
    showOffsetEnabled();

    stateSynced = true;
    resized();
    repaint();
}

//==============================================================================
void TimeCodeGeneratorAudioProcessorEditor::showRateToggles()
{
    const auto fps = audioProcessor.getFrameRateChoice().index;

    for (std::size_t index = 0; index < rateButtons.size(); ++index)
        rateButtons[index].setToggleState (fps == (int) index, juce::dontSendNotification);
}

std::array<TimeCodeGeneratorAudioProcessorEditor::OutputToggle, 5> TimeCodeGeneratorAudioProcessorEditor::outputToggles()
{
    return { {
        { ltcButton, audioProcessor.ltcenabled, nullptr },
        { mtcButton, audioProcessor.midienabled, &TimeCodeGeneratorAudioProcessorEditor::showOutputStates },
        { mmcButton, audioProcessor.mmcenabled, &TimeCodeGeneratorAudioProcessorEditor::showOutputStates },
        { artNetButton, audioProcessor.artnetenabled, &TimeCodeGeneratorAudioProcessorEditor::showOutputStates },
        { offsetButton, audioProcessor.offsetenabled, &TimeCodeGeneratorAudioProcessorEditor::showOffsetEnabled },
    } };
}

void TimeCodeGeneratorAudioProcessorEditor::showToggledSettings()
{
    for (const auto& toggle : outputToggles())
        toggle.button.setToggleState (toggle.setting, juce::dontSendNotification);

    showOutputStates();
}

void TimeCodeGeneratorAudioProcessorEditor::showOutputStates()
{
    const auto artNetOn = artNetButton.getToggleState();
    artNetAddressLabel.setColour (juce::Label::textColourId, artNetProblemShown.isEmpty() ? darkWhen (artNetOn) : problem);
    artNetAddressLabel.setTooltip (artNetProblemShown);
    if (midiProblemShown)
        midiOutputBox.setColour (juce::ComboBox::textColourId, problem);
    else
        midiOutputBox.removeColour (juce::ComboBox::textColourId);

    midiOutputBox.setTooltip (midiProblemShown ? "This MIDI destination could not be opened; it is tried again every second" : juce::String());
    streamIdLabel.setColour (juce::Label::textColourId, darkWhen (artNetOn));
    midiOutputBox.setColour (juce::ComboBox::backgroundColourId, darkWhen (audioProcessor.midienabled || audioProcessor.mmcenabled));
}

void TimeCodeGeneratorAudioProcessorEditor::showOffsetEnabled()
{
    const auto on = offsetButton.getToggleState();
    hostClockLabel.setVisible (on);
    hostClockCaption.setVisible (on);

    for (auto* label : { &offsetHoursLabel, &offsetMinutesLabel, &offsetSecondsLabel, &offsetSubLabel, &offsetSeparatorLabel })
        label->setColour (juce::Label::textColourId, darkWhen (on));
}

void TimeCodeGeneratorAudioProcessorEditor::showMidiControlState()
{
    midiControlBox.setColour (juce::ComboBox::backgroundColourId, darkWhen (audioProcessor.midiControlStartVal != 0));
}

//==============================================================================
void TimeCodeGeneratorAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    for (std::size_t index = 0; index < rateButtons.size(); ++index)
    {
        if (button == &rateButtons[index])
        {
            selectFrameRate ((mirelka::FrameRateIndex) index);
            return;
        }
    }

    for (const auto& toggle : outputToggles())
    {
        if (button == &toggle.button)
        {
            toggle.setting = toggle.button.getToggleState();

            if (toggle.followUp != nullptr)
                (this->*toggle.followUp)();

            repaint();
            return;
        }
    }

    if (button == clockModeButton.get())
    {
        displayMode = displayMode >= 2 ? 0 : displayMode + 1;
        updateTimecodeDisplay (true);
        unitLabel.setText (mirelka::EditorText::unitHint (displayMode), juce::dontSendNotification);
        unitFade = 120;
        audioProcessor.clockMode = displayMode;
        updateOffsetSubField();
        resized();
    }
}

void TimeCodeGeneratorAudioProcessorEditor::selectFrameRate (int index)
{
    audioProcessor.applyFrameRate (index);
    showRateToggles();
    updateOffsetSubField();
}

void TimeCodeGeneratorAudioProcessorEditor::midiControlChosen()
{
    audioProcessor.midiControlStartVal = midiControlBox.getSelectedItemIndex();
    showMidiControlState();
    repaint();
}

void TimeCodeGeneratorAudioProcessorEditor::midiOutputChosen()
{
    const auto text = midiOutputBox.getText();

    if (text == noMidi)
    {
        audioProcessor.chooseMidiDestination (text);
        return;
    }

    for (const auto& device : audioProcessor.getMidiDestinations().getAvailableDevices())
    {
        if (device.name == text)
        {
            audioProcessor.chooseMidiDestination (text);
            return;
        }
    }
}

void TimeCodeGeneratorAudioProcessorEditor::streamIdTyped()
{
    const auto id = mirelka::EditorText::streamIdOf (streamIdLabel.getText().toStdString());
    streamIdLabel.setText (juce::String (id), juce::dontSendNotification);
    audioProcessor.streamId = (juce::uint8) id;
}

void TimeCodeGeneratorAudioProcessorEditor::artNetAddressCommitted()
{
    const auto text = artNetAddressLabel.getText();

    if (isValidArtNetAddress (text))
        audioProcessor.setArtNetAddress (text);
    else
        artNetAddressLabel.setText (audioProcessor.getArtNetAddress(), juce::dontSendNotification);
}

void TimeCodeGeneratorAudioProcessorEditor::delayCommitted()
{
    if (const auto delay = mirelka::EditorText::parseDelay (delayLabel.getText().toStdString()))
        audioProcessor.mtcArtnetDelayMs = *delay;

    showDelay();
}

void TimeCodeGeneratorAudioProcessorEditor::showDelay()
{
    delayLabel.setText (mirelka::EditorText::delayText (audioProcessor.mtcArtnetDelayMs), juce::dontSendNotification);
}

juce::String TimeCodeGeneratorAudioProcessorEditor::artNetProblem() const
{
    const auto& address = audioProcessor.getArtNetAddress();

    if (! isValidArtNetAddress (address))
        return "\"" + address + "\" is no dotted IPv4 address: no Art-Net is sent";

    if (const auto error = audioProcessor.getArtNetSendError(); error.isNotEmpty())
        return "Art-Net packets cannot be sent: " + error;

    return {};
}

void TimeCodeGeneratorAudioProcessorEditor::showOutputProblems()
{
    const auto artNet = artNetProblem();
    const auto midi = audioProcessor.midiDestinationFailedToOpen();

    if (artNet == artNetProblemShown && midi == midiProblemShown)
        return;

    artNetProblemShown = artNet;
    midiProblemShown = midi;
    showOutputStates();
    repaint();
}

bool TimeCodeGeneratorAudioProcessorEditor::isValidArtNetAddress (const juce::String& text)
{
    return mirelka::parseArtNetAddress (text.toStdString()).has_value();
}

bool TimeCodeGeneratorAudioProcessorEditor::isValidOctet (const juce::String& text)
{
    return mirelka::isValidOctet (text.toStdString());
}

//==============================================================================
void TimeCodeGeneratorAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    if (label == &artNetAddressLabel)
        artNetAddressCommitted();

    if (label == &delayLabel)
        delayCommitted();

    const std::pair<juce::Label*, int> fields[] = { { &offsetHoursLabel, 0 }, { &offsetMinutesLabel, 1 }, { &offsetSecondsLabel, 2 }, { &offsetSubLabel, 3 } };

    for (const auto& [field, index] : fields)
        if (label == field)
            commitOffsetField (*field, index);

    if (audioProcessor.offsetval != lastOffsetShown)
        showOffset();
}

void TimeCodeGeneratorAudioProcessorEditor::commitOffsetField (juce::Label& field, int index)
{
    const auto parsed = mirelka::EditorText::parseOffsetField (field.getText().toStdString(), index, nominalRate(), displayMode);
    int* parts[] = { &offsetParts.hours, &offsetParts.minutes, &offsetParts.seconds, &offsetParts.sub };

    if (parsed.has_value())
    {
        *parts[index] = parsed->value;

        if (index == 3)
            offsetParts.millis = parsed->millis;
    }

    // A rejected entry shows the previous value again.
    field.setText (mirelka::EditorText::twoDigits (*parts[index]), juce::dontSendNotification);

    if (parsed.has_value())
        audioProcessor.offsetval = mirelka::EditorText::offsetOfParts (offsetParts);
}

void TimeCodeGeneratorAudioProcessorEditor::writeOffsetFields()
{
    const auto split = mirelka::EditorText::splitOffset (audioProcessor.offsetval);
    offsetParts.hours = split.hours;
    offsetParts.minutes = split.minutes;
    offsetParts.seconds = split.seconds;
    offsetParts.millis = split.millis;

    offsetHoursLabel.setText (mirelka::EditorText::twoDigits (offsetParts.hours), juce::dontSendNotification);
    offsetMinutesLabel.setText (mirelka::EditorText::twoDigits (offsetParts.minutes), juce::dontSendNotification);
    offsetSecondsLabel.setText (mirelka::EditorText::twoDigits (offsetParts.seconds), juce::dontSendNotification);
    updateOffsetSubField();
}

void TimeCodeGeneratorAudioProcessorEditor::showOffset()
{
    const auto shown = audioProcessor.offsetval.load();
    writeOffsetFields();
    lastOffsetShown = shown;
}

void TimeCodeGeneratorAudioProcessorEditor::updateOffsetSubField()
{
    offsetParts.sub = mirelka::EditorText::subFieldValue (offsetParts.millis, displayMode, nominalRate());
    offsetSubLabel.setText (mirelka::EditorText::subFieldText (offsetParts.sub, displayMode), juce::dontSendNotification);
}

void TimeCodeGeneratorAudioProcessorEditor::setTcOffset (int hours, int minutes, int seconds, int frames)
{
    juce::Component::SafePointer<TimeCodeGeneratorAudioProcessorEditor> editor (this);

    juce::MessageManager::callAsync ([editor, hours, minutes, seconds, frames]
                                     {
        if (editor == nullptr)
            return;

        for (auto* field : { &editor->offsetHoursLabel, &editor->offsetMinutesLabel, &editor->offsetSecondsLabel, &editor->offsetSubLabel })
            field->hideEditor (true);

        editor->audioProcessor.offsetval = mirelka::EditorText::offsetOfPasted ({ hours, minutes, seconds, frames }, editor->nominalRate()); });
}
