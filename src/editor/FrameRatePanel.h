#pragma once

#include "../core/timecode/HostFrameRate.h"
#include "../core/timecode/Timecode.h"
#include "../style/MirelkaTextButton.h"
#include "EditorPanel.h"

class TimeCodeGeneratorAudioProcessor;

/** The six frame rates and "Project", which follows the rate the host reports for the
    project. The rate in use is lit: the one chosen, or while following, the one the host
    gave. "Project" turns red, with the reason under the mouse, while it follows a host
    that gives no rate with a timecode form.
*/
class FrameRatePanel final : public EditorPanel
{
public:
    explicit FrameRatePanel (TimeCodeGeneratorAudioProcessor& processorToEdit);

    void resized() override;
    void refresh() override;
    void showSettings() override;

    /** Told when the rate in use changed: chosen by the user, or given by the host. */
    std::function<void()> onFrameRateChanged;

private:
    friend class EditorTestAccess;

    /** What the panel shows, to redraw only when it changes. */
    struct Shown
    {
        int rateIndex = -1;
        bool following = false;
        mirelka::HostFrameRate hostRate;

        friend bool operator== (const Shown&, const Shown&) = default;
    };

    void selectFrameRate (int index);
    void switchFollowing();
    Shown whatToShow() const;

    TimeCodeGeneratorAudioProcessor& audioProcessor;
    std::array<MirelkaTextButton, mirelka::numFrameRates> rateButtons; ///< by frame-rate index
    MirelkaTextButton projectButton;
    Shown shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameRatePanel)
};
