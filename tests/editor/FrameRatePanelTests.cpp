// The frame rate switches alone.
#include "EditorTestSupport.h"
#include "support/TestPlayHead.h"

using namespace EditorTesting;

namespace
{
using EditorFrameRates = PanelFixture<FrameRatePanel>;
}

// A click hands the rate to the processor at once, lights its button and puts out the other five,
// so the row behaves as one choice of six.
TEST_F (EditorFrameRates, TogglesKeepExactlyOneOn)
{
    EXPECT_TRUE (A::rateButtons (panel)[0]->getToggleState());
    int toldOfChoice = 0;
    panel.onFrameRateChanged = [&toldOfChoice]
    { ++toldOfChoice; };

    // Clicking 5 a second time must leave it lit, not switch it off, and still calls the callback:
    // four clicks give four calls for three different rates. Index 2 is the one with the
    // drop-frame flag.
    for (int index : { 2, 5, 5, 0 })
    {
        click (*A::rateButtons (panel)[(std::size_t) index]);
        EXPECT_EQ (processor.getFrameRateChoice().index, index);
        EXPECT_EQ (processor.getFrameRateChoice().dropFrameFlag, index == 2);

        for (int other = 0; other < 6; ++other)
            EXPECT_EQ (A::rateButtons (panel)[(std::size_t) other]->getToggleState(), other == index) << "after " << index;
    }

    EXPECT_EQ (toldOfChoice, 4);
}

// "Project" follows the host's rate, lit on the rate button it gave; a rate chosen ends it.
TEST_F (EditorFrameRates, ProjectFollowsTheHostUntilARateIsChosen)
{
    int toldOfChange = 0;
    panel.onFrameRateChanged = [&toldOfChange]
    { ++toldOfChange; };

    click (A::project (panel));
    EXPECT_TRUE (processor.getSettings().followProject.get());
    EXPECT_TRUE (A::project (panel).getToggleState());

    TestPlayHead playHead;
    // A base of 60 with the drop flag matches rate index 2, the button expected to light below.
    playHead.frameRateBase = 60;
    playHead.frameRateDrop = true;
    processor.setPlayConfigDetails (0, 2, 48000.0, 480);
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // The play head is a local and dies before the fixture's processor, so the processor has to
    // let go of it here.
    processor.setPlayHead (nullptr);

    // Counting from here leaves out whatever the click on Project reported: refresh() alone must
    // notice the host's new rate and tell of it once.
    const auto toldBefore = toldOfChange;
    panel.refresh();
    EXPECT_EQ (toldOfChange, toldBefore + 1);

    for (int index = 0; index < 6; ++index)
        EXPECT_EQ (A::rateButtons (panel)[(std::size_t) index]->getToggleState(), index == 2) << index;

    EXPECT_EQ (processor.getFrameRateChoice().index, 0); // the rate for a host that gives none

    click (*A::rateButtons (panel)[1]);
    EXPECT_FALSE (processor.getSettings().followProject.get());
    EXPECT_FALSE (A::project (panel).getToggleState());
    // The host last gave index 2, but with Project off the rate in use is the clicked one.
    EXPECT_EQ (processor.getFrameRateInUse().index, 1);
}
