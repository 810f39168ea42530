#include "outputs/SystemSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

int SystemSocket::sendTo (int socketHandle, const std::uint8_t* data, std::size_t size, std::uint32_t address, std::uint16_t port) noexcept
{
    if (socketHandle < 0)
        return EBADF;

    sockaddr_in destination {};
    destination.sin_family = AF_INET;
    destination.sin_port = htons (port);
    destination.sin_addr.s_addr = htonl (address);

    const auto sent = ::sendto (socketHandle, data, size, 0, reinterpret_cast<const sockaddr*> (&destination), sizeof (destination));
    return sent == (ssize_t) size ? 0 : (sent < 0 ? errno : EMSGSIZE);
}

juce::String SystemSocket::describeError (int error)
{
    return std::strerror (error);
}
