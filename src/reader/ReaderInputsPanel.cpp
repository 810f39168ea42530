/*
 * Shows one row per LTC input from values polled off the processor. refresh() reads the backup
 * setting, shows or hides the rows, and hands each input's reading to show(), which stores it in
 * the row and updates the labels only where something changed. paint() draws just the meters, from
 * the stored values, so a level reaches the screen by way of show() and its repaint.
 */
#include "ReaderInputsPanel.h"

#include "../core/timecode/Timecode.h"
#include "../core/window/EditorText.h"
#include "../editor/EditorStyle.h"
#include "ReaderDisplayPanel.h"

ReaderInputsPanel::ReaderInputsPanel (TimecodeReaderAudioProcessor& processorToShow)
    : audioProcessor (processorToShow)
{
    // The labels start hidden, matching linesShown being false, so refresh() only has to act when
    // the backup setting differs from it.
    for (auto& line : lines)
    {
        for (auto* label : { &line.name, &line.timecode, &line.state })
        {
            label->setFont (juce::Font (13.0f));
            label->setColour (juce::Label::textColourId, EditorStyle::grey);
            addChildComponent (label);
        }

        line.timecode.setFont (juce::Font (15.0f, juce::Font::bold));
        line.name.setText (line.input == mirelka::LtcSource::main ? "Main" : "Backup", juce::dontSendNotification);
        line.name.setTooltip (line.input == mirelka::LtcSource::main ? "The LTC on the input's left channel" : "The backup LTC on the input's right channel");
    }

    refresh();
}

void ReaderInputsPanel::resized()
{
    const auto at = [this] (double offset)
    { return EditorStyle::fromCentre (*this, offset); };

    for (auto& line : lines)
    {
        // The row follows the input's index, not its place in the array; meterArea() uses the same
        // sum, which keeps labels and meter together.
        const auto y = (int) mirelka::LtcSources::indexOf (line.input) * lineHeight;
        line.name.setBounds (at (-150), y, 54, lineHeight);
        line.timecode.setBounds (at (-96), y, 92, lineHeight);
        line.state.setBounds (at (-4), y, 68, lineHeight);
    }
}

juce::Rectangle<float> ReaderInputsPanel::meterArea (const Line& line) const
{
    // Centres the 6 high bar in a row of 22: index 0 gives 0 + 11 - 3 = 8, so the bar covers 8 to
    // 14; index 1 gives 30.
    const auto y = (int) mirelka::LtcSources::indexOf (line.input) * lineHeight + lineHeight / 2 - 3;
    return { (float) EditorStyle::fromCentre (*this, 68), (float) y, 82.0f, 6.0f };
}

juce::Colour ReaderInputsPanel::colourOf (mirelka::ReadingState state)
{
    switch (state)
    {
        case mirelka::ReadingState::locked:
            return ReaderDisplayPanel::lockedColour;
        case mirelka::ReadingState::freewheeling:
        case mirelka::ReadingState::jammed:
            return ReaderDisplayPanel::freewheelColour;
        case mirelka::ReadingState::noLtc:
            break;
    }

    return EditorStyle::problem;
}

void ReaderInputsPanel::paint (juce::Graphics& g)
{
    if (! linesShown)
        return;

    for (const auto& line : lines)
    {
        const auto meter = meterArea (line);
        g.setColour (EditorStyle::areaOff);
        g.fillRect (meter);
        g.setColour (colourOf (line.shown.state));
        // meterShown is a fraction of the bar's width: 0.5 fills 41 of the 82.
        g.fillRect (meter.withWidth ((float) line.meterShown * meter.getWidth()));
    }
}

void ReaderInputsPanel::refresh()
{
    const auto backupOn = audioProcessor.getSettings().backupLtc.get();

    if (backupOn != linesShown)
    {
        linesShown = backupOn;

        for (auto& line : lines)
            for (auto* label : { &line.name, &line.timecode, &line.state })
                label->setVisible (backupOn);

        // The meters are painted by the panel itself, so hiding the labels does not remove them.
        repaint();
    }

    if (! backupOn)
        return;

    // The source and each input's reading are loaded separately, so one refresh may mix two
    // blocks; the next one brings them together.
    const auto inUse = audioProcessor.reading().source;

    for (auto& line : lines)
        show (line, audioProcessor.inputReading (line.input), line.input == inUse, mirelka::EditorText::meterFraction (audioProcessor.inputPeak (line.input)));

    // Set only after both rows were shown once: a row's initial values equal a "No LTC" reading,
    // and without this flag its labels would stay empty.
    anythingShown = true;
}

void ReaderInputsPanel::show (Line& line, const TimecodeReaderAudioProcessor::InputReading& reading, bool inUse, double meter)
{
    // The bar's colour comes from the state, so a new state repaints it even at the same level.
    // This compares with the old reading and has to stay above the assignment to line.shown.
    if (meter != line.meterShown || reading.state != line.shown.state)
    {
        line.meterShown = meter;
        repaint (meterArea (line).expanded (1.0f).toNearestInt());
    }

    if (anythingShown && reading.label == line.shown.label && reading.rate == line.shown.rate && reading.state == line.shown.state && inUse == line.inUse)
        return;

    line.shown = reading;
    line.inUse = inUse;
    const auto read = reading.state != mirelka::ReadingState::noLtc;
    line.name.setColour (juce::Label::textColourId, inUse ? juce::Colours::white : EditorStyle::grey);
    line.timecode.setText (read ? juce::String (mirelka::EditorText::timecodeDisplay (reading.label, mirelka::nominalFps (reading.rate), 0)) : juce::String ("--:--:--.--"), juce::dontSendNotification);
    line.timecode.setColour (juce::Label::textColourId, read ? colourOf (reading.state) : EditorStyle::grey);
    line.state.setText (read ? ReaderDisplayPanel::stateText (reading.state) : juce::String ("No LTC"), juce::dontSendNotification);
    line.state.setColour (juce::Label::textColourId, colourOf (reading.state));
}
