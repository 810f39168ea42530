#pragma once

#include "../core/TestRun.h"
#include "../core/TimecodeClock.h"
#include "../core/TimecodeHandOver.h"
#include "DeadlineSleeper.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <limits>
#include <optional>

namespace mirelka
{

/** The millisecond clock that times MTC and Art-Net while the host plays.

    The audio thread locks it to a timecode position with start() and stops it with stop();
    in between it counts on its own and calls its callbacks at every frame boundary and
    whenever an MTC quarter-frame piece falls due. The audio thread also hands it the MMC
    Locates and the MTC full frames of a standing transport that it decides, so that it
    sends those too: the audio thread itself never waits on a MIDI driver. Held at a label,
    it emits that label at every frame boundary, for timecode while the transport stands.
    A test run, started from the window, runs it on its own from a start label, in place of
    what the audio thread asked for, until the run ends.

    One real-time thread does all the ticking and sending. While the clock runs it sleeps until the next
    frame starts or the next piece falls due, as a deadline on the monotonic clock it reads;
    while the clock is stopped it sleeps until woken. start(), stop(), locate(), a rate
    change, a change of whether quarter frames are wanted, and destruction wake it at once.
*/
class TimecodeGeneratorHiRes final : private juce::Thread
{
public:
    using FrameCallback = std::function<void (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours, juce::uint8 rateIndex)>;

    /** Starts the tick thread; the clock itself is not running yet. [message thread] */
    TimecodeGeneratorHiRes();

    /** Ends all ticking first (see stopTicking). [message thread] */
    ~TimecodeGeneratorHiRes() override;

    /** Starts a thread as the clock starts its own: at real-time priority, or at the
        highest normal one where real time is refused. [message thread]
    */
    static void startAtClockPriority (juce::Thread& thread);

    /** The clock reading, in milliseconds of the system's monotonic clock. [any thread] */
    static double readingMs() noexcept;

    /** Called once per due MTC quarter-frame piece. [clock thread] */
    std::function<void (int piece, int nibble)> onQuarterFrame;

    /** Called with the first frame after every start. [clock thread] */
    FrameCallback onFullFrame;

    /** Called at every frame boundary. [clock thread] */
    FrameCallback onFrame;

    /** Called with each Locate handed over by locate(), before anything else that is due
        when the thread wakes. [clock thread]
    */
    FrameCallback onLocate;

    /** Locks the clock to a timecode position in milliseconds, where the host is at the
        clock reading atReadingMs (now, unless given), and runs it; also when it runs
        already. Never blocks. [audio thread]
    */
    void start (double positionMs, FrameRateIndex rateIndex, double atReadingMs = readingMs()) noexcept;

    /** Stops counting; pending pieces are discarded by the next start. [audio thread] */
    void stop() noexcept;

    /** Hands an MMC Locate to the tick thread and wakes it; a Locate not sent yet gives way
        to this one. Never blocks and never allocates. [audio thread]
    */
    void locate (const Timecode& time, FrameRateIndex rateIndex) noexcept;

    /** Hands an MTC full frame to the tick thread, to be sent by onFullFrame as a receiver's
        cue to a standing position; as locate(). [audio thread]
    */
    void cueFullFrame (const Timecode& time, FrameRateIndex rateIndex) noexcept;

    /** While running, emits this label at every frame boundary instead of the frames as they
        come, without MTC (see TimecodeClockCore::hold); none lets them run on. [audio thread]
    */
    void hold (std::optional<int> label) noexcept { heldLabel = label.value_or (notHeld); }

    /** [any thread] */
    bool isRunning() const noexcept { return running.load(); }

    /** Starts a test run: the clock counts from the start of a label at a rate, from now,
        with MTC from a full frame as at a start, whatever start(), stop() and hold() ask
        for, until the run ends. A run that is on starts again. [message thread]
    */
    void startTest (int startLabel, FrameRateChoice rate) noexcept;

    /** Ends the test run: the clock goes back to what start(), stop() and hold() asked
        for, with MTC from a full frame when it runs. [any thread]
    */
    void endTest() noexcept;

    /** The test run that is on, if one is. [any thread] */
    std::optional<TestRun::Run> currentTest() const noexcept { return testRun.current(); }

    /** [message thread, audio thread] */
    void setFrameRate (FrameRateIndex rateIndex) noexcept;

    /** [any thread] */
    int getFrameRate() const noexcept { return frameRateIndex.load(); }

    /** Whether MTC quarter frames are wanted (they are unless told otherwise): without
        them the thread wakes for frames only. Wanted again, they restart (see restartMtc).
        [audio thread]
    */
    void setQuarterFramesWanted (bool wanted) noexcept;

    /** MTC starts again from the next frame, with a full frame, as at a start; the clock
        keeps its lock, so frames go on without a break. For a receiver that may have lost
        the stream: a MIDI port opened anew while the clock runs. [any thread]
    */
    void restartMtc() noexcept;

    /** Stops the tick thread, so that no callback runs afterwards. The owner calls this
        before it releases anything the callbacks use. [message thread]
    */
    void stopTicking();

private:
    /** Hands the callbacks what a tick emits. */
    struct CallbackOutputs final : ClockOutputs
    {
        explicit CallbackOutputs (TimecodeGeneratorHiRes& ownerToCall)
            : owner (ownerToCall) {}

        void frame (const Timecode& time, FrameRateIndex rateIndex) override;
        void fullFrame (const Timecode& time, FrameRateIndex rateIndex) override;
        void quarterFrame (int piece, int nibble) override;

        TimecodeGeneratorHiRes& owner;
    };

    void run() override;

    /** Calls a frame callback, if there is one, with a timecode's fields. [clock thread] */
    static void call (const FrameCallback& callback, const Timecode& time, FrameRateIndex rateIndex);

    /** Sends the Locate and the full frame handed over, if there are. [clock thread] */
    void sendWhatWasHandedOver();

    /** Takes up a new lock position, of the test run when one is on, ticks, and returns
        the clock reading at which the next thing falls due. [clock thread]
    */
    double tick (const std::optional<TestRun::Run>& test) noexcept;

    /** Locks the core to the lock position that start() published, if it is new or the
        core followed a test run; false while start() is writing it. [clock thread]
    */
    bool followHostLock() noexcept;

    CallbackOutputs outputs { *this };

    std::atomic<int> frameRateIndex { 0 };
    std::atomic<bool> running { false };
    std::atomic<bool> quarterFramesWanted { true };
    std::atomic<bool> threadShouldRun { true };
    DeadlineSleeper sleeper;

    // The lock position, published by start() for the next tick: written between two
    // increments of lockSequence, so that a tick that sees the same even count before
    // and after reading has a whole one.
    std::atomic<std::uint32_t> lockSequence { 0 };
    std::atomic<double> lockPositionMs { 0 };
    std::atomic<double> lockClockMs { 0 };
    std::uint32_t lockSequenceSeen = 0;

    TestRun testRun;
    std::optional<std::uint32_t> testRunFollowed; ///< the run the core is locked to, if any

    TimecodeHandOver locateHandOver, fullFrameHandOver;

    static constexpr int notHeld = std::numeric_limits<int>::min();
    std::atomic<int> heldLabel { notHeld };

    std::atomic<std::uint32_t> mtcRestartsRequested { 0 };
    std::uint32_t mtcRestartsSeen = 0;

    TimecodeClockCore core;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeGeneratorHiRes)
};

} // namespace mirelka
