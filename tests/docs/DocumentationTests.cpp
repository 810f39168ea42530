// The documents against the code they describe: every setting key of both plug-ins with its
// default, and every option of the host tool, documented in docs/DEVELOPING.md, and nothing
// documented there that no longer exists; the pictures the README shows are the window as
// the editor tests last stored it.
#include "Usage.h"
#include "processor/Settings.h"
#include "reader/ReaderSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace
{
const auto sourceRoot = juce::File (MIRELKA_SOURCE_DIR);

juce::String document (const char* relativePath) { return sourceRoot.getChildFile (relativePath).loadFileAsString(); }

/** The part of a Markdown text from a heading to the next heading of its level. */
juce::String section (const juce::String& text, const juce::String& heading)
{
    const auto start = text.indexOf (heading);
    const auto end = text.indexOf (start + heading.length(), "\n## ");
    return start < 0 ? juce::String() : text.substring (start, end < 0 ? text.length() : end);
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
