// The second view's settings alone.
#include "EditorTestSupport.h"

using namespace EditorTesting;

namespace
{
using EditorMoreSettings = PanelFixture<MoreSettingsPanel>;
}

TEST_F (EditorMoreSettings, StillSwitchesAndShowsARestoredState)
{
    click (A::still (panel));
    EXPECT_TRUE (processor.still);
    click (A::still (panel));
    EXPECT_FALSE (processor.still);

    TimeCodeGeneratorAudioProcessor saved (std::make_shared<InMemoryMidiDestinations>());
    saved.still = true;
    restore (processor, saved);
    panel.showSettings();
    EXPECT_TRUE (A::still (panel).getToggleState());
}
