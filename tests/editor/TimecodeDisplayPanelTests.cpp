// The running timecode alone: display modes, the host clock and the running colour.
#include "EditorTestSupport.h"

#include <cmath>

using namespace EditorTesting;

namespace
{
using EditorTimecodeDisplay = PanelFixture<TimecodeDisplayPanel>;
}

// The steps share one panel and build on each other: each click moves on from the mode the last
// one left, so their order matters.
TEST_F (EditorTimecodeDisplay, FourDisplayModes)
{
    std::vector<int> modesTold;
    panel.onDisplayModeChanged = [&modesTold] (int mode)
    { modesTold.push_back (mode); };

    // Rate index 1 is 25 fps: 90061 / 25 = 3602.44 s, which is 01:00:02 and 11 frames.
    processor.chooseFrameRate (1);
    processor.currentFrame = 90061;
    panel.refresh();
    EXPECT_EQ (A::timecode (panel).getText(), "01:00:02.11");

    // No refresh follows: the click itself must redraw the text, now with 44 hundredths in place
    // of 11 frames, and store the mode.
    click (A::clockMode (panel));
    EXPECT_EQ (A::timecode (panel).getText(), "01:00:02.44");
    EXPECT_EQ (A::unit (panel).getText(), "mm");
    EXPECT_EQ (processor.getSettings().clockMode.get(), 1);

    processor.currentFrame = 90061 + 1; // 40 ms on: redrawn
    panel.refresh();
    EXPECT_EQ (A::timecode (panel).getText(), "01:00:02.48");

    click (A::clockMode (panel));
    EXPECT_EQ (A::timecode (panel).getText(), "01:00:02.480");
    EXPECT_EQ (A::unit (panel).getText(), "mmm");

    // The third click wraps round to mode 0, where frame 90062 reads as 12 frames.
    click (A::clockMode (panel));
    EXPECT_EQ (processor.getSettings().clockMode.get(), 0);
    EXPECT_EQ (A::timecode (panel).getText(), "01:00:02.12");
    EXPECT_EQ (modesTold, (std::vector<int> { 1, 2, 0 }));

    // A frame before zero shows as zero, without a sign.
    processor.currentFrame = -3;
    panel.refresh();
    EXPECT_EQ (A::timecode (panel).getText(), "00:00:00.00");
}

TEST_F (EditorTimecodeDisplay, HostClockAndRunningColour)
{
    EXPECT_FALSE (A::hostClock (panel).isVisible());
    panel.showHostClock (true);
    EXPECT_TRUE (A::hostClock (panel).isVisible());
    EXPECT_TRUE (A::hostClockCaption (panel).isVisible());

    // NaN reads as zero. The minus sign goes with the hours: -3700 s is 1 h 1 min 40 s and shows
    // it, while -1.5 s has no hours and reads unsigned.
    const std::pair<double, const char*> cases[] = { { std::nan (""), "00:00:00.00" }, { -1.5, "00:00:01.50" }, { -3700.0, "-1:01:40.00" } };

    for (const auto& [seconds, text] : cases)
    {
        processor.hostTimeSeconds = seconds;
        panel.refresh();
        EXPECT_EQ (A::hostClock (panel).getText(), text);
    }

    EXPECT_EQ (A::timecode (panel).findColour (juce::Label::textColourId), juce::Colours::lightblue);
}
