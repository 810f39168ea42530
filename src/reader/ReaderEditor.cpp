#include "ReaderEditor.h"

TimecodeReaderAudioProcessorEditor::TimecodeReaderAudioProcessorEditor (TimecodeReaderAudioProcessor& processorToEdit)
    : PluginWindow (processorToEdit, processorToEdit.stateRestored, "MirelkaTimecode Reader " MIRELKA_VERSION)
    , delay (processorToEdit)
    , outputs (processorToEdit)
    , display (processorToEdit)
    , inputs (processorToEdit)
    , moreSettings (processorToEdit)
    , backupSettings (processorToEdit)
{
    addParts ({ &delay, &outputs, &display, &inputs, &moreSettings, &backupSettings }, { &delay, &outputs, &inputs }, { &moreSettings, &backupSettings });
}

void TimecodeReaderAudioProcessorEditor::resized()
{
    // The generator's bands: the delay and the outputs, or the second view in their place,
    // then the reading where the generator shows its timecode, and the inputs, or the
    // backup's rows, under it.
    delay.setBounds (0, 22, getWidth(), 20);
    outputs.setBounds (0, 50, getWidth(), 107);
    moreSettings.setBounds (0, 22, getWidth(), 135);
    display.setBounds (0, 165, getWidth(), 100);
    inputs.setBounds (0, 274, getWidth(), 2 * ReaderInputsPanel::lineHeight);
    backupSettings.setBounds (0, 274, getWidth(), 2 * SettingRows::rowHeight);
    placeCorners();
}
