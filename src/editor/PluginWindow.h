#pragma once

#include "../style/IosLookAndFeel.h"
#include "../style/MirelkaTextButton.h"
#include "EditorPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

/** The frame both plug-ins' windows share: 350 x 420 in the dark look, the logo in the
    bottom-right corner with the plug-in's name and version under the mouse, a small button
    in the bottom-left corner that turns parts of the main view into the second view and
    back, and the one 25 Hz refresh of every part, which shows a restored state once it has
    arrived. Everything here runs on the message thread.
*/
class PluginWindow : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    ~PluginWindow() override;

    void paint (juce::Graphics& g) override;

    /** One refresh from the processor, as the 25 Hz timer does it: a restored state taken
        over once, then each part's own look at the processor.
    */
    void refresh();

protected:
    /** `stateRestored` is the processor's flag, set by every restore. */
    PluginWindow (juce::AudioProcessor& processorShown, const std::atomic<bool>& stateRestored, const juce::String& nameAndVersion);

    /** Puts the parts in, once the derived window has made them: every part, those of the
        main view that the second view takes the place of, and the second view's. Then sets
        the look and the size and starts the refresh.
    */
    void addParts (std::vector<EditorPanel*> everyPart, std::vector<juce::Component*> mainViewOnly, std::vector<juce::Component*> secondView);

    /** Places the view button and the logo's corner; the derived window places its parts. */
    void placeCorners();

    MirelkaTextButton viewButton;
    juce::Label logoCorner; ///< over the logo: the plug-in's name and version under the mouse

private:
    void timerCallback() override { refresh(); }

    /** Shows the second view, or the main one. */
    void showSecondView (bool shown);

    /** Where the logo sits, in the bottom-right corner. */
    juce::Rectangle<float> logoArea() const;

    IosLookAndFeel lookAndFeel;
    const std::atomic<bool>& restored;
    std::vector<EditorPanel*> parts;
    std::vector<juce::Component*> mainViewParts;
    std::vector<juce::Component*> secondViewParts;
    bool secondViewShown = false;
    juce::TooltipWindow tooltips { this };
    bool stateSynced = false;
};
