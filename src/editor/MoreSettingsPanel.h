#pragma once

#include "../style/MirelkaTextButton.h"
#include "EditorPanel.h"

#include <memory>
#include <vector>

class TimeCodeGeneratorAudioProcessor;

/** The window's second view: the settings beyond the main view, a row each, top to bottom.
    A row is a caption on the left and its controls on the right, in cells of the rate
    buttons' grid counted from the right, so that every setting added is one more row.
*/
class MoreSettingsPanel final : public EditorPanel
{
public:
    explicit MoreSettingsPanel (TimeCodeGeneratorAudioProcessor& processorToEdit);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refresh() override;
    void showSettings() override;

    /** The height of one row: six fit where the delay and the outputs stand in the main
        view.
    */
    static constexpr int rowHeight = 22;

private:
    friend class EditorTestAccess;

    /** A control of a row and the cells it spans; a control alone spans one. */
    struct Cell
    {
        Cell (juce::Component* controlInCell, int cellsSpanned = 1)
            : control (controlInCell), span (cellsSpanned) {}

        juce::Component* control;
        int span;
    };

    /** Adds a row: the caption, with its tooltip, and the controls it describes, left to
        right.
    */
    void addRow (const juce::String& captionText, const juce::String& tooltip, std::initializer_list<Cell> controls);

    struct Row
    {
        std::unique_ptr<juce::Label> caption;
        std::vector<Cell> cells;
    };

    TimeCodeGeneratorAudioProcessor& audioProcessor;
    std::vector<Row> rows;

    /** Takes the start time typed, or keeps the last good one and shows why not. */
    void startTimeTyped();

    /** Takes the user bits typed, or keeps the last good ones and shows why not. */
    void userBitsTyped();

    /** Shows the user bits set, or "None". */
    void showUserBits();

    /** Takes the LTC level typed, or keeps the last good one and shows why not. */
    void ltcLevelTyped();

    /** Shows the LTC level set, in dBFS. */
    void showLtcLevel();

    /** A field that is typed into in place, in the row's look, starting from the text
        given.
    */
    static void setUpField (juce::Label& field, const juce::String& allowedCharacters, int maximumLength, std::function<juce::String()> textToEdit);

    /** A field shows its value grey, or red with the reason under the mouse while the last
        text typed was refused.
    */
    static void showRefusal (juce::Label& field, const juce::String& refusal, const juce::String& tooltip);

    /** The test row's look: the button lit while a run is on, the caption saying so when
        LTC waits for the host, the start time red while the last one typed was refused.
    */
    void showTestState();

    MirelkaTextButton stillButton;
    juce::Label startTimeField;
    MirelkaTextButton testButton;
    juce::Label* testCaption = nullptr;
    juce::String startTimeRefusal;
    juce::Label userBitsField;
    juce::String userBitsRefusal;
    juce::Label ltcLevelField;
    juce::String ltcLevelRefusal;
    juce::ComboBox ltcChannelBox;
    MirelkaTextButton riseTimeButton;
    bool testShownOn = false, ltcWaitShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoreSettingsPanel)
};
