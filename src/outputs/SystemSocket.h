#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** The system's own socket calls of the Art-Net sender, which JUCE's socket class does not
    offer: a send that reports the system's error, and that error in the system's words.
    One implementation per platform (src/platform/NAME/SystemSocket.cpp).
*/
namespace SystemSocket
{
/** Sends one datagram to an IPv4 address (host order) and port through an open socket:
    0 when all of it went out, else the system's error number. Never blocks on a name
    and never allocates. [clock thread]
*/
int sendTo (int socketHandle, const std::uint8_t* data, std::size_t size, std::uint32_t address, std::uint16_t port) noexcept;

/** What an error number of sendTo means, in the system's words. [message thread] */
juce::String describeError (int error);
} // namespace SystemSocket
