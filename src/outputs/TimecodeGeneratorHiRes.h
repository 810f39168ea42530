#pragma once

#include "../core/TimecodeClock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace mirelka
{

/** The millisecond clock that times MTC and Art-Net while the host plays.

    The audio thread locks it to a timecode position with start() and stops it with stop();
    in between it counts on its own and calls its callbacks at every frame boundary and
    whenever an MTC quarter-frame piece falls due.

    It is ticked by its own real-time thread, which sleeps until the next thing falls due
    (half a millisecond at most) and waits for start() while the clock is stopped, and by a
    1 ms high-resolution timer while running. Whichever holds the tick mutex ticks; the
    other skips its turn. The tick thread starts and stops the timer itself, because
    starting and stopping it creates and joins a thread, which the audio thread must not.
*/
class TimecodeGeneratorHiRes final : private juce::Thread, private juce::HighResolutionTimer
{
public:
    using FrameCallback = std::function<void (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours, juce::uint8 rateIndex)>;
    using TimeSource = std::function<double()>;

    /** Starts the tick thread; the clock itself is not running yet. The time source gives
        clock readings in milliseconds. [message thread]
    */
    explicit TimecodeGeneratorHiRes (TimeSource timeSource = []
                                     { return juce::Time::getMillisecondCounterHiRes(); });

    /** Ends all ticking first (see stopTicking). [message thread] */
    ~TimecodeGeneratorHiRes() override;

    /** Called once per due MTC quarter-frame piece. [clock thread] */
    std::function<void (int piece, int nibble)> onQuarterFrame;

    /** Called with the first frame after every start. [clock thread] */
    FrameCallback onFullFrame;

    /** Called at every frame boundary. [clock thread] */
    FrameCallback onFrame;

    /** Locks the clock to a timecode position in milliseconds and runs it; also when it
        runs already. Never blocks. [audio thread]
    */
    void start (double positionMs, int rateIndex) noexcept;

    /** Stops counting; pending pieces are discarded by the next start. [audio thread] */
    void stop() noexcept;

    /** [any thread] */
    bool isRunning() const noexcept { return running.load(); }

    /** [message thread, audio thread] */
    void setFrameRate (int rateIndex) noexcept { frameRateIndex = rateIndex; }

    /** [any thread] */
    int getFrameRate() const noexcept { return frameRateIndex.load(); }

    /** Stops the timer and the tick thread, so that no callback runs afterwards. The owner
        calls this before it releases anything the callbacks use. [message thread]
    */
    void stopTicking();

private:
    /** Hands the callbacks what a tick emits. */
    struct CallbackOutputs final : ClockOutputs
    {
        explicit CallbackOutputs (TimecodeGeneratorHiRes& ownerToCall)
            : owner (ownerToCall) {}

        void frame (const Timecode& time, int rateIndex) override;
        void fullFrame (const Timecode& time, int rateIndex) override;
        void quarterFrame (int piece, int nibble) override;

        TimecodeGeneratorHiRes& owner;
    };

    void run() override;
    void hiResTimerCallback() override;

    /** Ticks if no other source is ticking; returns the clock reading at which the next
        thing falls due. [clock thread]
    */
    double tryTick() noexcept;
    void wake() noexcept;

    TimeSource timeSource;
    CallbackOutputs outputs { *this };

    std::atomic<bool> hiResTimerEnabled { true };
    std::atomic<int> frameRateIndex { 0 };
    std::atomic<bool> running { false };
    std::atomic<bool> threadShouldRun { true };
    std::atomic<std::uint32_t> wakeups { 0 };

    // The lock position, published by start() for the next tick: written between two
    // increments of lockSequence, so that a tick that sees the same even count before
    // and after reading has a whole one.
    std::atomic<std::uint32_t> lockSequence { 0 };
    std::atomic<double> lockPositionMs { 0 };
    std::atomic<double> lockClockMs { 0 };
    std::uint32_t lockSequenceSeen = 0;

    std::mutex tickMutex;
    TimecodeClockCore core;
    bool hiResTimerRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeGeneratorHiRes)
};

} // namespace mirelka
