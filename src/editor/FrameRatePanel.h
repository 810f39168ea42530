#pragma once

#include "../core/Timecode.h"
#include "../style/MirelkaTextButton.h"
#include "EditorPanel.h"

class TimeCodeGeneratorAudioProcessor;

/** The six frame rates, of which exactly one is on. */
class FrameRatePanel final : public EditorPanel
{
public:
    explicit FrameRatePanel (TimeCodeGeneratorAudioProcessor& processorToEdit);

    void resized() override;
    void showSettings() override;

    /** Told after the user chose a frame rate and the processor took it. */
    std::function<void()> onFrameRateChosen;

private:
    friend class EditorTestAccess;

    void selectFrameRate (int index);

    TimeCodeGeneratorAudioProcessor& audioProcessor;
    std::array<MirelkaTextButton, mirelka::numFrameRates> rateButtons; ///< by frame-rate index

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameRatePanel)
};
