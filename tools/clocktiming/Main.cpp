// Runs the real timecode clock at 24, 25, 29.97 drop-frame and 30 fps, sending Art-Net to
// loopback from every frame, and reports for each rate: how far each frame message and
// each MTC quarter frame left from its ideal time (percentiles), how often the clock's
// threads woke up (their context switches, as the kernel counts them) and the CPU the
// process used, while stopped and while running.
#include "KernelCounters.h"
#include "core/TimecodeClock.h"
#include "outputs/ArtNetSender.h"
#include "outputs/TimecodeGeneratorHiRes.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** The clock's threads: every one but the main one. */
long otherThreadsContextSwitches()
{
    return KernelCounters::contextSwitches ([] (bool isMainThread, const std::string&)
                                            { return ! isMainThread; })
        .switches;
}

double nowMs() { return mirelka::TimecodeGeneratorHiRes::readingMs(); }

void sleepMs (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }

struct Percentiles
{
    double p50, p99, max;
    std::size_t count;
};

Percentiles percentilesOf (std::vector<double> values)
{
    if (values.empty())
        return { 0, 0, 0, 0 };

    std::sort (values.begin(), values.end());
    const auto at = [&values] (double q)
    { return values[(std::size_t) std::min ((double) values.size() - 1, std::floor (q * (double) values.size()))]; };
    return { at (0.5), at (0.99), values.back(), values.size() };
}

void print (const char* what, const Percentiles& p)
{
    std::printf ("  %-28s n=%-5zu p50 %.3f ms   p99 %.3f ms   max %.3f ms\n", what, p.count, p.p50, p.p99, p.max);
}

/** What a thread costs over a stretch of time. */
struct Cost
{
    double cpuShare; ///< of one core
    double wakeUpsPerSecond;
};

template <typename Wait>
Cost costOf (double seconds, Wait&& wait)
{
    const auto cpu = KernelCounters::processCpuSeconds();
    const auto switches = otherThreadsContextSwitches();
    wait();
    return { (KernelCounters::processCpuSeconds() - cpu) / seconds, (double) (otherThreadsContextSwitches() - switches) / seconds };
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
    frames.reserve (2000);
    quarterFrames.reserve (8000);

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
    const auto offsetMs = positionMs - nowMs();
    const auto running = costOf (seconds, [&]
                                 {
        clock.start (positionMs, rateIndex);
        sleepMs (seconds * 1000);
        clock.stop(); });
    sleepMs (50);

    const std::scoped_lock locked (lock);
    std::vector<double> frameErrors, quarterErrors;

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

        const auto base = (std::int64_t) (mirelka::frameStartMs (sequenceLabels[sequence], rateIndex) - offsetMs);
        const auto dueMs = (double) (base + (std::int64_t) ((float) quarterFrames[i].second * step));
        quarterErrors.push_back (quarterFrames[i].first - dueMs);
    }

    const auto messagesPerSecond = (double) (frames.size() + quarterFrames.size()) / seconds;

    std::printf ("%s, %d s:\n", rateName, seconds);
    print ("frames after their boundary", percentilesOf (frameErrors));
    print ("quarter frames after due", percentilesOf (quarterErrors));
    std::printf ("  messages per second          %.1f\n", messagesPerSecond);
    std::printf ("  wake-ups per second          stopped %.1f, running %.1f\n", stopped.wakeUpsPerSecond, running.wakeUpsPerSecond);
    std::printf ("  CPU of one core              stopped %.3f %%, running %.3f %%\n", 100.0 * stopped.cpuShare, 100.0 * running.cpuShare);
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    measure (0, "24 fps", 10);
    measure (1, "25 fps", 10);
    measure (2, "29.97 drop-frame", 10);
    measure (3, "30 fps", 10);
    return 0;
}
