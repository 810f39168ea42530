// The whole plug-in window: where its parts put their controls, how the parts tell each
// other what changed, a restored state, and the window's pictures in its characteristic
// states. Each part's own behaviour is tested with the part alone.
#include "EditorTestSupport.h"
#include "core/timecode/StartTime.h"
#include "core/window/EditorText.h"
#include "support/MessageLoopWait.h"
#include "support/TestPlayHead.h"
#include "support/WaitUntil.h"

#include <thread>

using namespace EditorTesting;

namespace
{
using EditorLayout = EditorFixture;
using EditorWindow = EditorFixture;

/** Where a control sits in the window, whichever part holds it. */
juce::Rectangle<int> inWindow (TimeCodeGeneratorAudioProcessorEditor& editor, juce::Component& control)
{
    return editor.getLocalArea (&control, control.getLocalBounds());
}

/** Every control the window shows now: those of every part shown, and its own. */
std::vector<juce::Component*> controlsShown (TimeCodeGeneratorAudioProcessorEditor& editor)
{
    std::vector<juce::Component*> controls;

    for (auto* child : editor.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (dynamic_cast<EditorPanel*> (child) == nullptr)
            controls.push_back (child);

        for (auto* control : child->getChildren())
            if (control->isVisible())
                controls.push_back (control);
    }

    return controls;
}
} // namespace

TEST_F (EditorLayout, ControlsSitWhereTheyBelong)
{
    ASSERT_EQ (editor->getWidth(), 350);
    ASSERT_EQ (editor->getHeight(), 420);

    auto& outputs = A::outputs (*editor);
    auto& display = A::display (*editor);
    auto& rates = A::rates (*editor);
    auto& bottom = A::controlAndOffset (*editor);

    const std::pair<juce::Component*, juce::Rectangle<int>> bounds[] = {
        { &A::ltc (outputs), { 55, 50, 240, 35 } },
        { &A::mtc (outputs), { 55, 86, 40, 35 } },
        { &A::mmc (outputs), { 96, 86, 40, 35 } },
        { &A::midiOutputs (outputs), { 137, 86, 158, 36 } },
        { &A::artNet (outputs), { 55, 122, 81, 35 } },
        { &A::address (outputs), { 137, 132, 118, 15 } },
        { &A::streamId (outputs), { 255, 132, 40, 15 } },
        { &A::timecode (display), { 25, 165, 335, 50 } },
        { &A::unit (display), { 263, 210, 38, 15 } },
        { &A::clockMode (display), { 160, 220, 30, 12 } },
        { &A::hostClockCaption (display), { 95, 240, 80, 16 } },
        { &A::hostClock (display), { 175, 240, 150, 16 } },
        { A::rateButtons (rates)[0], { 75, 265, 66, 34 } },
        { A::rateButtons (rates)[1], { 142, 265, 66, 34 } },
        { A::rateButtons (rates)[3], { 209, 265, 66, 34 } },
        { A::rateButtons (rates)[2], { 75, 300, 66, 35 } },
        { A::rateButtons (rates)[4], { 142, 300, 66, 35 } },
        { A::rateButtons (rates)[5], { 209, 300, 66, 35 } },
        { &A::midiControl (bottom), { 175, 336, 100, 35 } },
        { &A::offset (bottom), { 75, 371, 99, 34 } },
        { A::offsetFields (bottom)[0], { 173, 381, 40, 15 } },
        { A::offsetFields (bottom)[3], { 245, 381, 40, 15 } },
        { &A::separator (bottom), { 191, 381, 100, 15 } },
    };

    for (const auto& [component, expected] : bounds)
        EXPECT_EQ (inWindow (*editor, *component), expected) << component->getName() << " " << expected.toString();
}

// Added controls take room the specified ones leave free, in the main view and in the
// second one, which takes the place of the delay and the outputs.
TEST_F (EditorLayout, AddedControlsSitWhereNothingElseIs)
{
    auto& delay = A::delay (*editor);
    auto& more = A::moreSettings (*editor);
    const std::vector<juce::Component*> added { &A::delayField (delay), &A::delayCaption (delay), &A::project (A::rates (*editor)), &A::viewButton (*editor), &A::logoCorner (*editor) };
    std::vector<juce::Component*> second (more.getChildren().begin(), more.getChildren().end());

    for (const auto moreShown : { false, true })
    {
        if (moreShown)
            click (A::viewButton (*editor));

        for (auto* control : moreShown ? second : added)
        {
            const auto area = inWindow (*editor, *control);
            EXPECT_TRUE (editor->getLocalBounds().contains (area));

            for (auto* other : controlsShown (*editor))
            {
                const auto isAdded = std::find (added.begin(), added.end(), other) != added.end() || std::find (second.begin(), second.end(), other) != second.end();

                if (! isAdded)
                {
                    EXPECT_FALSE (area.intersects (inWindow (*editor, *other))) << other->getName() << " " << other->getBounds().toString();
                }
            }
        }
    }
}

// The version the host reads from the bundle, under the mouse over the logo.
TEST_F (EditorWindow, TheLogoNamesTheVersion)
{
    auto& corner = A::logoCorner (*editor);
    EXPECT_EQ (corner.getTooltip(), "MirelkaTimecode " MIRELKA_VERSION);
    EXPECT_EQ (corner.getBounds(), juce::Rectangle<int> (294, 364, 42, 42));
}

TEST_F (EditorWindow, NewWindowShowsTheSettings)
{
    auto& bottom = A::controlAndOffset (*editor);
    EXPECT_FALSE (A::ltc (A::outputs (*editor)).getToggleState());
    EXPECT_TRUE (A::rateButtons (A::rates (*editor))[0]->getToggleState());
    EXPECT_EQ (A::midiControl (bottom).getText(), "C-2");
    EXPECT_EQ (A::address (A::outputs (*editor)).getText(), "127.0.0.1");
    EXPECT_EQ (A::streamId (A::outputs (*editor)).getText(), "0");
    EXPECT_EQ (fieldTexts (bottom).joinIntoString (" "), "00 00 00 00");
    EXPECT_EQ (A::timecode (A::display (*editor)).getText(), "00:00:00.00");
    EXPECT_EQ (A::unit (A::display (*editor)).getText(), "FF");
    EXPECT_EQ (A::midiOutputs (A::outputs (*editor)).getText(), "No MIDI");
    EXPECT_EQ (A::delayField (A::delay (*editor)).getText(), "0 ms");
    EXPECT_FALSE (A::hostClock (A::display (*editor)).isVisible());
    EXPECT_FALSE (A::hostClockCaption (A::display (*editor)).isVisible());
}

// What one part changes, another shows: the offset's last field follows the display mode
// and the frame rate, and the host clock shows while the offset is on.
TEST_F (EditorWindow, PartsTellEachOther)
{
    auto& bottom = A::controlAndOffset (*editor);
    auto& display = A::display (*editor);

    click (*A::rateButtons (A::rates (*editor))[1]); // 25 fps
    type (*A::offsetFields (bottom)[3], "12");
    EXPECT_EQ (processor.getSettings().offsetval.get(), 480);

    click (*A::rateButtons (A::rates (*editor))[3]); // 30 fps: the same 480 ms are 14 frames
    EXPECT_EQ (A::offsetFields (bottom)[3]->getText(), "14");

    click (A::clockMode (display));
    click (A::clockMode (display)); // milliseconds
    EXPECT_EQ (A::offsetFields (bottom)[3]->getText(), "480");

    click (A::offset (bottom));
    EXPECT_TRUE (A::hostClock (display).isVisible());
    EXPECT_TRUE (A::hostClockCaption (display).isVisible());

    click (A::offset (bottom));
    EXPECT_FALSE (A::hostClock (display).isVisible());
}

TEST_F (EditorWindow, TakesOverARestoredStateOnce)
{
    TimeCodeGeneratorAudioProcessor other (std::make_shared<InMemoryMidiDestinations>());
    other.change (&Settings::ltcenabled, true);
    other.change (&Settings::artnetenabled, true);
    other.change (&Settings::offsetenabled, true);
    other.change (&Settings::midistring, "Gone Device");
    other.change (&Settings::ip, "10.1.2.3");
    other.change (&Settings::streamId, 9);
    other.change (&Settings::clockMode, 7);
    other.change (&Settings::offsetval, 61000);
    other.change (&Settings::mtcArtnetDelayMs, -15);
    other.chooseFrameRate (2);
    other.change (&Settings::midiControlStartVal, 0);

    restore (processor, other);
    editor->refresh();
    runMessageLoop (20);

    auto& outputs = A::outputs (*editor);
    auto& bottom = A::controlAndOffset (*editor);
    EXPECT_TRUE (A::ltc (outputs).getToggleState());
    EXPECT_TRUE (A::artNet (outputs).getToggleState());
    EXPECT_TRUE (A::rateButtons (A::rates (*editor))[2]->getToggleState());
    EXPECT_EQ (A::address (outputs).getText(), "10.1.2.3");
    EXPECT_EQ (A::streamId (outputs).getText(), "9");
    EXPECT_EQ (A::unit (A::display (*editor)).getText(), "mmm");
    EXPECT_EQ (A::midiOutputs (outputs).getText(), "[Gone Device]");
    EXPECT_EQ (A::midiControl (bottom).getText(), "Disabled");
    EXPECT_EQ (fieldTexts (bottom).joinIntoString (" "), "00 01 01 000");
    EXPECT_TRUE (A::hostClock (A::display (*editor)).isVisible());
    EXPECT_EQ (A::delayField (A::delay (*editor)).getText(), "-15 ms");
    EXPECT_EQ (processor.getSettings().midistring.get(), "Gone Device"); // the bracketed name stores nothing

    // A later restore does not reach the toggles of this window, only a new one.
    processor.change (&Settings::ltcenabled, false);
    restore (processor, other);
    processor.change (&Settings::ltcenabled, false);
    editor->refresh();
    EXPECT_TRUE (A::ltc (outputs).getToggleState());
}

TEST_F (EditorWindow, WindowsComeAndGoWithoutTouchingTheProcessor)
{
    processor.change (&Settings::ltcenabled, true);
    processor.change (&Settings::offsetval, 1234);
    processor.change (&Settings::midiControlStartVal, 4);
    const auto before = savedState();

    for (int i = 0; i < 5; ++i)
    {
        closeEditor();
        openEditor();
    }

    // Closed with its notifications still pending: they must find nothing.
    closeEditor();
    editor.reset (static_cast<TimeCodeGeneratorAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    A::controlAndOffset (*editor).setTcOffset (1, 0, 0, 0);
    closeEditor();
    runMessageLoop (50);

    EXPECT_EQ (savedState(), before);
    EXPECT_EQ (processor.getSettings().offsetval.get(), 1234);
}

// A host may save and restore the state on a thread of its own while the window refreshes
// and the audio thread plays (the thread sanitizer runs this too): every text the window
// shows and every block saved holds one whole value that was restored, never a torn one.
TEST_F (EditorWindow, StateRestoredOnAnotherThreadWhileTheWindowRefreshesAndTheHostPlays)
{
    struct Variant
    {
        const char *ip, *midi, *userBits, *testStart;
    };

    const Variant variants[] = {
        { "10.0.0.1", "Desk", "0A1B2C3D", "01:00:00:00" },
        { "192.168.100.255", "Lighting desk on the second floor", "2026-12-13 +01:00", "10:20:30:14" },
    };

    std::vector<juce::MemoryBlock> blocks;

    for (const auto& variant : variants)
    {
        TimeCodeGeneratorAudioProcessor source (std::make_shared<InMemoryMidiDestinations>());
        source.change (&Settings::ip, variant.ip);
        source.change (&Settings::midistring, variant.midi);
        source.change (&Settings::userBits, variant.userBits);
        source.change (&Settings::testStart, mirelka::readStartTime (variant.testStart, 3).time.value());
        source.change (&Settings::ltcenabled, true);
        blocks.emplace_back();
        source.getStateInformation (blocks.back());
    }

    const auto isOneOf = [&variants] (const juce::String& text, auto field)
    {
        return std::any_of (std::begin (variants), std::end (variants), [&] (const Variant& v)
                            { return text == v.*field; });
    };

    TestPlayHead playHead;
    playHead.playing = true;
    processor.setPlayConfigDetails (0, 2, 48000.0, 480);
    processor.setPlayHead (&playHead);
    std::atomic<bool> done { false };
    std::atomic<int> restores { 0 }, blocksPlayed { 0 }, tornSaves { 0 };

    std::thread audio ([&]
                       {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;

        while (! done)
        {
            processor.processBlock (buffer, midi);
            playHead.timeInSamples = playHead.timeInSamples + 480;
            ++blocksPlayed;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        } });

    std::thread host ([&]
                      {
        for (int i = 0; ! done; ++i)
        {
            const auto& block = blocks[(std::size_t) i % blocks.size()];
            processor.setStateInformation (block.getData(), (int) block.getSize());

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());

            if (xml == nullptr || ! isOneOf (xml->getStringAttribute ("ip"), &Variant::ip) || ! isOneOf (xml->getStringAttribute ("midistring"), &Variant::midi)
                || ! isOneOf (xml->getStringAttribute ("userBits"), &Variant::userBits) || ! isOneOf (xml->getStringAttribute ("testStart"), &Variant::testStart))
                ++tornSaves;

            ++restores;
        } });

    auto& outputs = A::outputs (*editor);
    auto& more = A::moreSettings (*editor);
    EXPECT_TRUE (waitUntil ([&]
                            { return restores > 0; }));

    while (restores < 200 || blocksPlayed < 200)
    {
        editor->refresh();
        outputs.showSettings();
        more.showSettings();
        EXPECT_TRUE (isOneOf (A::address (outputs).getText(), &Variant::ip)) << A::address (outputs).getText();
        EXPECT_TRUE (isOneOf (A::userBits (more).getText(), &Variant::userBits)) << A::userBits (more).getText();
        EXPECT_TRUE (isOneOf (A::startTime (more).getText(), &Variant::testStart)) << A::startTime (more).getText();
        runMessageLoop (1);
    }

    done = true;
    audio.join();
    host.join();
    processor.setPlayHead (nullptr);
    EXPECT_EQ (tornSaves, 0);
}

// The window in its characteristic states, compared pixel for pixel with pictures stored
// beside this file. Every picture taken is also written into the build tree, for people to
// look at; scripts/update-pictures.sh stores them as the new references.
class EditorSnapshots : public EditorFixture
{
protected:
    void expectLooksAsStored (const char* name)
    {
        // The unit's fade after a change ends within 40 refreshes; the picture is taken after
        // it, however many refreshes the message loop ran so far.
        for (int i = 0; i < 50; ++i)
            editor->refresh();

        expectSnapshotAsStored (*editor, name);
    }

    /** The project's frame rate (none for a base rate of 0) and start time. */
    void setProject (int baseFps, double startSeconds)
    {
        playHead.frameRateBase = baseFps;
        playHead.projectStartSeconds = startSeconds;
    }

    /** Plays, or stops, one block at the given position, as a host's transport does. */
    void playOneBlock (bool playing, double seconds)
    {
        playHead.playing = playing;
        playHead.timeInSamples = (juce::int64) (seconds * 48000.0);
        processor.setPlayConfigDetails (0, 2, 48000.0, 480);
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        processor.setPlayHead (&playHead);
        processor.processBlock (buffer, midi);
        processor.setPlayHead (nullptr);
    }

    /** Takes over a state saved by another instance, as a host restores a project. */
    void restoreFrom (TimeCodeGeneratorAudioProcessor& saved)
    {
        restore (processor, saved);
        editor->refresh();
        runMessageLoop (20);
    }

private:
    TestPlayHead playHead;
};

TEST_F (EditorSnapshots, EverythingOff)
{
    expectLooksAsStored ("all-off");
}

TEST_F (EditorSnapshots, RunningWithEveryOutputOn)
{
    destinations->addDestination ("Lighting desk", "desk");
    A::outputs (*editor).refreshMidiOutputList();
    runMessageLoop (20);
    A::midiOutputs (A::outputs (*editor)).setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (processor.getSettings().midistring.get(), "Lighting desk");

    for (auto* toggle : { &A::ltc (A::outputs (*editor)), &A::mtc (A::outputs (*editor)), &A::mmc (A::outputs (*editor)), &A::artNet (A::outputs (*editor)) })
        click (*toggle);

    enter (A::address (A::outputs (*editor)), "127.0.0.14"); // this test's own receiver address
    type (A::delayField (A::delay (*editor)), "12");
    playOneBlock (true, 3602.0);
    editor->refresh();
    EXPECT_EQ (A::timecode (A::display (*editor)).findColour (juce::Label::textColourId), juce::Colours::lightgreen);
    expectLooksAsStored ("running-all-on");

    playOneBlock (false, 3602.0); // the clock and the Art-Net packets stop with the transport
    EXPECT_FALSE (processor.clockPlan().running);
}

TEST_F (EditorSnapshots, DelayAndOffsetBeingEdited)
{
    click (A::offset (A::controlAndOffset (*editor)));

    for (auto* field : { &A::delayField (A::delay (*editor)), A::offsetFields (A::controlAndOffset (*editor))[1] })
    {
        field->showEditor();
        ASSERT_NE (field->getCurrentTextEditor(), nullptr);
        field->getCurrentTextEditor()->insertTextAtCaret ("3");
    }

    expectLooksAsStored ("delay-and-offset-edited");

    for (auto* field : { &A::delayField (A::delay (*editor)), A::offsetFields (A::controlAndOffset (*editor))[1] })
        field->hideEditor (true);
}

TEST_F (EditorSnapshots, MidiDestinationMissing)
{
    TimeCodeGeneratorAudioProcessor saved (std::make_shared<InMemoryMidiDestinations>());
    saved.change (&Settings::midienabled, true);
    saved.change (&Settings::offsetenabled, true);
    saved.change (&Settings::offsetval, 3723160);
    saved.change (&Settings::midistring, "Desk 2");
    restoreFrom (saved);
    EXPECT_EQ (A::midiOutputs (A::outputs (*editor)).getText(), "[Desk 2]");
    expectLooksAsStored ("midi-missing");
}

TEST_F (EditorSnapshots, MidiDestinationFailing)
{
    destinations->addDestination ("Desk", "desk");
    destinations->setRefusesToOpen ("desk", true);
    click (A::mtc (A::outputs (*editor)));
    A::outputs (*editor).refreshMidiOutputList();
    runMessageLoop (20);
    A::midiOutputs (A::outputs (*editor)).setSelectedId (2, juce::sendNotificationSync);
    editor->refresh();
    runMessageLoop (20);
    EXPECT_TRUE (processor.getOutputs().midiDestinationFailedToOpen());
    expectLooksAsStored ("midi-failing");
}

TEST_F (EditorSnapshots, ArtNetAddressRefused)
{
    TimeCodeGeneratorAudioProcessor saved (std::make_shared<InMemoryMidiDestinations>());
    saved.change (&Settings::artnetenabled, true);
    saved.change (&Settings::ip, "lights.local");
    restoreFrom (saved);
    EXPECT_EQ (A::address (A::outputs (*editor)).getText(), "lights.local");
    expectLooksAsStored ("artnet-refused");
}

TEST_F (EditorSnapshots, FollowingTheProjectAt30fps)
{
    click (A::project (A::rates (*editor)));
    click (A::ltc (A::outputs (*editor)));
    setProject (30, 3570.0); // from 00:59:30:00
    playOneBlock (true, 2.0);
    editor->refresh();
    EXPECT_EQ (A::timecode (A::display (*editor)).getText(), "00:59:32.00");
    EXPECT_TRUE (A::rateButtons (A::rates (*editor))[3]->getToggleState());
    EXPECT_TRUE (A::project (A::rates (*editor)).getTooltip().isEmpty());
    expectLooksAsStored ("project-30fps");
}

TEST_F (EditorSnapshots, FollowingAProjectWithoutARate)
{
    click (*A::rateButtons (A::rates (*editor))[1]);
    click (A::project (A::rates (*editor)));
    playOneBlock (false, 2.0);
    editor->refresh();
    EXPECT_TRUE (A::rateButtons (A::rates (*editor))[1]->getToggleState());
    EXPECT_EQ (A::project (A::rates (*editor)).getTooltip(), "The host reports no frame rate");
    expectLooksAsStored ("project-no-rate");
}

TEST_F (EditorSnapshots, StillWhileTheTransportStands)
{
    click (A::ltc (A::outputs (*editor)));
    click (A::viewButton (*editor));
    EXPECT_FALSE (A::outputs (*editor).isVisible());
    click (A::still (A::moreSettings (*editor)));
    playOneBlock (false, 3723.16);
    editor->refresh();
    EXPECT_TRUE (processor.isLtcRunning());
    expectLooksAsStored ("still-standing");

    click (A::viewButton (*editor));
    EXPECT_TRUE (A::outputs (*editor).isVisible());
    EXPECT_FALSE (A::moreSettings (*editor).isVisible());
}

// A test run from the second view, with a host that passes no audio block while it stands:
// the display in the test's colour, the button lit, the caption saying that LTC waits.
TEST_F (EditorSnapshots, ATestRunWithoutAudioBlocks)
{
    click (A::ltc (A::outputs (*editor)));
    click (A::viewButton (*editor));
    enter (A::startTime (A::moreSettings (*editor)), "10:00:00:00");
    click (A::test (A::moreSettings (*editor)));
    EXPECT_TRUE (processor.isTestRunning());

    // The caption tells once no block has come for longer than LTC waits for one.
    EXPECT_TRUE (runMessageLoopUntil ([this]
                                      {
                                          editor->refresh();
                                          return A::testCaption (A::moreSettings (*editor)).getText() == "LTC waits"; }));
    auto& timecode = A::timecode (A::display (*editor));
    EXPECT_EQ (timecode.findColour (juce::Label::textColourId), juce::Colour (0xffffbf40));
    EXPECT_TRUE (timecode.getText().startsWith ("10:00:")) << timecode.getText();
    EXPECT_EQ (A::testCaption (A::moreSettings (*editor)).getText(), "LTC waits");

    // The time runs on with the clock: the picture pins it at the start.
    timecode.setText (mirelka::EditorText::timecodeDisplay (mirelka::startLabel ({ 10, 0, 0, 0 }, 0), 24, 0), juce::dontSendNotification);
    expectLooksAsStored ("test-running");

    click (A::test (A::moreSettings (*editor)));
    editor->refresh();
    EXPECT_FALSE (processor.isTestRunning());
    EXPECT_EQ (timecode.findColour (juce::Label::textColourId), juce::Colours::lightblue);
}

// All six rows of the second view, the LTC's set: a level typed, both channels, SMPTE edges.
TEST_F (EditorSnapshots, LtcLevelChannelAndEdgesSet)
{
    click (A::viewButton (*editor));
    auto& more = A::moreSettings (*editor);
    enter (A::ltcLevel (more), "-18");
    A::ltcChannel (more).setText ("Both", juce::sendNotificationSync);
    click (A::riseTime (more));
    EXPECT_EQ (processor.getSettings().ltcLevel.get(), -18.0);
    expectLooksAsStored ("ltc-signal-set");
}

TEST_F (EditorSnapshots, UserBitsCarryingADate)
{
    click (A::viewButton (*editor));
    enter (A::userBits (A::moreSettings (*editor)), "2026-12-13 +01:00");
    EXPECT_EQ (processor.getSettings().userBits.get(), "2026-12-13 +01:00");
    expectLooksAsStored ("user-bits-date");
}
