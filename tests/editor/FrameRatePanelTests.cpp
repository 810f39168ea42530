// The frame rate switches alone.
#include "EditorTestSupport.h"

using namespace EditorTesting;

namespace
{
using EditorFrameRates = PanelFixture<FrameRatePanel>;
}

TEST_F (EditorFrameRates, TogglesKeepExactlyOneOn)
{
    EXPECT_TRUE (A::rateButtons (panel)[0]->getToggleState());
    int toldOfChoice = 0;
    panel.onFrameRateChosen = [&toldOfChoice]
    { ++toldOfChoice; };

    for (int index : { 2, 5, 5, 0 })
    {
        click (*A::rateButtons (panel)[(std::size_t) index]);
        EXPECT_EQ (processor.getFrameRateChoice().index, index);
        EXPECT_EQ (processor.getFrameRateChoice().dropFrameFlag, index == 2);
        EXPECT_EQ (processor.clock->getFrameRate(), index);

        for (int other = 0; other < 6; ++other)
            EXPECT_EQ (A::rateButtons (panel)[(std::size_t) other]->getToggleState(), other == index) << "after " << index;
    }

    EXPECT_EQ (toldOfChoice, 4);
}
