// A pipe that the sleeper waits on with select(), to the microsecond. wake() writes one byte
// without blocking, never waiting for the sleeper as a condition variable's mutex would make
// it wait; a full pipe already holds a wake. A descriptor select() cannot take (a host with
// a thousand files open) is polled in whole milliseconds, the last fraction of one slept out:
// a wake in it is taken at the next sleep, when the thread has woken anyway. The standard
// library's timed semaphore waits poll (libc++) or spin (MinGW's libstdc++).
#include "outputs/DeadlineSleeper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

struct DeadlineSleeper::Platform
{
    int readEnd = -1;
    int writeEnd = -1;
};

DeadlineSleeper::DeadlineSleeper()
    : platform (std::make_unique<Platform>())
{
    int ends[2] {};

    if (pipe (ends) != 0)
        return;

    for (const auto end : ends)
        fcntl (end, F_SETFL, fcntl (end, F_GETFL) | O_NONBLOCK);

    platform->readEnd = ends[0];
    platform->writeEnd = ends[1];
}

DeadlineSleeper::~DeadlineSleeper()
{
    for (const auto end : { platform->readEnd, platform->writeEnd })
        if (end >= 0)
            close (end);
}

void DeadlineSleeper::wake() noexcept
{
    const char byte = 1;
    [[maybe_unused]] const auto written = write (platform->writeEnd, &byte, 1);
}

namespace
{
using Microseconds = std::chrono::microseconds;

/** Waits for the pipe to be readable until a deadline, to the microsecond; false when it
    cannot, as select() takes no descriptor from FD_SETSIZE on.
*/
bool selectUntil (int readEnd, DeadlineSleeper::Deadline deadline) noexcept
{
    if (readEnd >= FD_SETSIZE)
        return false;

    fd_set readable;
    FD_ZERO (&readable);
    FD_SET (readEnd, &readable);
    timeval timeout {};
    timeval* timeoutOrNone = nullptr;

    if (deadline != DeadlineSleeper::Deadline::max())
    {
        const auto left = std::max (std::chrono::ceil<Microseconds> (deadline - std::chrono::steady_clock::now()).count(), Microseconds::rep { 0 });
        timeout.tv_sec = (decltype (timeout.tv_sec)) (left / 1000000);
        timeout.tv_usec = (decltype (timeout.tv_usec)) (left % 1000000);
        timeoutOrNone = &timeout;
    }

    select (readEnd + 1, &readable, nullptr, nullptr, timeoutOrNone);
    return true;
}

/** As selectUntil, for any descriptor: poll() counts whole milliseconds, and the last
    fraction of one before the deadline is slept out.
*/
void pollUntil (int readEnd, DeadlineSleeper::Deadline deadline) noexcept
{
    pollfd woken { readEnd, POLLIN, 0 };

    for (;;)
    {
        auto timeoutMs = -1;

        if (deadline != DeadlineSleeper::Deadline::max())
        {
            const auto left = std::chrono::floor<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

            if (left < 1)
            {
                std::this_thread::sleep_until (deadline);
                return;
            }

            timeoutMs = (int) std::min<decltype (left)> (left, 1000 * 1000);
        }

        if (poll (&woken, 1, timeoutMs) != 0)
            return;
    }
}
} // namespace

void DeadlineSleeper::sleepUntil (Deadline deadline) noexcept
{
    // Returns on a wake, at the deadline, or on a signal; each of them ends this sleep. The
    // wakes that came meanwhile are all taken: the next sleep waits for a new one.
    if (! selectUntil (platform->readEnd, deadline))
        pollUntil (platform->readEnd, deadline);

    char bytes[64];

    while (read (platform->readEnd, bytes, sizeof (bytes)) > 0)
    {
    }
}

void DeadlineSleeper::keepDeadlinesOfThisThread() noexcept {}
