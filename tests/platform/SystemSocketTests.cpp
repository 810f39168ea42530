// The Art-Net address field shows why packets cannot be sent in the system's own words.
#include "outputs/SystemSocket.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
    #include <winsock2.h>
#else
    #include <cerrno>
    #include <cstring>
#endif

TEST (PlatformSystemSocket, ErrorsInTheSystemsWords)
{
#if JUCE_WINDOWS
    // Windows has a text for every Winsock error; Wine has none, and then the number shows.
    const auto text = SystemSocket::describeError (WSAENETUNREACH);
    EXPECT_TRUE (text.containsIgnoreCase ("network") || text.contains ("10051")) << text;
#else
    EXPECT_EQ (SystemSocket::describeError (ENETUNREACH), juce::String (std::strerror (ENETUNREACH)));
#endif
}

TEST (PlatformSystemSocket, NoSocketIsAnErrorNotACrash)
{
    const std::uint8_t payload = 0;
    EXPECT_NE (SystemSocket::sendTo (-1, &payload, 1, 0x7f000001, 6454), 0);
}
