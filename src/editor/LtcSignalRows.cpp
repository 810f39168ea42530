#include "LtcSignalRows.h"

#include "../core/ltc/LtcSignal.h"
#include "EditorStyle.h"

namespace
{
const juce::String levelTooltip ("The LTC's peak, from -40 to 0 dBFS; most receivers read it best between -20 and -6");
} // namespace

LtcSignalRows::LtcSignalRows (SettingRows& view, EditedPlugin& pluginToEdit)
    : plugin (pluginToEdit)
    , settings (pluginToEdit.outputSettings())
{
    SettingRows::setUpField (levelField, "0123456789.,-+ dBFSbfs", 12, [this]
                             { return juce::String (mirelka::LtcLevel::storedText (settings.ltcLevel.get())); });
    levelField.onTextChange = [this]
    { levelTyped(); };
    view.addRow ("LTC level", levelTooltip, { { &levelField, 2 } });

    // Item ids are the stored choice plus one: a combo box's ids start at 1.
    channelBox.addItem ("Left", (int) mirelka::LtcChannel::left + 1);
    channelBox.addItem ("Right", (int) mirelka::LtcChannel::right + 1);
    channelBox.addItem ("Both", (int) mirelka::LtcChannel::both + 1);
    channelBox.onChange = [this]
    { plugin.change (settings.ltcChannel, channelBox.getSelectedId() - 1); };
    view.addRow ("LTC channel", "The output channel that carries the LTC on a stereo track; a mono track carries it on its one channel. The other channel stays silent", { &channelBox });

    EditorStyle::setUpToggle (riseTimeButton, juce::String::fromUTF8 ("40 \xc2\xb5s"), 0);
    riseTimeButton.onClick = [this]
    { plugin.change (settings.smpteRiseTime, riseTimeButton.getToggleState()); };
    view.addRow ("SMPTE rise time",
                 "LTC's edges rise in 40 microseconds, as SMPTE asks, so that a converter or the interface's output filter passes them without ringing. Off, they are square",
                 { &riseTimeButton });

    showSettings();
}

void LtcSignalRows::showSettings()
{
    showLevel();
    channelBox.setSelectedId ((int) mirelka::ltcChannelOf (settings.ltcChannel.get()) + 1, juce::dontSendNotification);
    riseTimeButton.setToggleState (settings.smpteRiseTime.get(), juce::dontSendNotification);
}

void LtcSignalRows::levelTyped()
{
    const auto reading = mirelka::LtcLevel::read (levelField.getText().toStdString());
    levelRefusal = reading.refusal;

    if (reading.dbfs.has_value())
        plugin.change (settings.ltcLevel, *reading.dbfs);

    showLevel();
}

void LtcSignalRows::showLevel()
{
    levelField.setText (mirelka::LtcLevel::displayText (settings.ltcLevel.get()), juce::dontSendNotification);
    SettingRows::showRefusal (levelField, levelRefusal, levelTooltip);
}
