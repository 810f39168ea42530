// The tests that need no JUCE: gtest's own main, with the skips listed where asked.
#include "support/SkipLog.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    listSkipsWhereAsked();
    return RUN_ALL_TESTS();
}
