// Measures at real speed how the reader plug-in's outputs line up with the LTC it reads.
// For each of the six rates, the plug-in's own processor reads LTC rendered by the
// project's encoder from 01:00:00:00, with two locates at the source, in 10 ms blocks paced
// on their deadlines, and sends MTC to a destination in memory and Art-Net to loopback.
// Each input sample is placed on the clock as the block holding it arrived, plus its place
// in the block: that is where each frame begins in the input. Printed per rate: how long
// the reader took to lock (from the first sample of LTC to the first block it locked in),
// and how far from its frame's start in the input each Art-Net packet (as the kernel stamped
// its arrival) and each MTC full frame (as it was handed to the destination) left, as
// percentiles; beside them, how late a bare thread sleeping to 10 ms deadlines on the same
// clock woke up, in the same seconds: the system's own share of any lateness.
//
// Argument: seconds of LTC per rate (20 unless given).
//
// With "cases" first (mirelka-reader-timing cases [seconds]), it plays instead inputs that
// stray from clean LTC at its nominal speed (off speed, rate changes, hum, jumps, backward),
// offline and in real time, and prints what the outputs carried: see Cases.cpp.
//
// With "noise" first (mirelka-reader-timing noise [seconds]), it plays 25 fps LTC under white
// noise at 5, 6, 7 and 10 dB below it, four seeds each, offline: see Cases.cpp.
//
// With "failover" first (mirelka-reader-timing failover [seconds] [cuts]), it plays at each
// rate a main LTC cut for a second `cuts` times (4 unless given, in 70 s unless given)
// beside a backup LTC, and prints per output the frames lost or repeated.
#include "Cases.h"
#include "LtcDecoder.h"
#include "Percentiles.h"
#include "core/window/EditorText.h"
#include "outputs/DeadlineSleeper.h"
#include "reader/ReaderProcessor.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/LtcTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSamples = 480;
constexpr auto artNetAddress = "127.0.0.41";

double nowMs() { return mirelka::TimecodeGeneratorHiRes::readingMs(); }

/** Receives ArtTimeCode on loopback with the kernel's arrival stamps, moved onto the
    plug-in's clock (the kernel stamps in real time, the clock is monotonic).
*/
class ArtNetStamps final
{
public:
    struct Packet
    {
        int label = 0; ///< hh:mm:ss:ff counted at the nominal rate
        double atMs = 0;
    };

    explicit ArtNetStamps (int nominalFps)
        : fps (nominalFps)
    {
        socketHandle = ::socket (AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt (socketHandle, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof (on));
        ::setsockopt (socketHandle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));
        timeval timeout { 0, 100000 };
        ::setsockopt (socketHandle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons (6454);
        ::inet_pton (AF_INET, artNetAddress, &address.sin_addr);
        bound = ::bind (socketHandle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;

        timespec real {};
        ::clock_gettime (CLOCK_REALTIME, &real);
        realToClockMs = nowMs() - (1000.0 * (double) real.tv_sec + 1.0e-6 * (double) real.tv_nsec);
        receiving = std::thread ([this]
                                 { run(); });
    }

    ~ArtNetStamps()
    {
        running = false;
        receiving.join();
        ::close (socketHandle);
    }

    bool isBound() const { return bound; }

    std::vector<Packet> packets()
    {
        const std::scoped_lock locked (lock);
        return received;
    }

private:
    void run()
    {
        while (running)
        {
            unsigned char bytes[64];
            char control[256];
            iovec vector { bytes, sizeof (bytes) };
            msghdr message {};
            message.msg_iov = &vector;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof (control);

            if (::recvmsg (socketHandle, &message, 0) != 19)
                continue;

            for (auto* header = CMSG_FIRSTHDR (&message); header != nullptr; header = CMSG_NXTHDR (&message, header))
            {
                if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS)
                {
                    timespec stamp {};
                    std::memcpy (&stamp, CMSG_DATA (header), sizeof (stamp));
                    const auto atMs = 1000.0 * (double) stamp.tv_sec + 1.0e-6 * (double) stamp.tv_nsec + realToClockMs;
                    const std::scoped_lock locked (lock);
                    received.push_back ({ ((bytes[17] * 60 + bytes[16]) * 60 + bytes[15]) * fps + bytes[14], atMs });
                }
            }
        }
    }

    const int fps;
    int socketHandle = -1;
    bool bound = false;
    double realToClockMs = 0;
    std::atomic<bool> running { true };
    std::mutex lock;
    std::vector<Packet> received;
    std::thread receiving;
};

/** LTC from 01:00:00:00 at a rate, located at the source at a third and two thirds of the
    way: to 02:00:00:00, then to 00:30:00:00.
*/
std::vector<float> ltcWithLocates (mirelka::FrameRateIndex rate, double seconds)
{
    const auto fps = mirelka::frameRates[(std::size_t) rate].exactFps;
    std::vector<float> input;

    for (const auto hours : { 1.0, 2.0, 0.5 })
    {
        const auto part = mirelka::Transport { sampleRate, rate, hours * 3600.0 * fps }.render ((std::size_t) (seconds / 3.0 * sampleRate));
        input.insert (input.end(), part.begin(), part.end());
    }

    return input;
}

/** A label as hh:mm:ss:ff counted at the nominal rate, the form Art-Net carries. */
int labelOf (const mirelka::DecodedLtcFrame& frame, int fps) { return ((frame.hours * 60 + frame.minutes) * 60 + frame.seconds) * fps + frame.frames; }

void measure (mirelka::FrameRateIndex rate, double seconds)
{
    const auto& frameRate = mirelka::frameRates[(std::size_t) rate];
    const auto fps = frameRate.nominalFps;
    const auto input = ltcWithLocates (rate, seconds);
    const auto frames = mirelka::LtcDecoder (sampleRate / frameRate.exactFps).decode (input.data(), input.size());

    auto destinations = std::make_shared<InMemoryMidiDestinations> ([]
                                                                    { return nowMs(); });
    destinations->addDestination ("Desk", "desk");
    TimecodeReaderAudioProcessor processor (destinations);
    processor.setPlayConfigDetails (1, 1, sampleRate, blockSamples);
    processor.change (&ReaderSettings::midistring, juce::String ("Desk"));
    processor.getOutputs().updateMidiOutput();
    processor.change (&ReaderSettings::midienabled, true);
    processor.change (&ReaderSettings::artnetenabled, true);
    processor.change (&ReaderSettings::ip, juce::String (artNetAddress));

    ArtNetStamps artNet (fps);

    if (! artNet.isBound())
    {
        std::printf ("cannot receive on %s\n", artNetAddress);
        std::exit (1);
    }

    // A bare thread sleeping to 10 ms deadlines on the same clock, beside the run.
    std::vector<double> bareLateness;
    std::atomic<bool> playing { true };
    std::thread bare ([&]
                      {
                          DeadlineSleeper sleeper;
                          for (auto deadline = nowMs() + 10.0; playing; deadline += 10.0)
                          {
                              sleeper.sleepUntil (DeadlineSleeper::deadlineAtReading (deadline));
                              bareLateness.push_back (nowMs() - deadline);
                          } });

    std::vector<double> blockArrivalMs;
    std::vector<mirelka::ReadingState> blockStates;
    const auto startMs = nowMs() + 20.0;
    DeadlineSleeper pacing;

    for (std::size_t done = 0; done + blockSamples <= input.size(); done += blockSamples)
    {
        pacing.sleepUntil (DeadlineSleeper::deadlineAtReading (startMs + 1000.0 * (double) done / sampleRate));
        juce::AudioBuffer<float> buffer (1, blockSamples);
        buffer.copyFrom (0, 0, input.data() + done, blockSamples);
        juce::MidiBuffer midi;
        blockArrivalMs.push_back (nowMs());
        processor.processBlock (buffer, midi);
        blockStates.push_back (processor.reading().state);
    }

    playing = false;
    bare.join();
    std::this_thread::sleep_for (std::chrono::milliseconds (200));

    // Where each frame begins in the input, on the clock, by its label.
    const auto arrivalOf = [&] (std::size_t sample)
    {
        const auto block = std::min (sample / blockSamples, blockArrivalMs.size() - 1);
        return blockArrivalMs[block] + 1000.0 * (double) (sample - block * blockSamples) / sampleRate;
    };

    const auto frameStartMs = [&] (int label) -> std::optional<double>
    {
        for (const auto& frame : frames)
            if (labelOf (frame, fps) == label)
                return arrivalOf (frame.startSample);

        return std::nullopt;
    };

    std::vector<double> artNetOff, fullFrameOff;

    for (const auto& packet : artNet.packets())
        if (const auto start = frameStartMs (packet.label))
            artNetOff.push_back (std::abs (packet.atMs - *start));

    for (const auto& message : destinations->getSentMessages())
    {
        const auto& b = message.bytes;

        if (b.size() == 10 && b[0] == 0xf0 && b[4] == 0x01)
            if (const auto start = frameStartMs ((((b[5] & 0x1f) * 60 + b[6]) * 60 + b[7]) * fps + b[8]))
                fullFrameOff.push_back (std::abs (message.timeMs - *start));
    }

    const auto firstLocked = (std::size_t) (std::find (blockStates.begin(), blockStates.end(), mirelka::ReadingState::locked) - blockStates.begin());
    const auto lockMs = 1000.0 * (double) (firstLocked * blockSamples) / sampleRate;
    std::printf ("%s: locked %.1f ms (%.1f frames) after the LTC began, in its block\n", mirelka::EditorText::rateName (rate).c_str(), lockMs, lockMs * frameRate.exactFps / 1000.0);
    printPercentilesMs ("Art-Net packet from its frame's start", artNetOff);
    printPercentilesMs ("MTC full frame from its frame's start", fullFrameOff);
    printPercentilesMs ("bare sleeper's lateness", bareLateness);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc > 1 && std::string (argv[1]) == "failover")
    {
        measureFailover (argc > 2 ? std::atof (argv[2]) : 70.0, argc > 3 ? std::atoi (argv[3]) : 4);
        return 0;
    }

    if (argc > 1 && std::string (argv[1]) == "noise")
    {
        measureNoise (argc > 2 ? std::atof (argv[2]) : 20.0);
        return 0;
    }

    if (argc > 1 && std::string (argv[1]) == "cases")
    {
        measureCases (argc > 2 ? std::atof (argv[2]) : 20.0);
        return 0;
    }

    const auto seconds = argc > 1 ? std::atof (argv[1]) : 20.0;

    for (mirelka::FrameRateIndex rate = 0; rate < mirelka::numFrameRates; ++rate)
        measure (rate, seconds);

    return 0;
}
