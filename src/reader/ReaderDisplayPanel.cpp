#include "ReaderDisplayPanel.h"

#include "../core/timecode/Timecode.h"
#include "../core/window/EditorText.h"
#include "../editor/EditorStyle.h"

#include <cmath>

namespace
{
/** The levels most receivers read LTC best between, marked on the meter. */
constexpr double bestLowDbfs = -20.0, bestHighDbfs = -6.0;

double fractionOfDbfs (double dbfs) { return mirelka::EditorText::meterFraction (std::pow (10.0, dbfs / 20.0)); }
} // namespace

juce::String ReaderDisplayPanel::stateText (mirelka::ReadingState state)
{
    switch (state)
    {
        case mirelka::ReadingState::locked:
            return "Locked";
        case mirelka::ReadingState::freewheeling:
            return "Freewheel";
        case mirelka::ReadingState::jammed:
            return "Jam";
        case mirelka::ReadingState::noLtc:
            break;
    }

    return {};
}

ReaderDisplayPanel::ReaderDisplayPanel (TimecodeReaderAudioProcessor& processorToShow)
    : audioProcessor (processorToShow)
{
    timecodeLabel.setJustificationType (juce::Justification::centred);
    timecodeLabel.setFont (juce::Font (50.0f, juce::Font::bold));
    addAndMakeVisible (timecodeLabel);

    for (auto* label : { &stateLabel, &levelLabel })
    {
        label->setFont (juce::Font (13.0f));
        label->setColour (juce::Label::textColourId, EditorStyle::grey);
        addAndMakeVisible (label);
    }

    stateLabel.setJustificationType (juce::Justification::centred);
    levelLabel.setJustificationType (juce::Justification::centredRight);
    levelLabel.setTooltip ("The input's peak. The reader reads LTC from -40 to 0 dBFS; most receivers read it best between -20 and -6, the band marked");
    refresh();
}

void ReaderDisplayPanel::resized()
{
    const auto at = [this] (double offset)
    { return EditorStyle::fromCentre (*this, offset); };

    timecodeLabel.setBounds (at (-150), 0, 335, 50);
    stateLabel.setBounds (at (-120), 52, 240, 16);
    levelLabel.setBounds (at (40), 78, 80, 16);
}

juce::Rectangle<float> ReaderDisplayPanel::meterArea() const
{
    return { (float) EditorStyle::fromCentre (*this, -120), 82.0f, 156.0f, 8.0f };
}

void ReaderDisplayPanel::paint (juce::Graphics& g)
{
    const auto meter = meterArea();
    g.setColour (EditorStyle::areaOff);
    g.fillRect (meter);

    const auto xOf = [&meter] (double fraction)
    { return meter.getX() + (float) fraction * meter.getWidth(); };

    // The band receivers read best, under the bar.
    g.setColour (EditorStyle::grey);
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (xOf (fractionOfDbfs (bestLowDbfs)), meter.getBottom() + 1.0f, xOf (fractionOfDbfs (bestHighDbfs)), meter.getBottom() + 3.0f));

    const auto state = shown.state;
    g.setColour (state == mirelka::ReadingState::locked ? lockedColour : (state == mirelka::ReadingState::noLtc ? EditorStyle::grey : freewheelColour));
    g.fillRect (meter.withWidth ((float) meterShown * meter.getWidth()));
}

void ReaderDisplayPanel::refresh()
{
    const auto reading = audioProcessor.reading();
    const auto meter = mirelka::EditorText::meterFraction (audioProcessor.inputPeak());
    levelLabel.setText (mirelka::EditorText::peakText (audioProcessor.inputPeak()), juce::dontSendNotification);

    if (meter != meterShown)
    {
        meterShown = meter;
        repaint (meterArea().expanded (1.0f, 4.0f).toNearestInt());
    }

    if (anythingShown && reading.label == shown.label && reading.rate == shown.rate && reading.state == shown.state && reading.source == shown.source && reading.alarm == shown.alarm)
        return;

    const auto stateChanged = ! anythingShown || reading.state != shown.state;
    shown = reading;
    anythingShown = true;

    if (reading.state == mirelka::ReadingState::noLtc)
    {
        timecodeLabel.setText ("No LTC", juce::dontSendNotification);
        timecodeLabel.setColour (juce::Label::textColourId, EditorStyle::grey);
        stateLabel.setText ({}, juce::dontSendNotification);
    }
    else
    {
        timecodeLabel.setText (mirelka::EditorText::timecodeDisplay (reading.label, mirelka::nominalFps (reading.rate), 0), juce::dontSendNotification);
        timecodeLabel.setColour (juce::Label::textColourId, reading.state == mirelka::ReadingState::locked ? lockedColour : freewheelColour);
        const auto source = reading.source == mirelka::LtcSource::backup ? juce::String ("  Backup") : juce::String();
        stateLabel.setText (juce::String (mirelka::EditorText::rateName (reading.rate)) + "  " + stateText (reading.state) + source, juce::dontSendNotification);
    }

    // On the backup, or with one of the two inputs silent, the state reads in the alarm's colour.
    stateLabel.setColour (juce::Label::textColourId, reading.alarm ? EditorStyle::problem : EditorStyle::grey);

    if (stateChanged)
        repaint();
}
