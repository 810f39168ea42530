#pragma once

#if defined(__linux__)
    #include <fcntl.h>
    #include <net/if.h>
    #include <sched.h>
    #include <sys/ioctl.h>
    #include <sys/socket.h>
    #include <unistd.h>

    #include <cstring>

/** Moves the calling thread into a network namespace of its own, until destroyed. In a new
    namespace the loopback interface is down, so sends to 127.0.0.1 fail with "network is
    unreachable" until bringLoopbackUp(): a real failing network that stays on loopback.
    Sockets made meanwhile stay in the namespace. Creating one takes the right to (root).
*/
class ScopedNetworkNamespace final
{
public:
    ScopedNetworkNamespace()
        : original (::open ("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
        , entered (original >= 0 && ::unshare (CLONE_NEWNET) == 0)
    {
    }

    ~ScopedNetworkNamespace()
    {
        if (entered)
            ::setns (original, CLONE_NEWNET);

        if (original >= 0)
            ::close (original);
    }

    /** False when this thread may not create a network namespace; nothing changed then. */
    bool isEntered() const noexcept { return entered; }

    /** Brings the namespace's loopback interface up; true when it is up. */
    bool bringLoopbackUp() const
    {
        const auto control = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request {};
        std::strncpy (request.ifr_name, "lo", IFNAMSIZ - 1);

        auto up = control >= 0 && ::ioctl (control, SIOCGIFFLAGS, &request) == 0;
        request.ifr_flags |= IFF_UP;
        up = up && ::ioctl (control, SIOCSIFFLAGS, &request) == 0;

        if (control >= 0)
            ::close (control);

        return up;
    }

    ScopedNetworkNamespace (const ScopedNetworkNamespace&) = delete;
    ScopedNetworkNamespace& operator= (const ScopedNetworkNamespace&) = delete;

private:
    int original;
    bool entered;
};
#else
/** Network namespaces are Linux's: elsewhere none is ever entered. */
class ScopedNetworkNamespace final
{
public:
    bool isEntered() const noexcept { return false; }
    bool bringLoopbackUp() const { return false; }
};
#endif
