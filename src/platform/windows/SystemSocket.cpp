#include "outputs/SystemSocket.h"

#include <winsock2.h>

int SystemSocket::sendTo (int socketHandle, const std::uint8_t* data, std::size_t size, std::uint32_t address, std::uint16_t port) noexcept
{
    if (socketHandle < 0)
        return WSAENOTSOCK;

    sockaddr_in destination {};
    destination.sin_family = AF_INET;
    destination.sin_port = htons (port);
    destination.sin_addr.s_addr = htonl (address);

    const auto sent = ::sendto ((SOCKET) socketHandle, reinterpret_cast<const char*> (data), (int) size, 0, reinterpret_cast<const sockaddr*> (&destination), sizeof (destination));
    return sent == (int) size ? 0 : (sent == SOCKET_ERROR ? WSAGetLastError() : WSAEMSGSIZE);
}

juce::String SystemSocket::describeError (int error)
{
    wchar_t* text = nullptr;
    const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr,
                                        (DWORD) error,
                                        0,
                                        reinterpret_cast<wchar_t*> (&text),
                                        0,
                                        nullptr);

    if (length == 0 || text == nullptr)
        return "Windows socket error " + juce::String (error);

    const auto description = juce::String (text, length).trim();
    LocalFree (text);
    return description;
}
