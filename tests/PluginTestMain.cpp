#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
/** Appends "Suite.Test: reason" for each test that skips to the file MIRELKA_SKIPPED_LOG
    names, so that the test command can say once, after all its runs, what was not checked
    and why.
*/
class SkipLog final : public ::testing::EmptyTestEventListener
{
public:
    explicit SkipLog (const char* logPath)
        : path (logPath)
    {
    }

    void OnTestStart (const ::testing::TestInfo& test) override { testName = std::string (test.test_suite_name()) + "." + test.name(); }

    // Called with the framework's lock held: nothing here may ask the framework anything.
    void OnTestPartResult (const ::testing::TestPartResult& result) override
    {
        if (result.skipped())
            std::ofstream (path, std::ios::app) << testName << ": " << result.message() << "\n";
    }

private:
    const char* path;
    std::string testName;
};
} // namespace

// JUCE needs its message manager for timers and for anything that posts to the message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (const auto* skipLog = std::getenv ("MIRELKA_SKIPPED_LOG"); skipLog != nullptr && *skipLog != 0)
        ::testing::UnitTest::GetInstance()->listeners().Append (new SkipLog (skipLog));

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
