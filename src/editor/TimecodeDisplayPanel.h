#pragma once

#include "../style/Artwork.h"
#include "EditorPanel.h"

class TimeCodeGeneratorAudioProcessor;

/** The running timecode: the large display, its unit (which fades after a change), the
    button that steps through the display modes, and the host's own clock beside its
    caption, shown while an offset is on. Light blue while stopped, green while running,
    amber while a test run is on, showing the test's timecode.
*/
class TimecodeDisplayPanel final : public EditorPanel
{
public:
    explicit TimecodeDisplayPanel (TimeCodeGeneratorAudioProcessor& processorToEdit);

    void resized() override;
    void refresh() override;
    void showSettings() override;

    /** The host's clock is shown beside the timecode while an offset moves it away. */
    void showHostClock (bool shown);

    /** Told the display mode (0 frames, 1 hundredths, 2 milliseconds) after each change. */
    std::function<void (int displayMode)> onDisplayModeChanged;

private:
    friend class EditorTestAccess;

    void nextDisplayMode();
    void showDisplayMode();
    void updateTimecode (bool force);

    TimeCodeGeneratorAudioProcessor& audioProcessor;
    juce::Label timecodeLabel;
    juce::Label unitLabel;
    IconButton clockModeButton;
    juce::Label hostClockCaption, hostClockLabel;
    int displayMode = 0;
    int unitFade = 120;
    enum class Look
    {
        stopped,
        running,
        test
    };

    static inline const juce::Colour testColour { 0xffffbf40 };
    Look lookShown = Look::stopped;
    int lastFrameShown = 0, lastMillisShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeDisplayPanel)
};
