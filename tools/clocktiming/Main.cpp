// Runs the real timecode clock for ten seconds at 25 fps and at 29.97 drop-frame and
// reports how far each frame message and each MTC quarter frame left from its ideal time,
// and how much CPU the clock's threads use while stopped and while running.
#include "core/TimecodeClock.h"
#include "outputs/TimecodeGeneratorHiRes.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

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

/** One run of the clock at a rate, from a position, for a duration. */
void measure (int rateIndex, const char* rateName, int seconds)
{
    mirelka::TimecodeGeneratorHiRes clock;
    std::mutex lock;
    std::vector<std::pair<double, int>> frames; // reading, label at the nominal rate
    std::vector<std::pair<double, int>> quarterFrames; // reading, piece
    std::vector<int> sequenceLabels;
    frames.reserve (1000);
    quarterFrames.reserve (4000);

    const auto fps = mirelka::nominalFps (rateIndex);

    clock.onFrame = [&] (juce::uint8 f, juce::uint8 s, juce::uint8 m, juce::uint8 h, juce::uint8)
    {
        const auto at = nowMs();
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
    const auto stoppedCpu = processCpuSeconds();
    sleepMs (3000);
    const auto stoppedShare = (processCpuSeconds() - stoppedCpu) / 3.0;

    const auto positionMs = 3600000.0 + 123.4; // inside a frame, an hour in
    const auto startReading = nowMs();
    const auto offsetMs = positionMs - startReading;
    const auto runningCpu = processCpuSeconds();
    clock.start (positionMs, rateIndex);
    sleepMs (seconds * 1000);
    clock.stop();
    const auto runningShare = (processCpuSeconds() - runningCpu) / seconds;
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

    std::printf ("%s, %d s:\n", rateName, seconds);
    print ("frames after their boundary", percentilesOf (frameErrors));
    print ("quarter frames after due", percentilesOf (quarterErrors));
    std::printf ("  CPU of one core: stopped %.3f %%, running %.3f %%\n", 100.0 * stoppedShare, 100.0 * runningShare);
    juce::ignoreUnused (startReading);
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    measure (1, "25 fps", 10);
    measure (2, "29.97 drop-frame", 10);
    return 0;
}
