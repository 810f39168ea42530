// The clock's tick thread at real speed: it sleeps until something is due, and a new plan
// and destruction reach it at once. Timing is asserted with generous tolerances.
#include "KernelCounters.h"
#include "outputs/DeadlineSleeper.h"
#include "outputs/TimecodeGeneratorHiRes.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
    #include <windows.h>
#else
    #include <fstream>
#endif

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = mirelka::TimecodeGeneratorHiRes;

void sleepMs (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }

/** Hands a clock its plans as the engine does: each start a new lock, at the reading given
    or now.
*/
struct PlanDriver
{
    Clock& clock;
    mirelka::ClockPlan plan {};

    void start (double positionMs, mirelka::FrameRateIndex rateIndex, double atReadingMs = Clock::readingMs())
    {
        auto next = plan;
        next.running = true;
        next.rateIndex = rateIndex;
        next.lockPositionMs = positionMs;
        next.lockReadingMs = atReadingMs;
        ++next.lockId;
        follow (next);
    }

    void stop() { follow (plan.stopped()); }

    void follow (const mirelka::ClockPlan& next)
    {
        plan = next;
        clock.follow (plan);
    }
};

/** The wake-ups (voluntary context switches) of the clock's thread, -1 when there is not exactly one. */
long clockThreadContextSwitches()
{
    const auto counted = KernelCounters::contextSwitchesOfThreadsNamed ("MTC_Thread");
    return counted.threads == 1 ? counted.switches : -1;
}

/** Waits until the clock's thread has gone to sleep since its wake-ups read `before`: once a
    new plan reached it, its next wait that blocks is the one that plan asks for. False when
    it never did, or where the system counts no context switches.
*/
bool clockThreadSleptSince (long before)
{
    return KernelCounters::countsContextSwitches && waitUntil ([before]
                                                               { return clockThreadContextSwitches() > before; });
}

/** The calling thread's name as the system's tools show it: empty when it has none. */
std::string systemNameOfThisThread()
{
#if defined(_WIN32)
    using GetThreadDescription = HRESULT (WINAPI*) (HANDLE, PWSTR*);
    const auto found = GetProcAddress (GetModuleHandleW (L"kernel32.dll"), "GetThreadDescription");
    PWSTR wideName = nullptr;

    if (found == nullptr || FAILED (reinterpret_cast<GetThreadDescription> (reinterpret_cast<void (*)()> (found)) (GetCurrentThread(), &wideName)))
        return {};

    char name[64] {};
    WideCharToMultiByte (CP_UTF8, 0, wideName, -1, name, sizeof (name) - 1, nullptr, nullptr);
    LocalFree (wideName);
    return name;
#else
    std::string name;
    std::getline (std::ifstream ("/proc/thread-self/comm"), name);
    return name;
#endif
}

/** Waits up to a second for a flag; the milliseconds it took, or a second. */
double msUntil (const std::atomic<bool>& flag)
{
    const auto startMs = Clock::readingMs();

    while (! flag && Clock::readingMs() - startMs < 1000.0)
        std::this_thread::yield();

    return Clock::readingMs() - startMs;
}
} // namespace

TEST (OutputsClockThread, StartWakesTheSleepingThreadAtOnce)
{
    if (! KernelCounters::countsContextSwitches)
        GTEST_SKIP() << "the system counts no context switches a program may read, so no test can tell that the thread sleeps";

    Clock clock;
    PlanDriver driver { clock };
    std::atomic<bool> fullFrame { false };
    clock.onFullFrame = [&] (auto, auto, auto, auto, auto)
    { fullFrame = true; };

    // Asleep without a deadline, the thread sends nothing until woken. Five wakes, each
    // from that sleep onto a frame boundary whose frame is due at once: the middle one
    // within 50 ms, where a thread that polled every 200 ms would take 100 on the middle
    // one; a busy machine may delay any one wake.
    std::vector<double> wakesMs;

    ASSERT_TRUE (clockThreadSleptSince (0)) << "from the start";

    for (int round = 0; round < 5; ++round)
    {
        if (round > 0)
        {
            const auto beforeTheStop = clockThreadContextSwitches();
            driver.stop();
            ASSERT_TRUE (clockThreadSleptSince (beforeTheStop)); // until woken, now
        }

        fullFrame = false;
        driver.start (3600000.0 + 1000.0 * round, 1);
        wakesMs.push_back (msUntil (fullFrame));
    }

    std::sort (wakesMs.begin(), wakesMs.end());
    EXPECT_LT (wakesMs[2], 50.0);

    // Locked again while it sleeps until its next quarter frame.
    fullFrame = false;
    driver.start (7200000.0, 1);
    EXPECT_LT (msUntil (fullFrame), 250.0);
    driver.stop();
}

TEST (OutputsClockThread, CarriesItsNameWhereTheSystemsToolsShowIt)
{
    Clock clock;
    PlanDriver driver { clock };
    std::string name;
    std::atomic<bool> fullFrame { false };
    clock.onFullFrame = [&] (auto, auto, auto, auto, auto)
    {
        if (! fullFrame)
            name = systemNameOfThisThread();

        fullFrame = true;
    };

    driver.start (3600000.0, 1);
    msUntil (fullFrame);
    driver.stop();

    ASSERT_TRUE (fullFrame);
    EXPECT_EQ (name, "MTC_Thread");
}

TEST (OutputsClockThread, LocksToThePositionAtTheReadingGiven)
{
    Clock clock;
    PlanDriver driver { clock };
    std::atomic<double> frameStartMs { -1.0 }, sentAtReadingMs { 0.0 };
    std::atomic<bool> fullFrame { false };
    clock.onFullFrame = [&] (juce::uint8 f, juce::uint8 s, juce::uint8 m, juce::uint8 h, auto)
    {
        if (fullFrame)
            return;

        sentAtReadingMs = Clock::readingMs();
        frameStartMs = (((h * 60 + m) * 60 + s) * 25 + f) * 40.0;
        fullFrame = true;
    };

    // 01:00:00:00 + 10 ms, 70 ms from now: the host is in 00:59:59:23 now. Whenever the
    // thread gets to run, the frame it sends is the one that has just begun by the host's
    // position at that reading; locked at the start instead, it would be 70 ms ahead.
    const auto lockedAtReadingMs = Clock::readingMs() + 70.0;
    driver.start (3600000.0 + 10.0, 1, lockedAtReadingMs);
    msUntil (fullFrame);
    driver.stop();

    ASSERT_TRUE (fullFrame);
    const auto hostMsWhenSent = 3600000.0 + 10.0 + (sentAtReadingMs - lockedAtReadingMs);
    EXPECT_LE (frameStartMs, hostMsWhenSent + 1.0);
    EXPECT_GT (frameStartMs, hostMsWhenSent - 40.0);
}

TEST (OutputsClockThread, WakesOnlyWhenSomethingIsDue)
{
    if (! KernelCounters::countsContextSwitches)
        GTEST_SKIP() << "the system counts no context switches a program may read";

    Clock clock;
    PlanDriver driver { clock };
    std::atomic<int> messages { 0 }, quarterFrames { 0 };
    clock.onFrame = [&] (auto, auto, auto, auto, auto)
    { ++messages; };
    clock.onQuarterFrame = [&] (int, int)
    {
        ++messages;
        ++quarterFrames;
    };

    ASSERT_TRUE (clockThreadSleptSince (0)) << "from the start";

    auto before = clockThreadContextSwitches();
    sleepMs (500);
    EXPECT_LE (clockThreadContextSwitches() - before, 1) << "while stopped";

    // 25 frames and 100 quarter frames a second, each frame on the boundary of a quarter
    // frame: one wake-up per quarter frame, over a second's worth of them, however long a
    // busy machine takes to send them.
    before = clockThreadContextSwitches();
    driver.start (3600000.0 + 13.0, 1);
    ASSERT_TRUE (waitUntil ([&]
                            { return messages >= 125; }));
    const auto atTheStop = clockThreadContextSwitches();
    driver.stop();
    const auto whilePlaying = atTheStop - before;

    EXPECT_LE (whilePlaying, quarterFrames + quarterFrames / 20 + 2) << messages << " messages";

    ASSERT_TRUE (clockThreadSleptSince (atTheStop));
    before = clockThreadContextSwitches();
    sleepMs (500);
    EXPECT_LE (clockThreadContextSwitches() - before, 1) << "stopped again";
}

// A test run takes the clock over from a still transport, from its start label with a full
// frame, whatever an audio block hands the clock during the run; after the run the still label
// goes on at the frame rate, without the frames that passed during the run.
TEST (OutputsClockThread, ATestRunTakesOverAndGivesBack)
{
    struct Frame
    {
        int label;
        double atMs;
    };

    Clock clock;
    PlanDriver driver { clock };
    std::mutex lock;
    std::vector<Frame> frames;
    std::vector<int> fullFrames;
    const auto label25 = [] (int f, int s, int m, int h)
    { return ((h * 60 + m) * 60 + s) * 25 + f; };

    clock.onFrame = [&] (juce::uint8 f, juce::uint8 s, juce::uint8 m, juce::uint8 h, auto)
    {
        const std::scoped_lock locked (lock);
        frames.push_back ({ label25 (f, s, m, h), Clock::readingMs() });
    };
    clock.onFullFrame = [&] (juce::uint8 f, juce::uint8 s, juce::uint8 m, juce::uint8 h, auto)
    {
        const std::scoped_lock locked (lock);
        fullFrames.push_back (label25 (f, s, m, h));
    };
    const auto framesNow = [&]
    {
        const std::scoped_lock locked (lock);
        return frames;
    };

    const auto held = label25 (0, 0, 0, 1), testStart = label25 (0, 0, 0, 10);
    driver.plan.still = true;
    driver.plan.stillLabel = held;
    driver.plan.quarterFramesWanted = false;
    driver.start (3600000.0, 1);
    ASSERT_TRUE (waitUntil ([&]
                            { return framesNow().size() >= 2; }))
        << "the still label goes out before the run";

    clock.startTest (testStart, mirelka::FrameRateChoice::of (1));
    driver.start (7200000.0, 1); // handed over by a block while the run is on: it gives way
    ASSERT_TRUE (waitUntil ([&]
                            { return framesNow().size() > 0 && framesNow().back().label >= testStart + 10; }));

    const auto endedAtMs = Clock::readingMs();
    clock.endTest();
    driver.start (3600000.0, 1);

    const auto heldSinceTheEnd = [&]
    {
        const auto all = framesNow();
        return std::count_if (all.begin(), all.end(), [&] (const Frame& frame)
                              { return frame.atMs > endedAtMs && frame.label == held; });
    };

    ASSERT_TRUE (waitUntil ([&]
                            { return heldSinceTheEnd() >= 3; }));
    driver.stop();
    const auto stoppedAtMs = Clock::readingMs();

    const auto all = framesNow();
    const auto firstTestFrame = std::find_if (all.begin(), all.end(), [&] (const Frame& frame)
                                              { return frame.label != held; });
    ASSERT_NE (firstTestFrame, all.end());
    EXPECT_EQ (firstTestFrame->label, testStart);
    EXPECT_EQ (fullFrames, (std::vector<int> { testStart }));

    // At the frame rate, not as many as passed during the run.
    EXPECT_LE (heldSinceTheEnd(), (stoppedAtMs - endedAtMs) / 40.0 + 2.0);
}

// Beyond the last label nothing ever falls due; before the first one the next frame may lie
// centuries away. Either way the thread sleeps, sends nothing, and ends at once.
TEST (OutputsClockThread, FarPositionsSleepUntilDestruction)
{
    for (const auto positionMs : { 1.0e12, -1.0e13, -1.0e16, -1.0e300 })
    {
        auto clock = std::make_unique<Clock>();
        std::atomic<int> frames { 0 };
        clock->onFrame = [&] (auto, auto, auto, auto, auto)
        { ++frames; };

        // Once the thread took the lock up and went to sleep, nothing went out (where the
        // system counts no context switches, after as long as that takes anywhere).
        const auto before = clockThreadContextSwitches();
        clock->follow (mirelka::ClockPlan::lockedAt (positionMs, 1, Clock::readingMs(), 1));

        if (! clockThreadSleptSince (before))
            sleepMs (50);

        EXPECT_EQ (frames, 0) << positionMs;

        const auto startMs = Clock::readingMs();
        clock.reset();
        EXPECT_LT (Clock::readingMs() - startMs, 500.0) << positionMs;
    }
}

// The sleeper each platform builds its own way keeps one contract: a deadline is never left
// early, a wake ends the current sleep at once, and a wake that came while the thread was
// busy ends its next sleep at once, only that one.
TEST (OutputsDeadlineSleeper, KeepsDeadlinesAndWakes)
{
    DeadlineSleeper sleeper;

    const auto deadlineMs = Clock::readingMs() + 30.0;
    sleeper.sleepUntil (DeadlineSleeper::deadlineAtReading (deadlineMs));
    const auto wokeMs = Clock::readingMs();
    EXPECT_GE (wokeMs, deadlineMs);
    EXPECT_LT (wokeMs, deadlineMs + 500.0);

    sleeper.wake();
    auto startMs = Clock::readingMs();
    sleeper.sleepUntil (DeadlineSleeper::deadlineAtReading (startMs + 2000.0));
    EXPECT_LT (Clock::readingMs() - startMs, 500.0) << "a wake while busy ends the next sleep";

    startMs = Clock::readingMs();
    sleeper.sleepUntil (DeadlineSleeper::deadlineAtReading (startMs + 50.0));
    EXPECT_GE (Clock::readingMs() - startMs, 49.0) << "and only that one";

    std::thread waker ([&]
                       { sleepMs (50);
                         sleeper.wake(); });
    startMs = Clock::readingMs();
    sleeper.sleepUntilWoken();
    const auto sleptMs = Clock::readingMs() - startMs;
    waker.join();
    EXPECT_GE (sleptMs, 40.0);
    EXPECT_LT (sleptMs, 1000.0);
}
