// Heap allocations on the threads that must never wait for the allocator's lock: the host's
// audio thread in processBlock, and the clock's thread while it sends MTC, MMC and Art-Net,
// in the generator and in the reader; and every call on the audio thread that can wait for
// another thread (locks, condition waits, sleeps, yields, futex waits), while states are
// restored on another thread.
#include "core/timecode/TimecodeMessages.h"
#include "outputs/RefilledMidiMessages.h"
#include "processor/PluginProcessor.h"
#include "reader/ReaderProcessor.h"
#include "support/LtcTransport.h"
#include "support/TestPlayHead.h"
#include "support/ThreadHeapAllocations.h"
#include "support/ThreadWaits.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <linux/futex.h>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
/** One MIDI destination, "Desk", whose ports keep what each send saw without allocating:
    the message's length and the allocations the sending thread had made by then.
*/
class RecordingDestinations final : public MidiDestinations
{
public:
    struct Send
    {
        std::size_t length = 0;
        std::uint64_t allocationsOfSendingThread = 0;
    };

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return { juce::MidiDeviceInfo ("Desk", "desk") }; }

    std::unique_ptr<MidiOutputPort> openDevice (const juce::String&) override { return std::make_unique<Port> (*this); }

    /** The sends so far, in order. [any thread] */
    std::vector<Send> sends() const { return { records.begin(), records.begin() + (std::ptrdiff_t) count.load() }; }

    /** How many of the sends so far had this length. [any thread] */
    std::ptrdiff_t sendsOfLength (std::size_t length) const
    {
        const auto sent = sends();
        return std::count_if (sent.begin(), sent.end(), [length] (const Send& send)
                              { return send.length == length; });
    }

private:
    class Port final : public MidiOutputPort
    {
    public:
        explicit Port (RecordingDestinations& recordIn)
            : owner (recordIn)
        {
        }

        juce::String getName() const override { return "Desk"; }
        juce::String getIdentifier() const override { return "desk"; }

        void sendMessageNow (std::span<const std::uint8_t> message) override
        {
            // One sending thread at a time, the clock's: the count is published after its record.
            const auto index = owner.count.load();

            if (index < owner.records.size())
            {
                owner.records[index] = { message.size(), ThreadHeapAllocations::ofThisThread() };
                owner.count = index + 1;
            }
        }

    private:
        RecordingDestinations& owner;
    };

    std::array<Send, 8192> records {};
    std::atomic<std::size_t> count { 0 };
};

/** What the calls of processBlock made on the audio thread, added up. */
struct AudioThreadCalls
{
    std::uint64_t allocations = 0;
    ThreadWaits::Counts waits;

    void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        const auto allocationsBefore = ThreadHeapAllocations::ofThisThread();
        const auto waitsBefore = ThreadWaits::ofThisThread();
        processor.processBlock (buffer, midi);
        waits += ThreadWaits::ofThisThread() - waitsBefore;
        allocations += ThreadHeapAllocations::ofThisThread() - allocationsBefore;
    }
};

/** Restores a state block on a thread of its own every few milliseconds, as a host may
    while it plays, until destroyed.
*/
class RestoringThread final
{
public:
    RestoringThread (juce::AudioProcessor& processor, juce::MemoryBlock state)
        : thread ([this, &processor, block = std::move (state)]
                  {
                      while (! done)
                      {
                          processor.setStateInformation (block.getData(), (int) block.getSize());
                          ++restores;
                          std::this_thread::sleep_for (std::chrono::milliseconds (15));
                      } })
    {
    }

    ~RestoringThread()
    {
        done = true;
        thread.join();
    }

    std::atomic<int> restores { 0 };

private:
    std::atomic<bool> done { false };
    std::thread thread;
};

/** The state a processor saves now. */
juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

// The counts see every kind of wait this thread makes, and a wake apart from them.
TEST (ProcessorAllocations, TheWaitCountsSeeEachKindOfWait)
{
    std::mutex mutex;
    std::atomic<int> word { 0 };
    const auto before = ThreadWaits::ofThisThread();

    mutex.lock();
    mutex.unlock();
    std::this_thread::sleep_for (std::chrono::microseconds (10));
    std::this_thread::yield();
    syscall (SYS_futex, &word, FUTEX_WAIT_PRIVATE, 1, nullptr, nullptr, 0); // the word is 0: returns at once
    syscall (SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);

    const auto counted = ThreadWaits::ofThisThread() - before;
    EXPECT_EQ (counted.mutexLocks, 1u);
    EXPECT_EQ (counted.sleeps, 1u);
    EXPECT_EQ (counted.yields, 1u);
    EXPECT_EQ (counted.futexWaits, 1u);
    EXPECT_EQ (counted.wakes, 1u);
    EXPECT_EQ (counted.waits(), 4u);

    // A byte to a pipe that cannot block wakes its reader; to one that can, it may wait.
    int ends[2] {};
    ASSERT_EQ (pipe (ends), 0);
    const char byte = 1;
    const auto beforeWrites = ThreadWaits::ofThisThread();
    EXPECT_EQ (write (ends[1], &byte, 1), 1);
    fcntl (ends[1], F_SETFL, O_NONBLOCK);
    EXPECT_EQ (write (ends[1], &byte, 1), 1);
    const auto writes = ThreadWaits::ofThisThread() - beforeWrites;
    EXPECT_EQ (writes.blockingWrites, 1u);
    EXPECT_EQ (writes.wakes, 1u);
    close (ends[0]);
    close (ends[1]);
}

// Played in real time, so that the clock sends while the transport runs: MIDI control notes
// move the offset while playing, the transport stops and moves while stopped (Locates), the
// chosen rate changes between rounds, a test run goes while the transport stands, and from
// the third round on the project's rate and start time are followed as the host changes them.
TEST (ProcessorAllocations, NoneOnTheAudioThreadNorOnTheClockThread)
{
    constexpr std::size_t quarterFrame = 2, fullFrame = 10, locate = 13, userBits = 15;
    constexpr int rounds = 6;

    auto destinations = std::make_shared<RecordingDestinations>();
    TimeCodeGeneratorAudioProcessor processor (destinations);
    TestPlayHead playHead;
    processor.setPlayConfigDetails (0, 2, 48000.0, 480);
    processor.prepareToPlay (48000.0, 480);
    processor.setPlayHead (&playHead);
    processor.change (&Settings::ltcenabled, true);
    processor.change (&Settings::midienabled, true);
    processor.change (&Settings::mmcenabled, true);
    processor.change (&Settings::artnetenabled, true);
    processor.change (&Settings::ip, "127.0.0.20"); // nothing listens there
    processor.change (&Settings::offsetenabled, true);
    processor.change (&Settings::userBits, "2026-12-13 +01:00"); // a message of their own after each full frame
    processor.change (&Settings::midistring, "Desk");
    ASSERT_TRUE (processor.getOutputs().midiOutput.isOpen());

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    juce::int64 samples = 3600 * 48000;
    // Each round plays its timeline at a speed of its own: the nominal pace, half, reverse,
    // a shuttle that quarter frames follow and one they cannot.
    constexpr std::array speeds { 1.0, 0.5, -1.0, 2.0, 4.0, 1.0 };
    auto speed = 1.0;
    AudioThreadCalls audioThread;
    RestoringThread restoring (processor, stateOf (processor));

    // The count sees what this thread allocates (a pointer the compiler must keep).
    const auto beforeProbe = ThreadHeapAllocations::ofThisThread();
    void* volatile probe = std::malloc (16);
    std::free (probe);
    ASSERT_EQ (ThreadHeapAllocations::ofThisThread() - beforeProbe, 1u);

    const auto block = [&] (bool playing, int controlNote)
    {
        midi.clear();

        if (controlNote >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, controlNote, (juce::uint8) 7), 0);

        playHead.playing = playing;
        playHead.timeInSamples = samples - 1;

        audioThread.process (processor, buffer, midi);

        if (playing)
            samples += std::llround (480 * speed);

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    };

    static_assert (speeds.size() == rounds);

    for (int round = 0; round < rounds; ++round)
    {
        speed = speeds[(std::size_t) round];

        for (int i = 0; i < 30; ++i)
            block (true, i == 15 ? round % 4 : -1); // seconds, minutes, hours or reset

        block (false, -1); // stopped: a Locate
        samples += 48000;
        block (false, -1); // moved: another
        block (false, 0);

        // Standing, a test run, then the standing frame held with Still in every other round.
        processor.change (&Settings::still, round % 2 == 1);
        processor.startTest();

        for (int i = 0; i < 10; ++i)
            block (false, -1);

        processor.endTest();
        block (false, -1);
        processor.chooseFrameRate ((round + 2) % mirelka::numFrameRates);

        processor.change (&Settings::followProject, round >= 2);
        playHead.frameRateBase = std::array { 30, 25, 60, 0 }[(std::size_t) round % 4];
        playHead.projectStartSeconds = 3570.0 * round;
    }

    EXPECT_TRUE (waitUntil ([&]
                            { return destinations->sendsOfLength (locate) >= 2 * rounds; }))
        << destinations->sendsOfLength (locate) << " Locates";

    EXPECT_EQ (audioThread.allocations, 0u);
    EXPECT_EQ (audioThread.waits.waits(), 0u) << audioThread.waits.mutexLocks << " locks, " << audioThread.waits.conditionWaits << " condition waits, "
                                              << audioThread.waits.sleeps << " sleeps, " << audioThread.waits.yields << " yields, " << audioThread.waits.futexWaits << " futex waits, " << audioThread.waits.blockingWrites << " blocking writes";
    EXPECT_GT (audioThread.waits.wakes, 0u) << "the clock is woken, without a wait";
    EXPECT_GT (restoring.restores, 20);

    const auto sends = destinations->sends();
    ASSERT_GE (destinations->sendsOfLength (fullFrame), rounds);
    ASSERT_GE (destinations->sendsOfLength (userBits), rounds);
    ASSERT_GE (destinations->sendsOfLength (quarterFrame), 100);
    EXPECT_EQ (sends.back().allocationsOfSendingThread, sends.front().allocationsOfSendingThread)
        << "over " << sends.size() << " sends";

    processor.setPlayHead (nullptr);
}

// The reader played in real time, reading a main and a backup LTC (the same on both channels),
// regenerating it on both and sending MTC with the input's user bits and Art-Net: LTC that
// locks, a dropout past the freewheel, LTC at another place, the same played backward, and
// noise, first at 48 kHz, then at 44.1 kHz, where the reader starts afresh.
TEST (ProcessorAllocations, NoneOnTheReadersAudioThreadNorOnItsClockThread)
{
    constexpr std::size_t quarterFrame = 2, fullFrame = 10, userBits = 15;

    auto destinations = std::make_shared<RecordingDestinations>();
    TimecodeReaderAudioProcessor processor (destinations);
    processor.change (&ReaderSettings::regenerate, true);
    processor.change (&ReaderSettings::backupLtc, true);
    processor.change (&ReaderSettings::ltcChannel, (int) mirelka::LtcChannel::both);
    processor.change (&ReaderSettings::midienabled, true);
    processor.change (&ReaderSettings::artnetenabled, true);
    processor.change (&ReaderSettings::ip, juce::String ("127.0.0.20")); // nothing listens there
    processor.change (&ReaderSettings::midistring, juce::String ("Desk"));
    ASSERT_TRUE (processor.getOutputs().midiOutput.isOpen());

    AudioThreadCalls audioThread;
    RestoringThread restoring (processor, stateOf (processor));

    for (const auto sampleRate : { 48000.0, 44100.0 })
    {
        mirelka::Transport first { sampleRate, 1, 89997.0 }; // the turn of a second tells the rate
        first.userBits = *mirelka::readUserBits ("0A1B2C3D").bits;
        const mirelka::Transport elsewhere { sampleRate, 1, 180000.0 };
        const auto second = (std::size_t) sampleRate;

        auto input = first.render (second);
        input.resize (input.size() + second, 0.0f);
        const auto located = elsewhere.render (second);
        input.insert (input.end(), located.begin(), located.end());
        input.insert (input.end(), located.rbegin(), located.rend());
        std::srand (7);

        for (std::size_t i = 0; i < second / 2; ++i)
            input.push_back ((float) std::rand() / (float) RAND_MAX - 0.5f);

        const auto blockSize = (int) (sampleRate / 100.0);
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (std::size_t done = 0; done + (std::size_t) blockSize <= input.size(); done += (std::size_t) blockSize)
        {
            buffer.copyFrom (0, 0, input.data() + done, blockSize);
            buffer.copyFrom (1, 0, input.data() + done, blockSize);

            audioThread.process (processor, buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    EXPECT_EQ (audioThread.allocations, 0u);
    EXPECT_EQ (audioThread.waits.waits(), 0u) << audioThread.waits.mutexLocks << " locks, " << audioThread.waits.conditionWaits << " condition waits, "
                                              << audioThread.waits.sleeps << " sleeps, " << audioThread.waits.yields << " yields, " << audioThread.waits.futexWaits << " futex waits, " << audioThread.waits.blockingWrites << " blocking writes";
    EXPECT_GT (audioThread.waits.wakes, 0u) << "the clock is woken, without a wait";
    EXPECT_GT (restoring.restores, 20);

    const auto sends = destinations->sends();
    ASSERT_GE (destinations->sendsOfLength (fullFrame), 4);
    ASSERT_GE (destinations->sendsOfLength (userBits), 2);
    ASSERT_GE (destinations->sendsOfLength (quarterFrame), 100);
    EXPECT_EQ (sends.back().allocationsOfSendingThread, sends.front().allocationsOfSendingThread)
        << "over " << sends.size() << " sends";
}

// The system's port hands JUCE each send's bytes in a message kept for their length.
TEST (ProcessorAllocations, RefilledMessagesHoldEachSendWithoutAllocating)
{
    RefilledMidiMessages messages;
    const auto quarterFrame = mirelka::TimecodeMessages::mtcQuarterFrame (7, 2);
    const auto fullFrame = mirelka::TimecodeMessages::mtcFullFrame ({ 1, 2, 3, 4 }, 1);
    const auto locate = mirelka::TimecodeMessages::mmcLocate ({ 23, 59, 59, 29 }, 2);
    const std::vector<std::span<const std::uint8_t>> sends { quarterFrame, fullFrame, locate, fullFrame, quarterFrame };
    std::uint64_t allocations = 0;

    for (const auto bytes : sends)
    {
        const auto before = ThreadHeapAllocations::ofThisThread();
        const auto& message = messages.holding (bytes);
        allocations += ThreadHeapAllocations::ofThisThread() - before;
        EXPECT_EQ (std::vector<std::uint8_t> (message.getRawData(), message.getRawData() + message.getRawDataSize()),
                   std::vector<std::uint8_t> (bytes.begin(), bytes.end()));
    }

    EXPECT_EQ (allocations, 0u);

    const std::vector<std::uint8_t> longer (RefilledMidiMessages::longest + 4, 0x7f);
    EXPECT_EQ (messages.holding (longer).getRawDataSize(), (int) longer.size());
}
