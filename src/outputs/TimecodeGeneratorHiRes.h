#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace mirelka
{

/** The millisecond clock that times MTC and Art-Net while the host plays.

    The audio thread locks it to a timecode position with start() and stops it with stop();
    in between it counts on its own and calls its callbacks at every frame boundary. It is
    ticked by its own real-time thread and, while running, by a 1 ms high-resolution timer;
    whichever holds the tick mutex ticks, the other skips its turn.
*/
class TimecodeGeneratorHiRes final : private juce::Thread, private juce::HighResolutionTimer
{
public:
    using FrameCallback = std::function<void (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours, juce::uint8 rateIndex)>;

    /** Starts the tick thread; the clock itself is not running yet. [message thread] */
    TimecodeGeneratorHiRes();

    /** Ends all ticking first (see stopTicking). [message thread] */
    ~TimecodeGeneratorHiRes() override;

    /** Called once per due MTC quarter-frame piece. [clock thread] */
    std::function<void (int piece, int nibble)> onQuarterFrame;

    /** Called with the first frame after every start. [clock thread] */
    FrameCallback onFullFrame;

    /** Called at every frame boundary. [clock thread] */
    FrameCallback onFrame;

    /** Locks the clock to a timecode position in milliseconds. [audio thread] */
    void start (double positionMs, int rateIndex);

    /** [audio thread] */
    void stop();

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
    void run() override;
    void hiResTimerCallback() override;
    void tick();

    std::atomic<bool> hiResTimerEnabled { true };
    std::atomic<int> frameRateIndex { 0 };
    std::atomic<bool> running { false };
    std::atomic<bool> threadShouldRun { true };
    std::mutex tickMutex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeGeneratorHiRes)
};

} // namespace mirelka
