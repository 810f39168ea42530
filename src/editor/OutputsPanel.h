#pragma once

#include "../style/MirelkaTextButton.h"
#include "EditorPanel.h"

#include "../processor/EditedPlugin.h"

/** The outputs: SMPTE, MTC and MMC with the MIDI destination, Art-Net with its address and
    stream id, in either plug-in (one without MMC shows MTC in its place). Each switch writes
    its setting; the areas behind MIDI and Art-Net turn green
    while they are on; a destination or an address that cannot work shows it in its own
    control, with the reason in its tooltip.
*/
class OutputsPanel final : public EditorPanel
{
public:
    explicit OutputsPanel (EditedPlugin& pluginToEdit);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refresh() override;
    void showSettings() override;

    /** Rebuilds the MIDI destination list when the destinations' names changed; the
        refresh does so once a second.
    */
    void refreshMidiOutputList();

    /** Refreshes between two looks at the system's MIDI destinations: once a second, as
        the processor looks at them for its port.
    */
    static constexpr int refreshesPerListLook = 25;

private:
    friend class EditorTestAccess;

    /** Dotted IPv4 text: four octets of one to three digits, no leading zero, below 256. */
    static bool isValidArtNetAddress (const juce::String& text);

    void showToggles();
    void showOutputStates();
    void selectSavedMidiOutput (const juce::String& name);
    void midiOutputChosen();
    void streamIdTyped();
    void artNetAddressCommitted();

    /** Why Art-Net cannot work as set, for its address field; empty when it can. */
    juce::String artNetProblem() const;

    EditedPlugin& plugin;
    OutputSettings& settings;
    MirelkaTextButton ltcButton, mtcButton, mmcButton, artNetButton;
    juce::ComboBox midiOutputBox;
    juce::Label artNetAddressLabel;
    juce::Label streamIdLabel;
    juce::String artNetProblemShown;
    bool midiProblemShown = false;
    int refreshesSinceListLook = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputsPanel)
};
