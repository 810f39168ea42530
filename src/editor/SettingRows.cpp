#include "SettingRows.h"

#include "../style/IosLookAndFeel.h"
#include "EditorStyle.h"

juce::Label& SettingRows::addRow (const juce::String& captionText, const juce::String& tooltip, std::initializer_list<Cell> cells)
{
    auto& row = rows.emplace_back (Row { std::make_unique<juce::Label>(), cells });
    row.caption->setText (captionText, juce::dontSendNotification);
    row.caption->setFont (juce::Font (13.0f));
    row.caption->setColour (juce::Label::textColourId, EditorStyle::grey);
    row.caption->setTooltip (tooltip);
    addAndMakeVisible (*row.caption);

    for (const auto& cell : cells)
        addAndMakeVisible (cell.control);

    return *row.caption;
}

MirelkaTextButton& SettingRows::addSwitch (const juce::String& captionText, const juce::String& tooltip, const juce::String& switchCaption, std::function<void (bool)> change, std::function<bool()> setting)
{
    auto& button = *switches.emplace_back (Switch { std::make_unique<MirelkaTextButton>(), std::move (setting) }).button;
    EditorStyle::setUpToggle (button, switchCaption, 0);
    button.onClick = [&button, change = std::move (change)]
    { change (button.getToggleState()); };
    addRow (captionText, tooltip, { &button });
    return button;
}

void SettingRows::showSwitches()
{
    for (const auto& [button, setting] : switches)
        button->setToggleState (setting(), juce::dontSendNotification);
}

void SettingRows::setUpField (juce::Label& field, const juce::String& allowedCharacters, int maximumLength, std::function<juce::String()> textToEdit)
{
    field.setFont (juce::Font (13.0f));
    field.setJustificationType (juce::Justification::centred);
    field.setEditable (true, false, false);
    EditorStyle::setEditingColours (field);
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.onEditorShow = [&field, allowedCharacters, maximumLength, textToEdit]
    {
        if (auto* editor = field.getCurrentTextEditor())
        {
            editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maximumLength, allowedCharacters), true);
            editor->setJustification (juce::Justification::centred);
            editor->setText (textToEdit(), false);
            editor->selectAll();
        }
    };
}

void SettingRows::showRefusal (juce::Label& field, const juce::String& refusal, const juce::String& tooltip)
{
    field.setColour (juce::Label::textColourId, refusal.isEmpty() ? EditorStyle::grey : EditorStyle::problem);
    field.setTooltip (refusal.isEmpty() ? tooltip : refusal);
}

void SettingRows::paint (juce::Graphics& g)
{
    // A box draws its text only: it sits on a button's area, so that it reads as one.
    g.setColour (EditorStyle::areaOff);

    for (const auto& row : rows)
        for (const auto& cell : row.cells)
            if (dynamic_cast<juce::ComboBox*> (cell.control) != nullptr)
                g.fillRoundedRectangle (cell.control->getBounds().toFloat(), IosLookAndFeel::cornerSize);
}

void SettingRows::resized()
{
    // Cells of the rate buttons' grid: 66 wide, the last ending 100 right of the centre.
    constexpr int cellWidth = 66, cellStep = 67, lastCellRight = 100, captionLeft = -104;

    for (std::size_t index = 0; index < rows.size(); ++index)
    {
        const auto& row = rows[index];
        const auto y = (int) index * rowHeight;
        auto cellsUsed = 0;

        for (const auto& cell : row.cells)
            cellsUsed += cell.span;

        const auto firstCell = lastCellRight - cellWidth - cellStep * (cellsUsed - 1);
        auto left = firstCell;

        for (const auto& cell : row.cells)
        {
            cell.control->setBounds (EditorStyle::fromCentre (*this, left), y, cellWidth + cellStep * (cell.span - 1), rowHeight - 1);
            left += cellStep * cell.span;
        }

        row.caption->setBounds (EditorStyle::fromCentre (*this, captionLeft), y, firstCell - captionLeft - 2, rowHeight - 1);
    }
}
