// The documents against the code they describe: every setting key of both plug-ins with its
// default, and every option of the host tool, documented in docs/DEVELOPING.md, and nothing
// documented there that no longer exists; the pictures the README shows are the window as
// the editor tests last stored it.
#include "Usage.h"
#include "core/timecode/ArtNet.h"
#include "core/window/EditorText.h"
#include "processor/Settings.h"
#include "reader/ReaderSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <span>

namespace
{
const auto sourceRoot = juce::File (MIRELKA_SOURCE_DIR);

juce::String document (const char* relativePath) { return sourceRoot.getChildFile (relativePath).loadFileAsString(); }

/** The part of a Markdown text from a heading to the next heading of its level or above. */
juce::String section (const juce::String& text, const juce::String& heading)
{
    const auto start = text.indexOf (heading);

    if (start < 0)
        return {};

    const auto level = heading.initialSectionContainingOnly ("#").length();
    auto end = text.indexOf (start + heading.length(), "\n#");

    while (end >= 0 && text.substring (end + 1).initialSectionContainingOnly ("#").length() > level)
        end = text.indexOf (end + 1, "\n#");

    return text.substring (start, end < 0 ? text.length() : end);
}

std::set<std::string> optionsIn (const juce::String& text)
{
    const std::regex option ("--[a-z][a-z-]*");
    const auto source = text.toStdString();
    std::set<std::string> found;

    for (auto match = std::sregex_iterator (source.begin(), source.end(), option); match != std::sregex_iterator(); ++match)
        found.insert (match->str());

    return found;
}

/** A row of the key table: the plug-ins it belongs to and its default as stored text. */
struct DocumentedKey
{
    std::string plugIns;
    std::string defaultText;
};

/** The rows "| `key` | `default` | generator, reader or both | ... |" of the key table. */
std::map<std::string, DocumentedKey> documentedKeys (const juce::String& text)
{
    const std::regex row (R"(^\| `([A-Za-z0-9]+)` \| (`([^`]*)`|\(empty\)) \| (generator|reader|both) \|)");
    std::map<std::string, DocumentedKey> keys;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto source = line.toStdString();

        if (std::smatch match; std::regex_search (source, match, row))
            keys[match[1]] = { match[4], match[3] };
    }

    return keys;
}

template <typename SettingsList>
std::map<std::string, std::string> defaultsOf (const SettingsList& settings)
{
    std::map<std::string, std::string> defaults;

    for (const auto* setting : settings.all())
        defaults[setting->key] = setting->storedText().toStdString();

    return defaults;
}
} // namespace

TEST (DocsDeveloping, EveryKeyIsDocumentedWithItsDefaultAndNoOther)
{
    const auto documented = documentedKeys (document ("docs/DEVELOPING.md"));
    const std::map<std::string, std::map<std::string, std::string>> defaults {
        { "generator", defaultsOf (Settings {}) },
        { "reader", defaultsOf (ReaderSettings {}) },
    };

    for (const auto& [plugIn, keys] : defaults)
    {
        for (const auto& [key, defaultText] : keys)
        {
            const auto row = documented.find (key);

            if (row == documented.end())
            {
                ADD_FAILURE() << "the " << plugIn << "'s key " << key << " is not in the key table";
                continue;
            }

            EXPECT_TRUE (row->second.plugIns == plugIn || row->second.plugIns == "both") << key << " is documented for " << row->second.plugIns << ", not the " << plugIn;
            EXPECT_EQ (row->second.defaultText, defaultText) << "the documented default of " << key;
        }
    }

    for (const auto& [key, row] : documented)
    {
        for (const auto& [plugIn, keys] : defaults)
        {
            const auto documentedFor = row.plugIns == plugIn || row.plugIns == "both";
            EXPECT_TRUE (! documentedFor || keys.count (key) == 1) << "the key table documents " << key << " for the " << plugIn << ", which has no such key";
        }
    }
}

TEST (DocsDeveloping, EveryOptionOfTheHostToolIsDocumentedAndNoOther)
{
    const auto documented = optionsIn (section (document ("docs/DEVELOPING.md"), "## The host tool"));
    const auto known = optionsIn (hostUsage);

    EXPECT_FALSE (known.empty());
    EXPECT_EQ (documented, known);
}

TEST (DocsReadme, ThePicturesAreTheWindowAsTheEditorTestsStoredIt)
{
    const auto readme = document ("README.md").toStdString();
    const std::regex picture (R"(\]\(docs/([a-z0-9-]+\.png)\))");
    auto pictures = 0;

    for (auto match = std::sregex_iterator (readme.begin(), readme.end(), picture); match != std::sregex_iterator(); ++match, ++pictures)
    {
        const auto shown = sourceRoot.getChildFile ("docs").getChildFile (match->str (1));
        const auto stored = sourceRoot.getChildFile ("tests/editor/snapshots").getChildFile (match->str (1));
        ASSERT_TRUE (stored.existsAsFile()) << match->str (1) << " is no picture the editor tests store";
        EXPECT_TRUE (shown.hasIdenticalContentTo (stored)) << "docs/" << match->str (1) << " differs from the editor tests' picture: scripts/update-pictures.sh";
    }

    EXPECT_GE (pictures, 3);
}

//==============================================================================
namespace
{
/** A Markdown table: its header's cells and its rows' cells, trimmed. */
struct Table
{
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> cellsOf (const juce::String& line)
{
    std::vector<std::string> cells;

    for (const auto& cell : juce::StringArray::fromTokens (line.substring (1).upToLastOccurrenceOf ("|", false, false), "|", ""))
        cells.push_back (cell.trim().toStdString());

    return cells;
}

/** The tables in a text whose header begins with the given cell. */
std::vector<Table> tablesHeaded (const juce::String& text, std::initializer_list<const char*> firstCells)
{
    std::vector<Table> tables;
    const auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        if (! lines[i].startsWith ("|") || ! lines[i + 1].startsWith ("|---"))
            continue;

        Table table { cellsOf (lines[i]), {} };

        for (i += 2; i < lines.size() && lines[i].startsWith ("|"); ++i)
            table.rows.push_back (cellsOf (lines[i]));

        if (std::any_of (firstCells.begin(), firstCells.end(), [&] (const char* first)
                         { return table.header[0] == first; }))
            tables.push_back (table);
    }

    return tables;
}

/** A setting's default as the README's tables write it. */
using DefaultText = std::function<std::string (const juce::String& storedText)>;

const DefaultText onOff = [] (const juce::String& text)
{ return std::string (text == "1" ? "on" : "off"); };

DefaultText withUnit (const char* unit)
{
    return [unit] (const juce::String& text)
    { return text.toStdString() + " " + unit; };
}

const DefaultText quoted = [] (const juce::String& text)
{ return "\"" + text.toStdString() + "\""; };

const DefaultText asCode = [] (const juce::String& text)
{ return "`" + text.toStdString() + "`"; };

const DefaultText plain = [] (const juce::String& text)
{ return text.toStdString(); };

const DefaultText channelName = [] (const juce::String& text)
{ return std::string (std::array { "Left", "Right", "Both" }[(std::size_t) text.getIntValue()]); };

/** A control row: its first cell, the keys whose defaults its Default cell lists in order
    (", " between them), and the key its numeric Range cell bounds, if any.
*/
struct DocumentedControl
{
    std::string control;
    std::vector<std::pair<const char*, DefaultText>> defaults;
    const char* rangeKey = nullptr;
};

Setting& settingOf (std::span<Setting* const> settings, const char* key)
{
    const auto found = std::find_if (settings.begin(), settings.end(), [key] (const Setting* s)
                                     { return std::string (s->key) == key; });
    EXPECT_NE (found, settings.end()) << key;
    return **found;
}

/** Every row of the tables in the README's section is a control listed here, and its
    Default cell begins with the settings' defaults as the README writes them; a Range "A to
    B" is what the stored setting keeps: both ends, and nothing beyond them.
*/
template <typename SettingsList>
void expectTheTablesOf (const juce::String& sectionText, const std::vector<DocumentedControl>& controls)
{
    SettingsList fresh;
    const auto settings = fresh.all();
    auto rowsChecked = 0;

    std::vector<std::vector<std::string>> rows;

    for (const auto& table : tablesHeaded (sectionText, { "Control", "Row" }))
        rows.insert (rows.end(), table.rows.begin(), table.rows.end());

    for (const auto& row : rows)
    {
        const auto control = std::find_if (controls.begin(), controls.end(), [&] (const auto& c)
                                           { return c.control == row[0]; });

        if (control == controls.end())
        {
            ADD_FAILURE() << "the README's row " << row[0] << " names no control the test knows";
            continue;
        }

        ++rowsChecked;
        std::string expected;

        for (const auto& [key, write] : control->defaults)
            expected += (expected.empty() ? "" : ", ") + write (settingOf (settings, key).storedText());

        EXPECT_EQ (row[2].substr (0, expected.size()), expected) << "the default of " << row[0];

        const std::regex numericRange (R"(^(-?[0-9.]+) to \+?(-?[0-9.]+))");
        std::smatch range;
        const auto rangeCell = row.size() > 3 ? row[3] : std::string();

        if (! std::regex_search (rangeCell, range, numericRange))
        {
            EXPECT_EQ (control->rangeKey, nullptr) << row[0] << " has no range written as A to B";
            continue;
        }

        ASSERT_NE (control->rangeKey, nullptr) << row[0];
        SettingsList probe;
        auto& setting = settingOf (probe.all(), control->rangeKey);
        const auto step = rangeCell.find ("in tenths") != std::string::npos ? 0.1 : 1.0;
        const auto kept = [&] (double value)
        {
            setting.restore (juce::String (value));
            return std::abs (setting.storedText().getDoubleValue() - value) < 1.0e-9;
        };

        for (const auto end : { std::stod (range[1]), std::stod (range[2]) })
            EXPECT_TRUE (kept (end)) << row[0] << " keeps " << end;

        EXPECT_FALSE (kept (std::stod (range[1]) - step)) << row[0] << " below its range";
        EXPECT_FALSE (kept (std::stod (range[2]) + step)) << row[0] << " above its range";
    }

    EXPECT_EQ (rowsChecked, (int) controls.size()) << "a control the test knows has no row";
}

} // namespace

TEST (DocsReadme, TheGeneratorsTablesGiveEachSettingsDefaultAndRange)
{
    const auto readme = document ("README.md");
    const auto rate = [] (const juce::String& text)
    { return mirelka::EditorText::rateName (text.getIntValue()); };
    const auto octave = [] (const juce::String& text)
    { return text.getIntValue() == 0 ? std::string ("Disabled") : "C" + std::to_string (text.getIntValue() - 3); };
    const auto offset = [] (const juce::String& text)
    { return mirelka::EditorText::timecodeDisplay (text.getIntValue(), 25, 0).replace (8, 1, ":"); };
    const auto userBits = [] (const juce::String& text)
    { return text.isEmpty() ? std::string ("None") : text.toStdString(); };
    const auto testStart = [] (const juce::String& text)
    { return "off, from " + (text.isEmpty() ? std::string ("00:00:00:00") : text.toStdString()); };

    expectTheTablesOf<Settings> (section (readme, "### The outputs"),
                                 {
                                     { "**MTC & Art-Net delay**", { { "mtcArtnetDelayMs", withUnit ("ms") } }, "mtcArtnetDelayMs" },
                                     { "**SMPTE**", { { "ltcenabled", onOff } } },
                                     { "**MTC**", { { "midienabled", onOff } } },
                                     { "**MMC**", { { "mmcenabled", onOff } } },
                                     { "MIDI destination (beside MTC)", { { "midistring", quoted } } },
                                     { "**Art-Net**", { { "artnetenabled", onOff } } },
                                     { "Art-Net address", { { "ip", asCode } } },
                                     { "**ID** (the number under it)", { { "streamId", plain } }, "streamId" },
                                 });
    expectTheTablesOf<Settings> (section (readme, "### The timecode and the rate"),
                                 {
                                     { "**24 FPS**, **25 FPS**, **30 FPS**, **29.97 DF**, **23.976**, **29.97 ND**", { { "fps", rate } } },
                                     { "**Project**", { { "followProject", onOff } } },
                                     { "**MIDI control**", { { "midiControlStartVal", octave } } },
                                     { "**Custom Offset**", { { "offsetenabled", onOff }, { "offsetval", offset } } },
                                 });
    expectTheTablesOf<Settings> (section (readme, "### The second view"),
                                 {
                                     { "**Timecode while stopped: Still**", { { "still", onOff } } },
                                     { "**Test run**", { { "testStart", testStart } } },
                                     { "**User bits**", { { "userBits", userBits } } },
                                     { "**LTC level**", { { "ltcLevel", withUnit ("dBFS") } }, "ltcLevel" },
                                     { "**LTC channel**", { { "ltcChannel", channelName } } },
                                     { "**SMPTE rise time**", { { "smpteRiseTime", onOff } } },
                                 });
}

TEST (DocsReadme, TheReadersTableGivesEachSettingsDefaultAndRange)
{
    expectTheTablesOf<ReaderSettings> (section (document ("README.md"), "## The reader"),
                                       {
                                           { "**MTC & Art-Net delay**", { { "mtcArtnetDelayMs", withUnit ("ms") } }, "mtcArtnetDelayMs" },
                                           { "**SMPTE**", { { "regenerate", onOff } } },
                                           { "**MTC**, MIDI destination", { { "midienabled", onOff }, { "midistring", quoted } } },
                                           { "**Art-Net**, address, **ID**", { { "artnetenabled", onOff }, { "ip", asCode }, { "streamId", plain } } },
                                           { "**Freewheel** (second view)", { { "freewheelFrames", withUnit ("frames") } }, "freewheelFrames" },
                                           { "**Jam** (second view)", { { "jam", onOff } } },
                                           { "**Backup LTC**, frames (second view)", { { "backupLtc", onOff }, { "failoverFrames", withUnit ("frames") } }, "failoverFrames" },
                                           { "**Return to main** (second view, under the reading)", { { "returnToMain", onOff } } },
                                           { "**Backup far off**: **Jump** (second view, under the reading)", { { "jumpToFarBackup", onOff } } },
                                           { "**LTC level**, **LTC channel**, **SMPTE rise time** (second view)", { { "ltcLevel", withUnit ("dBFS") }, { "ltcChannel", channelName }, { "smpteRiseTime", onOff } } },
                                       });
}

// The rates table against the rates the outputs send: each button's rate, its numbering,
// drop-frame, MTC's rate code, the Art-Net type its packets carry and the stored index.
TEST (DocsReadme, TheRatesTableIsTheOutputsRates)
{
    auto rows = 0;

    const auto tables = tablesHeaded (section (document ("README.md"), "### The timecode and the rate"), { "Button" });
    ASSERT_EQ (tables.size(), 1u);

    for (const auto& row : tables[0].rows)
    {
        ++rows;
        ASSERT_EQ (row.size(), 7u);
        const auto index = std::stoi (row[6]);
        ASSERT_TRUE (mirelka::isValidFrameRateIndex (index)) << row[0];
        const auto& rate = mirelka::frameRates[(std::size_t) index];
        const auto packet = mirelka::artNetTimeCodePacket (0, {}, index);

        EXPECT_EQ (row[0], "**" + mirelka::EditorText::rateName (index) + "**");
        EXPECT_NEAR (std::stod (row[1]), rate.exactFps, 0.0005) << row[0];
        EXPECT_EQ (std::stoi (row[2]), rate.nominalFps) << row[0];
        EXPECT_EQ (row[3], rate.dropFrame ? "yes" : "no") << row[0];
        EXPECT_EQ (std::stoi (row[4]), rate.smpteRateCode) << row[0];
        EXPECT_EQ (std::stoi (row[5]), packet[18]) << row[0];
    }

    EXPECT_EQ (rows, mirelka::numFrameRates);
}
