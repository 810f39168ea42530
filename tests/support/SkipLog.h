#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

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

/** Lists the tests that skip where MIRELKA_SKIPPED_LOG names a file (see SkipLog). */
inline void listSkipsWhereAsked()
{
    if (const auto* skipLog = std::getenv ("MIRELKA_SKIPPED_LOG"); skipLog != nullptr && *skipLog != 0)
        ::testing::UnitTest::GetInstance()->listeners().Append (new SkipLog (skipLog));
}
