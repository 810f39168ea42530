#pragma once

#include "MtcAssembler.h"
#include "core/clock/TimecodeClock.h"
#include "core/engine/TimecodeEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace mirelka
{

/** A DAW's timeline played through the engine, the LTC encoder and the clock as the
    plug-in runs them, block by block: a play head that moves `speed` samples of position per
    sample of audio (a playrate, half speed, shuttle, reverse, a transport slaved to an
    outside clock), reported in whole samples at each block's start, as a VST3 host does.
    The clock is ticked in simulated real time at every reading it asks to be woken at, so
    that what it sends is stamped with when it would leave.

    Keeps the LTC written, every frame the clock sends (Art-Net's packets) and MTC, and
    where the timeline stood at every sample, to hold each output to the timeline.
*/
struct TimelineRun
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    FrameRateIndex fps = 1;
    double startSeconds = 3600.0; ///< the timeline at the first sample
    double seconds = 4.0; ///< audio played
    std::function<double (double)> speedAt = [] (double)
    { return 1.0; }; ///< the play head's speed at an audio time
    /** A host that reports no position below zero (JUCE's VST3 wrapper) tells 0 there. */
    bool clampsBelowZero = false;
    bool offline = false;
    bool still = false;
    std::function<void (std::size_t block, double& timelineSamples)> beforeBlock; ///< moves the timeline at a block: a locate

    struct Sent
    {
        Timecode time;
        double atMs; ///< audio time, milliseconds since the first sample
        bool full = false; ///< an MTC full frame
    };

    struct Piece
    {
        int piece, nibble;
        double atMs;
    };

    std::vector<float> ltc;
    std::vector<double> timelineSeconds; ///< where the timeline stood at each sample (exact, not rounded)
    std::vector<Sent> frames; ///< each frame the clock sent, as Art-Net carries it
    std::vector<Sent> fullFrames;
    std::vector<Piece> pieces;

    /** The timeline's seconds at an audio time in milliseconds. */
    double timelineAtMs (double ms) const
    {
        const auto sample = std::clamp ((std::size_t) std::max (0.0, ms * 0.001 * sampleRate), (std::size_t) 0, timelineSeconds.size() - 1);
        return timelineSeconds[sample];
    }

    void run()
    {
        struct Recorder final : ClockOutputs
        {
            TimelineRun& run;
            explicit Recorder (TimelineRun& r)
                : run (r)
            {
            }
            double nowMs = 0;
            void frame (const Timecode& t, FrameRateIndex) override { run.frames.push_back ({ t, nowMs }); }
            void fullFrame (const Timecode& t, FrameRateIndex) override { run.fullFrames.push_back ({ t, nowMs, true }); }
            void quarterFrame (int piece, int nibble) override { run.pieces.push_back ({ piece, nibble, nowMs }); }
        } recorder (*this);

        TimecodeEngine engine;
        LtcEncoder encoder;
        TimecodeClockCore clock;
        ClockPlan taken;
        bool locked = false;

        EngineSettings settings;
        settings.chosenRate = FrameRateChoice::of (fps);
        settings.ltcenabled = settings.clockOutputsOn = settings.mtcOn = true;
        settings.still = still;

        const auto total = (std::size_t) std::llround (seconds * sampleRate);
        ltc.assign (total, 0.0f);
        timelineSeconds.resize (total);

        // The reading the engine asks for: the audio time of the block being decided.
        static double readingMs = 0;
        readingMs = 0;
        const auto readClock = +[]() noexcept
        { return readingMs; };

        auto timelineSamples = startSeconds * sampleRate;
        std::size_t blockIndex = 0;

        for (std::size_t done = 0; done < total; ++blockIndex)
        {
            if (beforeBlock)
                beforeBlock (blockIndex, timelineSamples);

            const auto count = (int) std::min ((std::size_t) blockSize, total - done);
            readingMs = 1000.0 * (double) done / sampleRate;

            EngineBlock block;
            const auto reported = clampsBelowZero ? std::max (0.0, timelineSamples) : timelineSamples;
            block.host.seconds = ((double) std::llround (reported) + 1.0) / sampleRate;
            block.host.playing = true;
            block.host.offline = offline;
            block.sampleRate = sampleRate;
            block.numSamples = count;
            block.readClockMs = readClock;

            const auto& decisions = engine.decide (block, settings);
            encoder.renderLtc (ltc.data() + done, count, decisions.ltc);
            followPlan (clock, taken, locked, decisions.clock);

            for (int i = 0; i < count; ++i)
            {
                timelineSeconds[done + (std::size_t) i] = (timelineSamples + 1.0) / sampleRate;
                timelineSamples += speedAt ((double) (done + (std::size_t) i) / sampleRate);
            }

            done += (std::size_t) count;

            // The clock wakes at each reading it is due, up to the next block's start.
            const auto untilMs = 1000.0 * (double) done / sampleRate;

            if (taken.running)
                for (int wakes = 0; wakes < 100000; ++wakes)
                {
                    // Woken a little past its due reading, as the clock's thread is.
                    const auto wakeMs = std::max (clock.nextDueMs (taken.rateIndex), recorder.nowMs) + 0.01;

                    if (! (wakeMs < untilMs))
                        break;

                    recorder.nowMs = wakeMs;
                    clock.tick (recorder.nowMs, taken.rateIndex, recorder);
                }
        }
    }

    /** Takes up a plan as the clock's thread does. */
    static void followPlan (TimecodeClockCore& clock, ClockPlan& taken, bool& locked, const ClockPlan& plan)
    {
        if (plan.lockId != taken.lockId || ! locked)
        {
            clock.lock (plan.lockPositionMs, plan.lockReadingMs, plan.speed);
            locked = true;
        }
        else if (plan.lockPositionMs != taken.lockPositionMs || plan.lockReadingMs != taken.lockReadingMs || plan.speed != taken.speed)
            clock.steer (plan.lockPositionMs, plan.lockReadingMs, plan.speed);

        if (plan.quarterFramesWanted && ! taken.quarterFramesWanted)
            clock.restartMtc();

        clock.setStill (plan.still ? std::optional<int> (plan.stillLabel) : std::nullopt);
        clock.setQuarterFramesWanted (plan.quarterFramesWanted);
        clock.setMtcByFullFrames (plan.mtcByFullFrames);
        taken = plan;
    }
};

} // namespace mirelka
