#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One part of the plug-in window. It owns its controls, lays them out inside its own
    bounds, paints what lies under them, and writes what the user does straight into the
    processor's settings. The window hands it the 25 Hz refresh and, once a restored state
    arrived, asks it to show the settings again. Everything here runs on the message thread.
*/
class EditorPanel : public juce::Component
{
public:
    /** One look at what the processor does, 25 times a second. */
    virtual void refresh() {}

    /** Shows the processor's settings, as they are after a state was restored. */
    virtual void showSettings() = 0;
};
