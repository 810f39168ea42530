#pragma once

#include "../style/MirelkaTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The colours and small drawing helpers that the window's panels share. */
namespace EditorStyle
{
inline const juce::Colour dark (0xff282828);
inline const juce::Colour grey (0xff969696);
inline const juce::Colour areaOff (0xff464646);
inline const juce::Colour areaOn (juce::Colours::lightgreen);
inline const juce::Colour problem (0xffc0392b); ///< text of a control whose output cannot work

/** Text on a control that is on is dark, on one that is off grey. */
juce::Colour darkWhen (bool on);

/** A rectangle with only its bottom-right corner rounded. */
juce::Path bottomRightRounded (juce::Rectangle<float> area);

/** An x position that many pixels right (left when negative) of the component's centre. */
int fromCentre (const juce::Component& component, double offset);

/** A switch: a button that toggles, green when on, joined to its neighbours on the given
    edges.
*/
void setUpToggle (MirelkaTextButton& button, const juce::String& caption, int connectedEdges);

/** The in-place editor of a label copies these: black text on a transparent background. */
void setEditingColours (juce::Label& label);
} // namespace EditorStyle
