// The MIDI control octave and the offset alone: the switch, typing and pasting into the
// fields.
#include "EditorTestSupport.h"

#include <limits>

using namespace EditorTesting;

namespace
{
using EditorControlAndOffset = PanelFixture<MidiControlAndOffsetPanel>;
}

TEST_F (EditorControlAndOffset, MidiControlOctave)
{
    auto& box = A::midiControl (panel);
    EXPECT_EQ (box.getText(), "C-2");

    // Item 0 is the off entry: it stores 0, greys the box and takes the colour from the area
    // behind it.
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (processor.getSettings().midiControlStartVal.get(), 0);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), grey);
    EXPECT_EQ (pixelAt (panel, 80, 4), areaOff);

    // The item's index is itself the stored value, so the order of the list matters to saved
    // settings: entry 5 is C2.
    box.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (processor.getSettings().midiControlStartVal.get(), 5);
    EXPECT_EQ (box.getText(), "C2");
    EXPECT_EQ (pixelAt (panel, 80, 4), areaOn);
}

TEST_F (EditorControlAndOffset, OffsetSwitch)
{
    // The callback carries the new state, so the two clicks must arrive as true, then false.
    std::vector<bool> told;
    panel.onOffsetSwitched = [&told] (bool on)
    { told.push_back (on); };

    EXPECT_EQ (A::separator (panel).findColour (juce::Label::textColourId), grey);
    click (A::offset (panel));
    EXPECT_TRUE (processor.getSettings().offsetenabled.get());
    EXPECT_EQ (pixelAt (panel, 178, 38), areaOn);
    EXPECT_EQ (A::offsetFields (panel)[0]->findColour (juce::Label::textColourId), dark);

    click (A::offset (panel));
    EXPECT_FALSE (processor.getSettings().offsetenabled.get());
    EXPECT_EQ (pixelAt (panel, 178, 38), areaOff);
    EXPECT_EQ (told, (std::vector<bool> { true, false }));
}

TEST_F (EditorControlAndOffset, PastingAWholeOffsetSetsAllFields)
{
    // Index 1 is 25 fps, so one frame is 40 ms in the sums below.
    processor.chooseFrameRate (1);
    EXPECT_EQ (fieldTexts (panel).joinIntoString (" "), "00 00 00 00");
    // A text with separators counts as a whole offset whichever field receives it, here the
    // seconds. 01:02:03:04 is 3600000 + 120000 + 3000 + 4 * 40 = 3723160 ms.
    enter (*A::offsetFields (panel)[2], "01:02:03:04");
    // The message loop runs so that anything the entry has posted is delivered before the setting
    // is read.
    runMessageLoop (20);

    EXPECT_EQ (processor.getSettings().offsetval.get(), 3723160);
    panel.refresh();
    EXPECT_EQ (fieldTexts (panel).joinIntoString (" "), "01 02 03 04");

    // A dot is accepted before the frames, and leading zeros may be left out. Frame 5 adds 200 ms,
    // which gives 3723200.
    enter (*A::offsetFields (panel)[0], "1:2:3.5");
    runMessageLoop (20);
    panel.refresh();
    EXPECT_EQ (fieldTexts (panel).joinIntoString (" "), "01 02 03 05");

    // Too few parts, minutes past 59, too many parts, a letter among the parts, plain letters and
    // an overlong number without separators: each leaves the offset at 3723200.
    for (const auto* nothing : { "1:2:3", "1:60:0:0", "1:2:3:4:5", "1:2:x:4", "abc", "12345678901" })
    {
        enter (*A::offsetFields (panel)[1], nothing);
        runMessageLoop (20);
        EXPECT_EQ (processor.getSettings().offsetval.get(), 3723200) << nothing;
    }

    enter (*A::offsetFields (panel)[2], "0:0:0:99999999999"); // beyond the int range
    runMessageLoop (20);
    EXPECT_EQ (processor.getSettings().offsetval.get(), std::numeric_limits<int>::max());

    // Empty parts count as zero, so separators alone clear the offset.
    enter (*A::offsetFields (panel)[3], "::.");
    runMessageLoop (20);
    EXPECT_EQ (processor.getSettings().offsetval.get(), 0);
}

TEST_F (EditorControlAndOffset, FieldsCommitWithinTheirRanges)
{
    processor.chooseFrameRate (1);
    panel.frameRateChanged();

    // Hours end at 23, so 24 is refused and the field goes back to the stored value.
    type (*A::offsetFields (panel)[0], "24");
    EXPECT_EQ (A::offsetFields (panel)[0]->getText(), "00");
    EXPECT_EQ (processor.getSettings().offsetval.get(), 0);

    // A minus sign is allowed and the fields add up to one offset: 3600000 - 5 * 60000 = 3300000
    // ms, which is then shown spread anew as 00 55 00 00.
    type (*A::offsetFields (panel)[0], "1");
    type (*A::offsetFields (panel)[1], "-5");
    EXPECT_EQ (processor.getSettings().offsetval.get(), 3300000);
    EXPECT_EQ (fieldTexts (panel).joinIntoString (" "), "00 55 00 00");

    type (*A::offsetFields (panel)[3], "12");
    EXPECT_EQ (processor.getSettings().offsetval.get(), 3300480);
    EXPECT_EQ (A::offsetFields (panel)[3]->getText(), "12");

    // At 25 fps the frames end at 24. The refused 25 leaves the 12 frames, 480 ms, typed before.
    type (*A::offsetFields (panel)[3], "25");
    EXPECT_EQ (processor.getSettings().offsetval.get(), 3300480);
    EXPECT_EQ (A::offsetFields (panel)[3]->getText(), "12");

    processor.chooseFrameRate (3); // 30 fps: the same 480 ms are 14 frames
    panel.frameRateChanged();
    EXPECT_EQ (A::offsetFields (panel)[3]->getText(), "14");

    panel.setDisplayMode (2); // milliseconds
    // The full 480 shows that the change of rate altered the display and not the offset: 14 frames
    // at 30 fps would have come back as about 467 ms.
    EXPECT_EQ (A::offsetFields (panel)[3]->getText(), "480");

    type (*A::offsetFields (panel)[0], "1a2"); // letters never reach the field
    EXPECT_EQ (A::offsetFields (panel)[0]->getText(), "12");
}
