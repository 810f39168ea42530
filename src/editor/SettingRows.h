#pragma once

#include "../processor/Setting.h"
#include "../style/MirelkaTextButton.h"
#include "EditorPanel.h"

#include <functional>
#include <memory>
#include <vector>

/** A view of settings, a row each, top to bottom: a caption on the left and its controls on
    the right, in cells of the rate buttons' grid counted from the right, so that every
    setting added is one more row.
*/
class SettingRows : public EditorPanel
{
public:
    /** A control of a row and the cells it spans; a control alone spans one. */
    struct Cell
    {
        Cell (juce::Component* controlInCell, int cellsSpanned = 1)
            : control (controlInCell)
            , span (cellsSpanned)
        {
        }

        juce::Component* control;
        int span;
    };

    /** Adds a row: the caption, with its tooltip, and the controls it describes, left to
        right. Returns the caption, which a row may change to tell its state.
    */
    juce::Label& addRow (const juce::String& captionText, const juce::String& tooltip, std::initializer_list<Cell> controls);

    /** Adds a row of one switch for a setting of a plug-in: a click changes it through the
        plug-in's rules, and showSwitches() shows it. Returns the switch.
    */
    template <typename Plugin, typename Owner>
    MirelkaTextButton& addSwitch (const juce::String& captionText, const juce::String& tooltip, const juce::String& switchCaption, Plugin& plugin, AtomicSetting<bool> Owner::*setting)
    {
        return addSwitch (
            captionText, tooltip, switchCaption, [&plugin, setting] (bool on)
            { plugin.change (setting, on); },
            [&plugin, setting]
            { return (plugin.getSettings().*setting).get(); });
    }

    /** Shows the setting of every switch added. */
    void showSwitches();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The height of one row: six fit where the delay and the outputs stand in the main
        view.
    */
    static constexpr int rowHeight = 22;

    /** A field that is typed into in place, in the row's look, starting from the text
        given.
    */
    static void setUpField (juce::Label& field, const juce::String& allowedCharacters, int maximumLength, std::function<juce::String()> textToEdit);

    /** A field shows its value grey, or red with the reason under the mouse while the last
        text typed was refused.
    */
    static void showRefusal (juce::Label& field, const juce::String& refusal, const juce::String& tooltip);

private:
    struct Row
    {
        std::unique_ptr<juce::Label> caption;
        std::vector<Cell> cells;
    };

    struct Switch
    {
        std::unique_ptr<MirelkaTextButton> button;
        std::function<bool()> setting;
    };

    MirelkaTextButton& addSwitch (const juce::String& captionText, const juce::String& tooltip, const juce::String& switchCaption, std::function<void (bool)> change, std::function<bool()> setting);

    std::vector<Row> rows;
    std::vector<Switch> switches;
};
