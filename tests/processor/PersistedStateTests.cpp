#include "processor/PersistedState.h"
#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
juce::MemoryBlock readTestData (const char* name)
{
    juce::MemoryBlock data;
    juce::File (MIRELKA_TEST_DATA_DIR).getChildFile (name).loadFileAsData (data);
    return data;
}

/** The XML text of a state block: what lies between the 8-byte header and the final 0. */
juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

juce::MemoryBlock stateBlockWithText (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return block;
}

struct ProcessorState : ::testing::Test
{
    TimeCodeGeneratorAudioProcessor processor { std::make_shared<InMemoryMidiDestinations>() };

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
};
} // namespace

// Stored projects hold this block: a new instance must keep writing it byte for byte.
TEST_F (ProcessorState, FreshInstanceSavesTheStoredBlock)
{
    const auto expected = readTestData ("fresh-instance.state");
    ASSERT_EQ (expected.getSize(), 273u);

    EXPECT_EQ (save(), expected);
}

TEST_F (ProcessorState, SaveRestoreSaveIsIdentical)
{
    processor.change (&Settings::ltcenabled, true);
    processor.change (&Settings::mmcenabled, true);
    processor.change (&Settings::midistring, "Desk & Lights <A>");
    processor.change (&Settings::offsetenabled, true);
    processor.change (&Settings::offsetval, -3723160);
    processor.change (&Settings::offsetmsf, 7);
    processor.change (&Settings::ip, "10.0.0.255");
    processor.change (&Settings::streamId, 200);
    processor.change (&Settings::clockMode, 2);
    processor.change (&Settings::midiControlStartVal, 11);
    processor.chooseFrameRate (2);
    const auto saved = save();

    TimeCodeGeneratorAudioProcessor other (std::make_shared<InMemoryMidiDestinations>());
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock again;
    other.getStateInformation (again);

    EXPECT_EQ (again, saved);
    EXPECT_EQ (other.getSettings().midistring.get(), "Desk & Lights <A>");
    EXPECT_EQ (other.getSettings().ip.get(), "10.0.0.255");
    EXPECT_DOUBLE_EQ (other.getFrameRateChoice().exactFps(), 30.0 / 1.001);
    EXPECT_TRUE (other.stateRestored);
    EXPECT_TRUE (xmlTextOf (saved).contains ("midistring=\"Desk &amp; Lights &lt;A&gt;\""));
}

// A block the plug-in cannot read changes nothing, and still counts as restored. Some of
// these JUCE's XML reader must never see: it trusts the lead bytes of UTF-8 and reads past
// the text, and it loops for ever on comments and instructions inside the element (no
// state the plug-in writes holds them).
TEST_F (ProcessorState, UnreadableBlocksChangeNothingButAreNoticed)
{
    processor.change (&Settings::ltcenabled, true);
    const auto before = save();

    auto wrongMagic = before;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    const std::pair<const char*, juce::MemoryBlock> blocks[] = {
        { "header only", juce::MemoryBlock (before.getData(), 8) },
        { "wrong magic number", wrongMagic },
        { "another root element", stateBlockWithText ("<other ltcenabled=\"0\"/>") },
        { "unclosed element", stateBlockWithText ("<state ltcenabled=\"0\">") },
        { "not UTF-8", readTestData ("../fuzz/corpus/truncated-utf8-sequences") },
        { "instruction inside", stateBlockWithText ("<state ltcenabled=\"0\"> <?x?>a</state>") },
        { "comment inside", stateBlockWithText ("<?xml version=\"1.0\"?> <state ltcenabled=\"0\"> <!-- c -->a</state>") },
        { "unfinished instruction", stateBlockWithText ("<?xml version=\"1.0\"?> <state ltcenabled=\"0\"><?x") },
    };

    for (const auto& [what, block] : blocks)
    {
        ASSERT_GT (block.getSize(), 0u) << what;
        processor.stateRestored = false;
        restore (block);
        EXPECT_TRUE (processor.stateRestored) << what;
        EXPECT_EQ (save(), before) << what;
    }

    // The declaration a saved state starts with is read as always.
    restore (stateBlockWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <state ltcenabled=\"0\"/>"));
    EXPECT_FALSE (processor.getSettings().ltcenabled.get());
}

TEST_F (ProcessorState, LengthBeyondTheDataIsCutToTheData)
{
    auto block = stateBlockWithText ("<state ltcenabled=\"1\" fps=\"3\"/>");
    static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 100000);
    restore (block);

    EXPECT_TRUE (processor.getSettings().ltcenabled.get());
    EXPECT_EQ (processor.getFrameRateChoice().index, 3);
}

TEST_F (ProcessorState, MissingKeysReadAsOffZeroAndEmpty)
{
    restore (stateBlockWithText ("<STATE fps=\"1\"/>")); // the tag's letter case does not matter

    EXPECT_EQ (processor.getSettings().midiControlStartVal.get(), 0);
    EXPECT_EQ (processor.getSettings().midistring.get(), "");
    EXPECT_EQ (processor.getSettings().ip.get(), "");
    EXPECT_EQ (processor.getFrameRateChoice().index, 1);
    EXPECT_EQ (processor.getFrameRateChoice().exactFps(), 25.0);
}

// The rate index decides drop-frame numbering for every output: a stored flag that
// disagrees with it loads as the index says, and is stored so.
TEST_F (ProcessorState, TheRateIndexDecidesTheDropFrameFlag)
{
    struct Case
    {
        const char* stored;
        bool dropFrame;
    };

    const Case cases[] = {
        { "fps=\"2\" fps2997=\"0\"", true },
        { "fps=\"2\" fps2997=\"1\"", true },
        { "fps=\"5\" fps2997=\"1\"", false },
        { "fps=\"1\" fps2997=\"1\"", false },
        { "fps=\"9\" fps2997=\"1\"", true }, // no rate of the six: the flag as stored
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        restore (stateBlockWithText (juce::String ("<state ") + c.stored + "/>"));

        EXPECT_EQ (processor.getFrameRateChoice().dropFrameFlag, c.dropFrame);
        EXPECT_EQ (processor.getSettings().fps2997.get(), c.dropFrame);
        EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (save().getData(), (int) save().getSize())->getBoolAttribute ("fps2997"), c.dropFrame);
    }
}

TEST_F (ProcessorState, UnknownAttributesKeepTheirPlace)
{
    restore (stateBlockWithText ("<state future=\"x\" ltcenabled=\"yes\"/>"));

    const auto text = xmlTextOf (save());
    EXPECT_TRUE (processor.getSettings().ltcenabled.get());
    EXPECT_TRUE (text.contains ("<state future=\"x\" ltcenabled=\"1\" midienabled=\"0\""));
}

// The delay came after the first stored projects: it follows the other attributes, and only
// when it is not 0, so that a new instance still writes the block every project holds.
TEST_F (ProcessorState, DelayIsStoredAfterTheOthersOnlyWhenSet)
{
    processor.change (&Settings::mtcArtnetDelayMs, -25);
    const auto saved = save();
    EXPECT_TRUE (xmlTextOf (saved).endsWith ("midiControlStartVal=\"1\" mtcArtnetDelayMs=\"-25\"/>")) << xmlTextOf (saved);

    TimeCodeGeneratorAudioProcessor other (std::make_shared<InMemoryMidiDestinations>());
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (other.getSettings().mtcArtnetDelayMs.get(), -25);
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, saved);

    // Back at 0 the attribute goes, also the one the restored block brought.
    other.change (&Settings::mtcArtnetDelayMs, 0);
    other.getStateInformation (again);
    EXPECT_EQ (again, readTestData ("fresh-instance.state"));

    const std::pair<const char*, int> stored[] = { { "40", 40 }, { " 1000", 1000 }, { "5000", 1000 }, { "-99999999999", -1000 }, { "abc", 0 }, { "", 0 } };

    for (const auto& [text, delayMs] : stored)
    {
        restore (stateBlockWithText (juce::String ("<state mtcArtnetDelayMs=\"") + text + "\"/>"));
        EXPECT_EQ (processor.getSettings().mtcArtnetDelayMs.get(), delayMs) << '"' << text << '"';
    }

    restore (stateBlockWithText ("<state ltcenabled=\"1\"/>"));
    EXPECT_EQ (processor.getSettings().mtcArtnetDelayMs.get(), 0);
}

// Following the project and Still are stored after the delay, only when on, and load back.
// The settings added since the first stored projects are stored only when they differ from
// their default; a test run never is, so that a project saved during one opens without it.
TEST_F (ProcessorState, LaterSettingsAreStoredOnlyWhenNotTheDefault)
{
    processor.change (&Settings::followProject, true);
    processor.change (&Settings::still, true);
    processor.change (&Settings::mtcArtnetDelayMs, 12);
    processor.change (&Settings::testStart, { 1, 2, 3, 4 });
    processor.change (&Settings::userBits, "2026-12-13 +01:00");
    processor.change (&Settings::ltcLevel, -12.5);
    processor.change (&Settings::ltcChannel, (int) mirelka::LtcChannel::both);
    processor.change (&Settings::smpteRiseTime, true);
    processor.startTest();
    const auto saved = save();
    EXPECT_TRUE (xmlTextOf (saved).endsWith ("mtcArtnetDelayMs=\"12\" followProject=\"1\" still=\"1\" testStart=\"01:02:03:04\" userBits=\"2026-12-13 +01:00\" ltcLevel=\"-12.5\" ltcChannel=\"2\" smpteRiseTime=\"1\"/>")) << xmlTextOf (saved);

    TimeCodeGeneratorAudioProcessor other (std::make_shared<InMemoryMidiDestinations>());
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (other.getSettings().followProject.get());
    EXPECT_TRUE (other.getSettings().still.get());
    EXPECT_EQ (other.getSettings().testStart.get(), (mirelka::Timecode { 1, 2, 3, 4 }));
    EXPECT_EQ (other.getSettings().userBits.get(), "2026-12-13 +01:00");
    EXPECT_EQ (other.getSettings().ltcLevel.get(), -12.5);
    EXPECT_EQ (other.getSettings().ltcChannel.get(), (int) mirelka::LtcChannel::both);
    EXPECT_TRUE (other.getSettings().smpteRiseTime.get());
    EXPECT_FALSE (other.isTestRunning());

    // Restored into the instance running the test, it ends the test too.
    restore (saved);
    EXPECT_FALSE (processor.isTestRunning());

    other.change (&Settings::followProject, false);
    other.change (&Settings::still, false);
    other.change (&Settings::mtcArtnetDelayMs, 0);
    other.change (&Settings::testStart, {});
    other.change (&Settings::userBits, "");
    other.change (&Settings::ltcLevel, mirelka::LtcLevel::defaultDbfs);
    other.change (&Settings::ltcChannel, (int) mirelka::LtcChannel::left);
    other.change (&Settings::smpteRiseTime, false);
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, readTestData ("fresh-instance.state"));

    restore (readTestData ("fresh-instance.state"));
    EXPECT_FALSE (processor.getSettings().followProject.get());
    EXPECT_FALSE (processor.getSettings().still.get());
    EXPECT_EQ (processor.getSettings().testStart.get(), mirelka::Timecode {});
    EXPECT_EQ (processor.getSettings().userBits.get(), "");
    EXPECT_EQ (processor.getSettings().ltcLevel.get(), mirelka::LtcLevel::defaultDbfs);
    EXPECT_EQ (processor.getSettings().ltcChannel.get(), (int) mirelka::LtcChannel::left);
    EXPECT_FALSE (processor.getSettings().smpteRiseTime.get());
}

// A stored value that is no setting loads as the default; the rest of the block as usual.
TEST_F (ProcessorState, StoredValuesThatAreNoSettingLoadAsTheDefault)
{
    const std::pair<const char*, const char*> cases[] = {
        { "testStart", "25:00:00:00" },
        { "testStart", "01:00:00:30" },
        { "testStart", "01:00:00" },
        { "testStart", "01:00:00:00 and more" },
        { "testStart", "" },
        { "userBits", "0A1B2C3" },
        { "userBits", "2026-02-30" },
        { "userBits", "2026-12-13 +05:45" },
        { "userBits", "date" },
        { "ltcLevel", "loud" },
        { "ltcLevel", "-12.5.1" },
        { "ltcLevel", "" },
        { "ltcChannel", "3" },
        { "ltcChannel", "-1" },
        { "ltcChannel", "right" },
    };

    const juce::StringArray setBeforehand { "still", "testStart", "userBits", "ltcLevel", "ltcChannel" };

    for (const auto& [key, text] : cases)
    {
        processor.change (&Settings::testStart, { 1, 0, 0, 0 });
        processor.change (&Settings::userBits, "0A1B2C3D");
        processor.change (&Settings::still, true);
        processor.change (&Settings::ltcLevel, -20.0);
        processor.change (&Settings::ltcChannel, (int) mirelka::LtcChannel::right);
        const auto saved = save();
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        xml->setAttribute (key, text);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        processor.change (&Settings::still, false);
        restore (block);

        // The value that is none loads as the default, the others as they were saved.
        for (const auto* setting : processor.getSettings().all())
            EXPECT_EQ (setting->isDefault(), juce::String (setting->key) == key || ! setBeforehand.contains (setting->key)) << key << " " << text << ": " << setting->key;

        EXPECT_EQ (processor.getSettings().ltcLevel.get(), juce::String (key) == "ltcLevel" ? mirelka::LtcLevel::defaultDbfs : -20.0) << key << " " << text;
    }
}

TEST (ProcessorStateValues, BooleanRule)
{
    const std::pair<const char*, bool> cases[] = {
        { "1", true },
        { "true", true },
        { "T", true },
        { "yes", true },
        { "Y", true },
        { "  1", true },
        { "0", false },
        { "on", false },
        { "", false },
        { "-1", false },
        { "false", false },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (PersistedState::readBoolean (text), expected) << '"' << text << '"';
}

TEST (ProcessorStateValues, IntegerRule)
{
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();

    const std::pair<const char*, int> cases[] = {
        { "42", 42 },
        { "-7", -7 },
        { "+5", 5 },
        { " \t12abc", 12 },
        { "abc", 0 },
        { "", 0 },
        { "-", 0 },
        { "2147483647", intMax },
        { "-2147483648", intMin },
        { "99999999999999999999", intMax },
        { "-99999999999999999999", intMin },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (PersistedState::readInteger (text), expected) << '"' << text << '"';
}

TEST (ProcessorStateValues, StreamIdKeepsTheLowEightBits)
{
    juce::XmlElement state ("state");
    Settings settings;
    state.setAttribute ("streamId", "300");
    PersistedState::readSettings (state, settings.all());
    EXPECT_EQ (settings.streamId.get(), 44);

    state.setAttribute ("streamId", "-1");
    PersistedState::readSettings (state, settings.all());
    EXPECT_EQ (settings.streamId.get(), 255);
}

// The fuzzer starts from the committed seeds: together they hold every setting of the list,
// so that a setting added later is fuzzed from its first day.
TEST (ProcessorStateValues, TheFuzzersSeedsHoldEverySetting)
{
    juce::StringArray keysInSeeds;

    for (const auto& seed : juce::File (MIRELKA_FUZZ_CORPUS_DIR).findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock block;
        seed.loadFileAsData (block);

        if (const auto state = PersistedState::readBlock (block.getData(), (int) block.getSize()))
            for (int i = 0; i < state->getNumAttributes(); ++i)
                keysInSeeds.addIfNotAlreadyThere (state->getAttributeName (i));
    }

    const Settings settings;

    for (const auto* setting : settings.all())
        EXPECT_TRUE (keysInSeeds.contains (setting->key)) << setting->key;
}
