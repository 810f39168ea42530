#include "IosLookAndFeel.h"

namespace
{
constexpr float textHeight = 14.0f;

/** The combo box's font at the style's text height. */
juce::Font comboBoxFontOf (juce::LookAndFeel& lookAndFeel, juce::ComboBox& box)
{
    auto font = lookAndFeel.getComboBoxFont (box);
    font.setHeight (textHeight);
    return font;
}
} // namespace

IosLookAndFeel::IosLookAndFeel()
{
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFDCDCDC));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xE6353535));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xE6353535));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFDCDCDC));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF555555));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xFF282828));
}

//==============================================================================
void IosLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool, bool)
{
    // State feedback is the button's own business (see MirelkaTextButton): the colour is
    // used exactly as given.
    const auto bounds = button.getLocalBounds().toFloat();
    g.setColour (backgroundColour);

    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();

    if (! (left || right || top || bottom))
    {
        g.fillRoundedRectangle (bounds, cornerSize);
        return;
    }

    // A corner is rounded only where neither of its edges joins a neighbour.
    juce::Path shape;
    shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize, cornerSize, ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    g.fillPath (shape);
}

juce::Font IosLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (textHeight);
}

void IosLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> box (x, y, w, h);
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        const auto tick = getTickShape (0.75f);
        g.fillPath (tick, tick.getTransformToScaleToFit (box.reduced (4.0f, 5.0f).withWidth (std::max (0.0f, w - 8.0f)).withHeight (std::max (0.0f, h - 10.0f)), false));
    }
}

// Text editors in this style are transparent and have no outline.
void IosLookAndFeel::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) {}
void IosLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

//==============================================================================
void IosLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));

    const auto top = std::min (2, height);
    const auto trimmedHeight = std::max (0, height - 2);
    const juce::Rectangle<float> panel (0.5f, (float) top + 0.5f, (float) std::max (0, width - 1), (float) std::max (0, trimmedHeight - 1));
    g.fillRoundedRectangle (panel, cornerSize);
}

void IosLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool, bool, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable*, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4C));
        g.fillRect (area);
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (area.toFloat(), cornerSize);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        const auto alpha = std::min (255, juce::roundToInt (colour.getAlpha() * (isActive ? 1.0 : 0.5)));
        colour = colour.withAlpha ((juce::uint8) alpha);
    }

    g.setColour (colour);

    auto font = getPopupMenuFont();

    if (font.getHeight() > textHeight)
        font.setHeight (textHeight);

    g.setFont (font);
    g.drawFittedText (text, area, juce::Justification::centred, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, area.toFloat(), juce::Justification::centred, true);
    }
}

void IosLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int, int& idealWidth, int& idealHeight)
{
    idealWidth = menuItemWidth;
    idealHeight = menuItemHeight;
}

//==============================================================================
void IosLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    // Only a line under the text; the box's label paints the selection.
    g.setColour (juce::Colour (0xFF282828));
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
}

void IosLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (0, 0, box.getWidth(), box.getHeight());

    const auto font = comboBoxFontOf (*this, box);

    if (label.getFont() != font)
        label.setFont (font);

    if (label.getJustificationType() != juce::Justification::centred)
        label.setJustificationType (juce::Justification::centred);
}

void IosLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label&)
{
    // The colour is the one drawComboBox left in g.
    g.setFont (comboBoxFontOf (*this, box));
    g.drawText (box.getTextWhenNothingSelected(), juce::Rectangle<float> (0.0f, 0.0f, (float) box.getWidth(), (float) box.getHeight()), juce::Justification::centred, true);
}
