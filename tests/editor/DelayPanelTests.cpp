// The MTC & Art-Net delay field alone.
#include "EditorTestSupport.h"

using namespace EditorTesting;

namespace
{
using EditorDelay = PanelFixture<DelayPanel>;
}

TEST_F (EditorDelay, TakesSignedMillisecondsClampedOnCommit)
{
    EXPECT_EQ (A::delayField (panel).getText(), "0 ms");

    const std::tuple<const char*, int, const char*> cases[] = {
        { "40", 40, "+40 ms" },
        { "-25", -25, "-25 ms" },
        { "5000", 1000, "+1000 ms" },
        { "abc", 1000, "+1000 ms" }, // letters never reach the field: nothing was typed
        { "-", 1000, "+1000 ms" },
        { "0", 0, "0 ms" },
    };

    for (const auto& [text, delayMs, shown] : cases)
    {
        type (A::delayField (panel), text);
        EXPECT_EQ (processor.getSettings().mtcArtnetDelayMs.get(), delayMs) << text;
        EXPECT_EQ (A::delayField (panel).getText(), shown) << text;
    }
}

TEST_F (EditorDelay, ShowsARestoredDelay)
{
    TimeCodeGeneratorAudioProcessor other (std::make_shared<InMemoryMidiDestinations>());
    other.change (&Settings::mtcArtnetDelayMs, 40);
    restore (processor, other);
    panel.showSettings();
    EXPECT_EQ (A::delayField (panel).getText(), "+40 ms");
}
