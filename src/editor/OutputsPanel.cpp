#include "OutputsPanel.h"

#include "../core/timecode/ArtNet.h"
#include "../core/window/EditorText.h"
#include "EditorStyle.h"

namespace
{
const juce::String noMidi (OutputSettings::noMidi);
using Edge = juce::Button::ConnectedEdgeFlags;
} // namespace

OutputsPanel::OutputsPanel (EditedPlugin& pluginToEdit)
    : plugin (pluginToEdit)
    , settings (pluginToEdit.outputSettings())
{
    const std::tuple<MirelkaTextButton&, const char*, int, AtomicSetting<bool>*> toggles[] = {
        { ltcButton, "SMPTE", Edge::ConnectedOnBottom, &plugin.ltcSwitch() },
        { mtcButton, "MTC", Edge::ConnectedOnTop | Edge::ConnectedOnBottom, &settings.midienabled },
        { mmcButton, "MMC", Edge::ConnectedOnLeft | Edge::ConnectedOnRight, plugin.mmcSwitch() },
        { artNetButton, "Art-Net", Edge::ConnectedOnRight | Edge::ConnectedOnTop, &settings.artnetenabled },
    };

    for (const auto& [button, caption, connectedEdges, setting] : toggles)
    {
        if (setting == nullptr)
            continue;

        EditorStyle::setUpToggle (button, caption, connectedEdges);
        addAndMakeVisible (button);
        button.onClick = [this, &button = button, setting = setting]
        {
            plugin.change (*setting, button.getToggleState());
            showOutputStates();
            repaint();
        };
    }

    midiOutputBox.setColour (juce::ComboBox::backgroundColourId, EditorStyle::dark);
    midiOutputBox.onChange = [this]
    { midiOutputChosen(); };
    addAndMakeVisible (midiOutputBox);

    artNetAddressLabel.setEditable (true, false, false);
    EditorStyle::setEditingColours (artNetAddressLabel);
    artNetAddressLabel.setJustificationType (juce::Justification::centred);
    artNetAddressLabel.onEditorShow = [this]
    {
        if (auto* editor = artNetAddressLabel.getCurrentTextEditor())
            editor->setJustification (juce::Justification::centredTop);
    };
    artNetAddressLabel.onTextChange = [this]
    { artNetAddressCommitted(); };
    addAndMakeVisible (artNetAddressLabel);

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

    artNetAddressLabel.setText (settings.ip.get(), juce::dontSendNotification);
    streamIdLabel.setText (juce::String ((int) settings.streamId.get()), juce::dontSendNotification);
    showToggles();
    refresh();
    refreshMidiOutputList();
}

void OutputsPanel::paint (juce::Graphics& g)
{
    const auto x = EditorStyle::fromCentre (*this, -38);

    g.setColour (mtcButton.getToggleState() || mmcButton.getToggleState() ? EditorStyle::areaOn : EditorStyle::areaOff);
    g.fillRect (x, 36, 158, 35);

    g.setColour (artNetButton.getToggleState() ? EditorStyle::areaOn : EditorStyle::areaOff);
    g.fillPath (EditorStyle::bottomRightRounded ({ (float) x, 72.0f, 158.0f, 35.0f }));

    // The stream id's own box: a line on its left and its caption above it.
    g.setColour (EditorStyle::dark);
    const auto lineX = (float) streamIdLabel.getX();
    g.drawLine (lineX, (float) midiOutputBox.getBottom(), lineX, (float) midiOutputBox.getBottom() + 35.0f, 1.0f);

    g.setColour (juce::Colour (0xff646464));
    g.setFont (10.0f);
    g.drawText ("ID", streamIdLabel.getX(), streamIdLabel.getY() - 9, streamIdLabel.getWidth(), 20, juce::Justification::centredTop, true);
}

void OutputsPanel::resized()
{
    const auto at = [this] (double offset)
    { return EditorStyle::fromCentre (*this, offset); };

    ltcButton.setBounds (at (-120), 0, 240, 35);
    // Without MMC, MTC takes its place too.
    mtcButton.setBounds (at (-120), 36, plugin.mmcSwitch() != nullptr ? 40 : 81, 35);
    mmcButton.setBounds (at (-79), 36, 40, 35);
    midiOutputBox.setBounds (at (-38), 36, 158, 36);
    artNetButton.setBounds (at (-120), 72, 81, 35);
    artNetAddressLabel.setBounds (at (-38), 82, 118, 15);
    streamIdLabel.setBounds (at (80), 82, 40, 15);
}

void OutputsPanel::refresh()
{
    if (++refreshesSinceListLook >= refreshesPerListLook)
    {
        refreshesSinceListLook = 0;
        refreshMidiOutputList();
    }

    const auto artNet = artNetProblem();
    const auto midi = plugin.getOutputs().midiDestinationFailedToOpen();

    if (artNet == artNetProblemShown && midi == midiProblemShown)
        return;

    artNetProblemShown = artNet;
    midiProblemShown = midi;
    showOutputStates();
    repaint();
}

void OutputsPanel::showSettings()
{
    showToggles();
    artNetAddressLabel.setText (settings.ip.get(), juce::dontSendNotification);
    streamIdLabel.setText (juce::String ((int) settings.streamId.get()), juce::dontSendNotification);
    selectSavedMidiOutput (settings.midistring.get());
    repaint();
}

void OutputsPanel::showToggles()
{
    ltcButton.setToggleState (plugin.ltcSwitch().get(), juce::dontSendNotification);
    mtcButton.setToggleState (settings.midienabled.get(), juce::dontSendNotification);
    mmcButton.setToggleState (plugin.mmcSwitch() != nullptr && plugin.mmcSwitch()->get(), juce::dontSendNotification);
    artNetButton.setToggleState (settings.artnetenabled.get(), juce::dontSendNotification);
    showOutputStates();
}

void OutputsPanel::showOutputStates()
{
    const auto artNetOn = artNetButton.getToggleState();
    artNetAddressLabel.setColour (juce::Label::textColourId, artNetProblemShown.isEmpty() ? EditorStyle::darkWhen (artNetOn) : EditorStyle::problem);
    artNetAddressLabel.setTooltip (artNetProblemShown);

    if (midiProblemShown)
        midiOutputBox.setColour (juce::ComboBox::textColourId, EditorStyle::problem);
    else
        midiOutputBox.removeColour (juce::ComboBox::textColourId);

    midiOutputBox.setTooltip (midiProblemShown ? "This MIDI destination could not be opened; it is tried again every second" : juce::String());
    streamIdLabel.setColour (juce::Label::textColourId, EditorStyle::darkWhen (artNetOn));
    midiOutputBox.setColour (juce::ComboBox::backgroundColourId, EditorStyle::darkWhen (settings.midienabled.get() || (plugin.mmcSwitch() != nullptr && plugin.mmcSwitch()->get())));
}

//==============================================================================
void OutputsPanel::refreshMidiOutputList()
{
    const auto devices = plugin.getOutputs().getMidiDestinations().getAvailableDevices();
    auto same = devices.size() == midiOutputBox.getNumItems() - 1;

    for (int i = 0; same && i < devices.size(); ++i)
        same = devices.getReference (i).name == midiOutputBox.getItemText (i + 1);

    if (same)
        return;

    const auto savedName = settings.midistring.get();
    midiOutputBox.clear (juce::sendNotificationAsync);
    midiOutputBox.addItem (noMidi, 1);

    for (int i = 0; i < devices.size(); ++i)
        midiOutputBox.addItem (devices.getReference (i).name, i + 2);

    selectSavedMidiOutput (savedName);
}

void OutputsPanel::selectSavedMidiOutput (const juce::String& name)
{
    for (int i = 0; i < midiOutputBox.getNumItems(); ++i)
    {
        if (midiOutputBox.getItemText (i) == name)
        {
            midiOutputBox.setSelectedId (midiOutputBox.getItemId (i), juce::sendNotificationAsync);
            return;
        }
    }

    // A saved destination that is not connected keeps its name, in brackets.
    midiOutputBox.setText ("[" + name + "]", juce::sendNotificationAsync);
}

void OutputsPanel::midiOutputChosen()
{
    const auto text = midiOutputBox.getText();

    if (text == noMidi)
    {
        plugin.change (settings.midistring, text);
        return;
    }

    // The bracketed name of a missing destination chooses nothing.
    for (const auto& device : plugin.getOutputs().getMidiDestinations().getAvailableDevices())
    {
        if (device.name == text)
        {
            plugin.change (settings.midistring, text);
            return;
        }
    }
}

//==============================================================================
void OutputsPanel::streamIdTyped()
{
    const auto id = mirelka::EditorText::streamIdOf (streamIdLabel.getText().toStdString());
    streamIdLabel.setText (juce::String (id), juce::dontSendNotification);
    plugin.change (settings.streamId, (juce::uint8) id);
}

void OutputsPanel::artNetAddressCommitted()
{
    const auto text = artNetAddressLabel.getText();

    if (isValidArtNetAddress (text))
        plugin.change (settings.ip, text);
    else
        artNetAddressLabel.setText (settings.ip.get(), juce::dontSendNotification);
}

juce::String OutputsPanel::artNetProblem() const
{
    const auto address = settings.ip.get();

    if (! isValidArtNetAddress (address))
        return "\"" + address + "\" is no dotted IPv4 address: no Art-Net is sent";

    if (const auto error = plugin.getOutputs().getArtNetSendError(); error.isNotEmpty())
        return "Art-Net packets cannot be sent: " + error;

    return {};
}

bool OutputsPanel::isValidArtNetAddress (const juce::String& text)
{
    return mirelka::parseArtNetAddress (text.toStdString()).has_value();
}
