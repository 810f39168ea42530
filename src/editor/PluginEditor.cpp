#include "PluginEditor.h"

#include "../processor/PluginProcessor.h"

// The processor's window is made here, beside its definition: the window learns everything
// from the processor, never the other way round.
juce::AudioProcessorEditor* TimeCodeGeneratorAudioProcessor::createEditor()
{
    return new TimeCodeGeneratorAudioProcessorEditor (*this);
}

TimeCodeGeneratorAudioProcessorEditor::TimeCodeGeneratorAudioProcessorEditor (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : PluginWindow (processorToEdit, processorToEdit.stateRestored, "MirelkaTimecode " MIRELKA_VERSION)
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
    timecodeDisplay.showHostClock (processorToEdit.getSettings().offsetenabled.get());

    addParts ({ &delay, &outputs, &timecodeDisplay, &frameRates, &controlAndOffset, &moreSettings }, { &delay, &outputs }, { &moreSettings });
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

    // The second view takes the place of the delay and the outputs.
    moreSettings.setBounds (0, 22, getWidth(), 135);
    placeCorners();
}
