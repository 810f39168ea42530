#pragma once

#include "../editor/EditorPanel.h"
#include "ReaderProcessor.h"

#include <array>

/** With a backup LTC set, each input on a line of its own: its name, white for the one
    that feeds the outputs, its own timecode and state, and its level on a meter; an input
    that reads nothing says "No LTC" in the alarm's colour. Without a backup LTC it shows
    nothing: the reading above is the one input's.
*/
class ReaderInputsPanel final : public EditorPanel
{
public:
    explicit ReaderInputsPanel (TimecodeReaderAudioProcessor& processorToShow);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refresh() override;
    void showSettings() override {}

    static constexpr int lineHeight = 22;

private:
    friend class EditorTestAccess;

    struct Line
    {
        explicit Line (mirelka::LtcSource inputShown)
            : input (inputShown)
        {
        }

        const mirelka::LtcSource input;
        juce::Label name, timecode, state;
        TimecodeReaderAudioProcessor::InputReading shown;
        bool inUse = false;
        double meterShown = 0;
    };

    /** The line's meter bar, inside the panel. */
    juce::Rectangle<float> meterArea (const Line& line) const;

    /** Shows what the input read, where it changed. */
    void show (Line& line, const TimecodeReaderAudioProcessor::InputReading& reading, bool inUse, double meter);

    /** The colour of what an input reads in a state. */
    static juce::Colour colourOf (mirelka::ReadingState state);

    TimecodeReaderAudioProcessor& audioProcessor;
    std::array<Line, 2> lines { Line { mirelka::LtcSource::main }, Line { mirelka::LtcSource::backup } };
    bool linesShown = false;
    bool anythingShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaderInputsPanel)
};
