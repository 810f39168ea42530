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

TEST (EditorStyle, ButtonBrightensUnderTheMouseAndDarkensWhenPressed)
{
    MirelkaTextButton button;
    const auto off = juce::Colour (0xff464646);
    const auto on = juce::Colour (0xff90ee90);
    button.setColour (juce::TextButton::buttonColourId, off);
    button.setColour (juce::TextButton::buttonOnColourId, on);

    EXPECT_EQ (button.backgroundColourNow(), off);

    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (button.backgroundColourNow(), off.withMultipliedBrightness (1.2f));

    button.setState (juce::Button::buttonDown);
    EXPECT_NEAR (button.backgroundColourNow().getBrightness(), off.getBrightness() * 0.9f, 0.01f);

    // Toggled on, the on colour is the one that changes, capped at full brightness.
    button.setToggleState (true, juce::dontSendNotification);
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (button.backgroundColourNow().getBrightness(), 1.0f);
    EXPECT_NEAR (button.backgroundColourNow().getHue(), on.getHue(), 0.01f);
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
