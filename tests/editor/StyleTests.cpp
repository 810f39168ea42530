// The window's look: drawn into images and read back pixel by pixel.
#include "style/IosLookAndFeel.h"
#include "style/MirelkaTextButton.h"

#include <gtest/gtest.h>

namespace
{
using Edge = juce::Button::ConnectedEdgeFlags;

const juce::Colour fill (0xff3366cc);

/** A button drawn by the look and feel into an image of its own size. */
juce::Image drawButton (IosLookAndFeel& lookAndFeel, int connectedEdges)
{
    juce::TextButton button;
    button.setBounds (0, 0, 60, 30);
    button.setConnectedEdges (connectedEdges);

    juce::Image image (juce::Image::ARGB, 60, 30, true);
    juce::Graphics g (image);
    lookAndFeel.drawButtonBackground (g, button, fill, false, false);
    return image;
}

/** A rounded corner leaves its corner pixel empty; a square one fills it (to within the
    renderer's edge coverage).
*/
bool cornerIsSquare (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() > 0xF0;
}
} // namespace

TEST (EditorStyle, ColourTableEntries)
{
    IosLookAndFeel lookAndFeel;
    const std::pair<int, juce::uint32> entries[] = {
        { juce::PopupMenu::highlightedBackgroundColourId, 0xFFDCDCDC },
        { juce::PopupMenu::highlightedTextColourId, 0xE6353535 },
        { juce::PopupMenu::backgroundColourId, 0xE6353535 },
        { juce::PopupMenu::textColourId, 0xFFDCDCDC },
        { juce::TextEditor::highlightColourId, 0xFF555555 },
        { juce::TextEditor::highlightedTextColourId, 0xFFFFFFFF },
        { juce::TextEditor::textColourId, 0xFFFFFFFF },
        { juce::ListBox::backgroundColourId, 0xFF282828 },
    };

    for (const auto& [id, argb] : entries)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << juce::String::toHexString (id);

    // Everything else is the dark scheme's.
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId), juce::LookAndFeel_V4().findColour (juce::Slider::thumbColourId));
}

TEST (EditorStyle, CornersAreRoundedOnlyWhereNoEdgeConnects)
{
    IosLookAndFeel lookAndFeel;

    struct Case
    {
        int edges;
        bool topLeft, topRight, bottomLeft, bottomRight; ///< square?
    };

    const Case cases[] = {
        { 0, false, false, false, false },
        { Edge::ConnectedOnLeft, true, false, true, false },
        { Edge::ConnectedOnBottom, false, false, true, true },
        { Edge::ConnectedOnRight | Edge::ConnectedOnTop, true, true, false, true },
        { Edge::ConnectedOnLeft | Edge::ConnectedOnRight | Edge::ConnectedOnTop | Edge::ConnectedOnBottom, true, true, true, true },
    };

    for (const auto& c : cases)
    {
        const auto image = drawButton (lookAndFeel, c.edges);
        EXPECT_EQ (cornerIsSquare (image, 0, 0), c.topLeft) << c.edges;
        EXPECT_EQ (cornerIsSquare (image, 59, 0), c.topRight) << c.edges;
        EXPECT_EQ (cornerIsSquare (image, 0, 29), c.bottomLeft) << c.edges;
        EXPECT_EQ (cornerIsSquare (image, 59, 29), c.bottomRight) << c.edges;
        EXPECT_EQ (image.getPixelAt (30, 15), fill) << c.edges; // filled, no outline
    }
}

// Drawn in the window's look, a button shows 1.2 times its colour's brightness under the
// mouse and 0.9 times pressed; toggled on, its on colour, capped at full brightness.
TEST (EditorStyle, ButtonBrightensUnderTheMouseAndDarkensWhenPressed)
{
    IosLookAndFeel lookAndFeel;
    MirelkaTextButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 60, 30);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff464646));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff90ee90));

    struct Case
    {
        bool on;
        juce::Button::ButtonState state;
        juce::uint32 argb; ///< in the middle of the button, where no corner and no text is
    };

    const Case cases[] = {
        { false, juce::Button::buttonNormal, 0xff464646 },
        { false, juce::Button::buttonOver, 0xff545454 },
        { false, juce::Button::buttonDown, 0xff3f3f3f },
        { true, juce::Button::buttonNormal, 0xff90ee90 },
        { true, juce::Button::buttonOver, 0xff9aff9a },
        { true, juce::Button::buttonDown, 0xff82d682 },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setState (c.state);
        const auto drawn = button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (30, 15);
        EXPECT_EQ (drawn.getARGB(), c.argb) << "on " << c.on << ", state " << (int) c.state << ": " << drawn.toDisplayString (true);
    }

    button.setLookAndFeel (nullptr);
}

TEST (EditorStyle, PopupMenus)
{
    IosLookAndFeel lookAndFeel;

    for (const auto isSeparator : { false, true })
    {
        int width = 0, height = 0;
        lookAndFeel.getIdealPopupMenuItemSize ("anything", isSeparator, 20, width, height);
        EXPECT_EQ (width, 196);
        EXPECT_EQ (height, 35);
    }

    // A panel of height 3 or less has nothing left after its trim and inset.
    juce::Image flat (juce::Image::ARGB, 50, 3, true);
    {
        juce::Graphics g (flat);
        lookAndFeel.drawPopupMenuBackground (g, 50, 3);
    }

    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 3; ++y)
            ASSERT_EQ (flat.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    // A separator is a band in the text colour at alpha 0x4C.
    juce::Image separator (juce::Image::ARGB, 196, 35, true);
    {
        juce::Graphics g (separator);
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 196, 35 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }

    EXPECT_EQ (separator.getPixelAt (100, 17).getAlpha(), 0x4C);
}

TEST (EditorStyle, TextEditorsAndComboBoxesDrawLittle)
{
    IosLookAndFeel lookAndFeel;
    juce::TextEditor editor;
    editor.setBounds (0, 0, 40, 20);
    juce::ComboBox box;
    box.setBounds (0, 0, 40, 20);

    juce::Image image (juce::Image::ARGB, 40, 21, true);
    {
        juce::Graphics g (image);
        lookAndFeel.fillTextEditorBackground (g, 40, 20, editor);
        lookAndFeel.drawTextEditorOutline (g, 40, 20, editor);
        lookAndFeel.drawComboBox (g, 40, 20, false, 0, 0, 0, 0, box);
    }

    EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0); // no background, no outline
    EXPECT_GT (image.getPixelAt (20, 19).getAlpha(), 0); // only the line under the box
}
