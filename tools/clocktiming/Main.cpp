// Runs the real timecode clock at 24, 25, 29.97 drop-frame and 30 fps, sending Art-Net to
// loopback from every frame, and reports for each rate: how far each frame message and
// each MTC quarter frame left from its ideal time (percentiles), how often the clock's
// threads woke up (their voluntary context switches, as the kernel counts them) and the
// CPU the clock used, while stopped, while running, and while held at one frame with a
// full frame cued each second, as while the transport stands with Still on. The argument
// is the seconds per rate (60 unless given). It builds for Windows too: under Wine, run it through
// run_under_wine.py, which answers its questions for Linux's counts.
//
// Beside the clock, a reference thread of the same kind does nothing but sleep to
// deadlines on the same clock: how late the system itself wakes such a thread, in the
// same seconds. On a loaded or virtual machine that lateness comes in bursts, and the
// clock can be no earlier than the system wakes it.
#include "KernelCounters.h"
#include "Percentiles.h"
#include "core/clock/TimecodeClock.h"
#include "outputs/ArtNetSender.h"
#include "outputs/DeadlineSleeper.h"
#include "outputs/SystemThreadName.h"
#include "outputs/TimecodeGeneratorHiRes.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr auto clockThreadName = "MTC_Thread";
constexpr auto referenceThreadName = "Reference";

long contextSwitchesOf (const char* threadName)
{
    return KernelCounters::contextSwitchesOfThreadsNamed (threadName).switches;
}

double nowMs() { return mirelka::TimecodeGeneratorHiRes::readingMs(); }

/** A thread started as the clock's is (real-time, same priority) that sleeps to a
    deadline every periodMs and notes how late it woke. Its period is not a whole
    number of milliseconds, so that its deadlines pass over every phase of the clock's.
*/
class ReferenceSleeper final : private juce::Thread
{
public:
    ReferenceSleeper (double periodMs, double forSeconds)
        : juce::Thread (referenceThreadName)
        , period (periodMs)
    {
        latenesses.reserve ((std::size_t) (forSeconds * 1000.0 / periodMs) + 16);
        mirelka::TimecodeGeneratorHiRes::startAtClockPriority (*this);
    }

    /** Ends the thread; returns how late it woke, in ms, each time. */
    std::vector<double> finish()
    {
        signalThreadShouldExit();
        sleeper.wake();
        stopThread (2000);
        return latenesses;
    }

    double cpuSeconds() const { return cpu; }

private:
    void run() override
    {
        SystemThreadName::applyToThisThread (referenceThreadName);
        DeadlineSleeper::keepDeadlinesOfThisThread();
        const auto cpuAtStart = KernelCounters::threadCpuSeconds();

        for (auto deadlineMs = nowMs() + period;; deadlineMs += period)
        {
            sleeper.sleepUntil (DeadlineSleeper::deadlineAtReading (deadlineMs));

            // Only finish() wakes it before a deadline.
            if (threadShouldExit())
                break;

            if (latenesses.size() < latenesses.capacity())
                latenesses.push_back (nowMs() - deadlineMs);
        }

        cpu = KernelCounters::threadCpuSeconds() - cpuAtStart;
    }

    const double period;
    DeadlineSleeper sleeper;
    std::vector<double> latenesses;
    double cpu = 0;
};

void sleepMs (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }

/** The limit the p99 of every lateness is held to; how many went past it is shown too. */
constexpr auto latenessLimitMs = 0.3;

struct Percentiles
{
    double p50, p99, max;
    std::size_t count, pastLimit;
};

Percentiles percentilesOf (std::vector<double> values)
{
    if (values.empty())
        return {};

    std::sort (values.begin(), values.end());
    const auto pastLimit = (std::size_t) (values.end() - std::upper_bound (values.begin(), values.end(), latenessLimitMs));
    return { percentileOfSorted (values, 0.5), percentileOfSorted (values, 0.99), values.back(), values.size(), pastLimit };
}

void print (const char* what, const Percentiles& p)
{
    std::printf ("  %-28s n=%-5zu p50 %.3f ms   p99 %.3f ms   max %.3f ms   over %.1f ms: %zu (%.2f %%)\n",
                 what,
                 p.count,
                 p.p50,
                 p.p99,
                 p.max,
                 latenessLimitMs,
                 p.pastLimit,
                 p.count > 0 ? 100.0 * (double) p.pastLimit / (double) p.count : 0.0);
}

/** What the clock costs over a stretch of time, with the reference thread beside it. */
struct Cost
{
    double cpuShare; ///< of one core, the reference's own CPU left out
    double wakeUpsPerSecond;
    std::vector<double> referenceLatenesses;
    double referenceWakeUpsPerSleep; ///< how many context switches one sleep of the system's costs
};

template <typename Wait>
Cost costOf (double seconds, Wait&& wait)
{
    const auto cpu = KernelCounters::processCpuSeconds();
    const auto switches = contextSwitchesOf (clockThreadName);
    ReferenceSleeper reference (1000.0 / 103.0, seconds);
    wait();
    const auto referenceSwitches = contextSwitchesOf (referenceThreadName);
    auto latenesses = reference.finish();
    // Windows counts CPU time in coarse ticks, so the difference can dip just below zero.
    const auto clockCpu = std::max (0.0, KernelCounters::processCpuSeconds() - cpu - reference.cpuSeconds());
    const auto perSleep = latenesses.empty() ? 0.0 : (double) referenceSwitches / (double) latenesses.size();
    return { clockCpu / seconds, (double) (contextSwitchesOf (clockThreadName) - switches) / seconds, std::move (latenesses), perSleep };
}

/** One run of the clock at a rate, an hour in, for a duration. */
void measure (int rateIndex, const char* rateName, int seconds)
{
    mirelka::TimecodeGeneratorHiRes clock;
    ArtNetSender artNet;
    artNet.setDestination ("127.0.0.1");

    std::mutex lock;
    std::vector<std::pair<double, int>> frames; // reading, label at the nominal rate
    std::vector<std::pair<double, int>> quarterFrames; // reading, piece
    std::vector<int> sequenceLabels;
    frames.reserve ((std::size_t) seconds * 31);
    quarterFrames.reserve ((std::size_t) seconds * 121);

    const auto fps = mirelka::nominalFps (rateIndex);

    clock.onFrame = [&] (juce::uint8 f, juce::uint8 s, juce::uint8 m, juce::uint8 h, juce::uint8 rate)
    {
        const auto at = nowMs();
        artNet.send (0, { h, m, s, f }, rate);
        const std::scoped_lock locked (lock);
        frames.emplace_back (at, ((h * 60 + m) * 60 + s) * fps + f);
    };

    clock.onQuarterFrame = [&] (int piece, int)
    {
        const auto at = nowMs();
        const std::scoped_lock locked (lock);
        quarterFrames.emplace_back (at, piece);
    };

    sleepMs (200);
    const auto stopped = costOf (2.0, []
                                 { sleepMs (2000); });

    const auto positionMs = 3600000.0 + 123.4; // inside a frame, an hour in
    auto offsetMs = 0.0;
    const auto running = costOf (seconds, [&]
                                 {
        // The clock truncates quarter-frame due times to whole readings: the offset must be
        // the very one it locks to, or a due time may be measured a millisecond off.
        const auto lockedAtMs = nowMs();
        offsetMs = positionMs - lockedAtMs;
        const auto plan = mirelka::ClockPlan::lockedAt (positionMs, rateIndex, lockedAtMs, 1);
        clock.follow (plan);
        sleepMs (seconds * 1000);
        clock.follow (plan.stopped()); });
    sleepMs (50);

    std::vector<double> frameErrors, quarterErrors;
    std::unique_lock locked (lock);

    // Frames that start a sequence, as the clock chose them: every second one from the first.
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const auto [at, label] = frames[i];
        const auto startMs = mirelka::frameStartMs (label, rateIndex);
        frameErrors.push_back (at - (startMs - offsetMs));

        if (i % 2 == 0)
            sequenceLabels.push_back (label);
    }

    const auto step = 250.0f / (float) fps;

    for (std::size_t i = 0; i < quarterFrames.size(); ++i)
    {
        const auto sequence = i / 8;

        if (sequence >= sequenceLabels.size())
            break;

        // Pieces 0 and 4 fall on their sequence's two frame boundaries, and leave with the
        // frame: they are due there, the others at their truncated times.
        const auto piece = quarterFrames[i].second;
        const auto startMs = mirelka::frameStartMs (sequenceLabels[sequence], rateIndex) - offsetMs;
        const auto base = (std::int64_t) startMs;
        const auto dueMs = piece % 4 == 0 ? std::max ((double) (base + (std::int64_t) ((float) piece * step)), startMs + (piece == 4 ? mirelka::frameStartMs (1, rateIndex) : 0.0))
                                          : (double) (base + (std::int64_t) ((float) piece * step));
        quarterErrors.push_back (quarterFrames[i].first - dueMs);
    }

    const auto messagesPerSecond = (double) (frames.size() + quarterFrames.size()) / seconds;
    locked.unlock();

    // Held at one label, as while the transport stands with Still on: frames only, and a
    // full frame cued once a second, as a locate of the standing transport does.
    auto stillPlan = mirelka::ClockPlan::lockedAt (positionMs, rateIndex, nowMs(), 2);
    stillPlan.quarterFramesWanted = false;
    stillPlan.still = true;
    stillPlan.stillLabel = 90000;
    clock.follow (stillPlan);
    sleepMs (100);

    const auto held = costOf (seconds, [&]
                              {
        for (int second = 0; second < seconds; ++second)
        {
            clock.cueFullFrame ({ { 1, 0, 0, second % 60 }, rateIndex });
            sleepMs (1000);
        } });

    clock.follow (stillPlan.stopped());

    std::printf ("%s, %d s:\n", rateName, seconds);
    print ("frames after their boundary", percentilesOf (frameErrors));
    print ("quarter frames after due", percentilesOf (quarterErrors));
    print ("reference thread woke late", percentilesOf (running.referenceLatenesses));
    std::printf ("  messages per second          %.1f\n", messagesPerSecond);
    std::printf ("  wake-ups per second          stopped %.1f, running %.1f, held %.1f (%d frames and 1 full frame a second)\n",
                 stopped.wakeUpsPerSecond,
                 running.wakeUpsPerSecond,
                 held.wakeUpsPerSecond,
                 fps);
    std::printf ("  wake-ups per message         %.2f (the reference: %.2f per sleep)\n",
                 messagesPerSecond > 0 ? running.wakeUpsPerSecond / messagesPerSecond : 0.0,
                 running.referenceWakeUpsPerSleep);
    std::printf ("  CPU of one core              stopped %.3f %%, running %.3f %%\n", 100.0 * stopped.cpuShare, 100.0 * running.cpuShare);
}
} // namespace

int main (int argc, char* argv[])
{
    // A p99 needs many events: a minute gives 1 440 to 1 800 frames and four times as many
    // quarter frames; ten seconds leave the p99 of frames to their third-latest one.
    const auto seconds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 60;

    const juce::ScopedJuceInitialiser_GUI juce;
    measure (0, "24 fps", seconds);
    measure (1, "25 fps", seconds);
    measure (2, "29.97 drop-frame", seconds);
    measure (3, "30 fps", seconds);
    return 0;
}
