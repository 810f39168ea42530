#pragma once

#include "../core/clock/ClockPlan.h"
#include "../core/clock/Published.h"
#include "../core/clock/TestRun.h"
#include "../core/clock/TimecodeClock.h"
#include "../core/clock/TimecodeHandOver.h"
#include "DeadlineSleeper.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <limits>

namespace mirelka
{

/** The millisecond clock that times MTC and Art-Net.

    It runs the plan it was handed last (see ClockPlan): locked to a timecode position at a
    clock reading, it counts on its own and calls its callbacks at every frame boundary and
    whenever an MTC quarter-frame piece falls due; still at a label, it emits that label at
    every frame boundary. The audio thread hands it a plan with every block; a test run that
    the window starts is a request the clock runs on its own time, at once and also from a
    host that passes no block while stopped, until the run ends. The audio thread also hands
    it the MMC Locates and the MTC full frames that it decides, so that it sends those too:
    the audio thread itself never waits on a MIDI driver.

    One real-time thread does all the ticking and sending. While the clock runs it sleeps
    until the next frame starts or the next piece falls due, as a deadline on the monotonic
    clock it reads; while the clock is stopped it sleeps until woken. A changed plan, a
    Locate, a full frame and destruction wake it at once; a plan that only steers the
    clock onto a drifting source is taken up when the thread wakes next.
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

    /** Called with the first frame after every lock. [clock thread] */
    FrameCallback onFullFrame;

    /** Called at every frame boundary. [clock thread] */
    FrameCallback onFrame;

    /** Called with each Locate handed over by locate(), before anything else that is due
        when the thread wakes. [clock thread]
    */
    FrameCallback onLocate;

    /** Runs this plan from now on, while no test run is on; wakes the thread when the plan
        changed. Never waits and never allocates. [audio thread]
    */
    void follow (const ClockPlan& plan) noexcept;

    /** The plan the clock runs now: a test run's while one is on, else the one followed.
        [message thread]
    */
    ClockPlan plan() const noexcept { return clockPlanToRun (publishedPlan.read(), test.current()); }

    /** Starts a test run from a label at a rate, now, in place of one that is on, and wakes
        the thread to run it. [message thread]
    */
    TestRun::Run startTest (int startLabel, FrameRateChoice rate) noexcept;

    /** Ends the test run that is on, if one is: the clock takes up the plan followed.
        [any thread but the audio and clock threads]
    */
    void endTest() noexcept;

    /** Ends the test run an audio block saw, when the host's play takes over; a run started
        since goes on. Never waits. [audio thread]
    */
    void endTestOfBlock (const TestRun::Run& run) noexcept { test.end (run); }

    /** The test runs started and ended. [any thread] */
    const TestRun& testRun() const noexcept { return test; }

    /** Hands an MMC Locate to the tick thread and wakes it; a Locate not sent yet gives way
        to this one. Never blocks and never allocates. [audio thread]
    */
    void locate (const TimecodeHandOver::Message& message) noexcept;

    /** Hands an MTC full frame to the tick thread, to be sent by onFullFrame as a receiver's
        cue to a still position; as locate(). [audio thread]
    */
    void cueFullFrame (const TimecodeHandOver::Message& message) noexcept;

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
            : owner (ownerToCall)
        {
        }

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

    /** Takes up the plan handed over last and the test run started last, each unless one is
        being handed over right now. [clock thread]
    */
    void takeUpPlan() noexcept;

    /** Ticks the plan taken up and returns the clock reading at which the next thing falls
        due. [clock thread]
    */
    double tick() noexcept;

    CallbackOutputs outputs { *this };

    std::atomic<bool> threadShouldRun { true };
    DeadlineSleeper sleeper;

    Published<ClockPlan> publishedPlan; ///< [written by the audio thread]
    ClockPlan planPublished; ///< [audio thread]
    TestRun test;
    ClockPlan planFollowedSeen; ///< [clock thread]
    TestRun::Run testRunSeen; ///< [clock thread]
    ClockPlan planTakenUp; ///< [clock thread]
    bool lockTakenUp = false; ///< planTakenUp's lock is the core's [clock thread]
    double testLeftAtMs = -std::numeric_limits<double>::infinity(); ///< when the clock last left a test run [clock thread]
    bool steerDue = false; ///< planTakenUp steers the lock anew [clock thread]
    bool mtcRestartDue = false; ///< [clock thread]

    TimecodeHandOver locateHandOver, fullFrameHandOver;

    std::atomic<std::uint32_t> mtcRestartsRequested { 0 };
    std::uint32_t mtcRestartsSeen = 0;

    TimecodeClockCore core;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeGeneratorHiRes)
};

} // namespace mirelka
