#include "EditorStyle.h"

juce::Colour EditorStyle::darkWhen (bool on)
{
    return on ? dark : grey;
}

juce::Path EditorStyle::bottomRightRounded (juce::Rectangle<float> area)
{
    juce::Path path;
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 10.0f, 10.0f, false, false, false, true);
    return path;
}

int EditorStyle::fromCentre (const juce::Component& component, double offset)
{
    return (int) (component.getWidth() * 0.5 + offset);
}

void EditorStyle::setUpToggle (MirelkaTextButton& button, const juce::String& caption, int connectedEdges)
{
    button.setButtonText (caption);
    button.setConnectedEdges (connectedEdges);
    button.setColour (juce::TextButton::buttonColourId, areaOff);
    button.setColour (juce::TextButton::buttonOnColourId, areaOn);
    button.setColour (juce::TextButton::textColourOnId, dark);
    button.setClickingTogglesState (true);
}

void EditorStyle::setEditingColours (juce::Label& label)
{
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}
