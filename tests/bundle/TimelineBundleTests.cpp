// The built bundle, through JUCE's own VST3 wrapper, following a host's timeline at other
// speeds, backward, and through a count-in: LTC read by libltc with its direction, Art-Net
// received on loopback, each held to where the timeline stood.
#include "BuiltBundles.h"
#include "BundleProbe.h"
#include "RenderReceiving.h"
#include "Renderer.h"
#include "core/timecode/Timecode.h"
#include "support/ArtTimeCode.h"
#include "support/LibltcReader.h"
#include "support/LoopbackReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
/** Where a render's timeline stands at each sample (seconds, as the plug-in counts them:
    the sample after the one reported), from its start, speed and speed changes.
*/
std::vector<double> timelineOf (const Renderer::Options& options)
{
    const auto total = (std::size_t) std::llround (options.durationSeconds * options.sampleRate);
    std::vector<double> seconds (total);
    auto position = options.startSeconds * options.sampleRate;
    auto speed = options.speed;

    for (std::size_t i = 0; i < total; ++i)
    {
        for (const auto& event : options.events)
            if (event.kind == Renderer::TransportEvent::Kind::speed && (std::size_t) std::llround (event.atSeconds * options.sampleRate) == i)
                speed = event.speed;

        seconds[i] = (position + 1.0) / options.sampleRate;
        position += speed;
    }

    return seconds;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (const Renderer::Options& options)
{
    juce::String error;
    auto instance = BundleProbe::createInstance (builtBundles::generator, options.sampleRate, options.blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

Renderer::Options optionsOf (double speed, double seconds, int rateIndex = 1)
{
    Renderer::Options options;
    options.startSeconds = 3600.0;
    options.speed = speed;
    options.durationSeconds = seconds;
    options.channels = 1;
    options.settings.set ("ltcenabled", "1");
    options.settings.set ("fps", juce::String (rateIndex));
    options.settings.set ("fps2997", rateIndex == 2 ? "1" : "0");
    return options;
}
} // namespace

// Offline, every LTC frame libltc reads carries the label the timeline crosses at its
// middle, in the direction it moves there, and the frames cover the timeline but for its
// first block (taken at the pace of 1) and a frame at each turn.
TEST (BundleTimeline, LtcFollowsTheHostsSpeedAndDirection)
{
    struct Case
    {
        const char* what;
        Renderer::Options options;
    };

    auto changes = optionsOf (1.0, 6.0);
    changes.events = { *Renderer::parseEvent ("2:speed=0.5"), *Renderer::parseEvent ("4:speed=-1") };
    auto dropFrame = optionsOf (-1.0, 3.0, 2);
    dropFrame.sampleRate = 96000.0;
    dropFrame.blockSize = 8192;
    auto slow = optionsOf (0.25, 6.0);
    slow.sampleRate = 44100.0;
    slow.blockSize = 7;
    auto countIn = optionsOf (1.0, 4.0);
    countIn.startSeconds = -2.0;
    countIn.blockSize = 256;

    const Case cases[] = {
        { "half speed", optionsOf (0.5, 4.0) },
        { "shuttle 2", optionsOf (2.0, 3.0) },
        { "reverse", optionsOf (-1.0, 3.0) },
        { "1, 0.5, -1", changes },
        { "reverse, 96 kHz, 29.97 drop-frame, blocks of 8192", dropFrame },
        { "0.25, 44.1 kHz, blocks of 7", slow },
        { "a count-in from -2 s", countIn },
    };

    for (const auto& [what, options] : cases)
    {
        SCOPED_TRACE (what);
        const auto instance = createInstance (options);
        ASSERT_NE (instance, nullptr);

        juce::String error;
        const auto audio = Renderer::render (*instance, options, error);
        ASSERT_TRUE (audio.has_value()) << error;

        const std::vector<float> samples (audio->getReadPointer (0), audio->getReadPointer (0) + audio->getNumSamples());
        const auto timeline = timelineOf (options);
        const auto rateIndex = options.settings["fps"].getIntValue();
        const auto fps = mirelka::frameRates[(std::size_t) rateIndex].exactFps;
        const auto spf = (int) std::lround (options.sampleRate / fps / std::abs (options.speed));

        // JUCE's VST3 wrapper reports no position below zero, but 0: a count-in holds there,
        // and nothing goes out until the timeline passes zero.
        auto read = 0, off = 0, wrongWay = 0, beforeZero = 0;
        auto crossed = 0.0;

        for (auto i = (std::size_t) options.blockSize + 1; i < timeline.size(); ++i)
            if (timeline[i] > 0.0)
                crossed += std::abs (timeline[i] - timeline[i - 1]) * fps;

        for (const auto& [frame, time] : readWithLibltc (samples, spf))
        {
            if (std::min (frame.off_start, frame.off_end) < options.blockSize)
                continue;

            const auto middle = (std::size_t) ((frame.off_start + frame.off_end) / 2);
            const auto expected = mirelka::labelToTimecode (mirelka::positionToLabel (timeline[middle], rateIndex), rateIndex);
            const auto backward = timeline[std::min (middle + 10, timeline.size() - 1)] < timeline[middle - 10];
            ++read;
            beforeZero += timeline[std::min (frame.off_start, frame.off_end)] < 0.0 ? 1 : 0;
            off += expected == mirelka::Timecode { time.hours, time.mins, time.secs, time.frame } ? 0 : 1;
            wrongWay += (frame.reverse != 0) == backward ? 0 : 1;
        }

        std::cout << "[ timeline ] " << what << ": " << read << " LTC frames read, " << off << " off, " << wrongWay << " the wrong way, of " << crossed << " crossed\n";
        EXPECT_EQ (off, 0);
        EXPECT_EQ (wrongWay, 0);
        EXPECT_EQ (beforeZero, 0);
        EXPECT_GE (read, crossed - 6.0);
    }
}

// In real time, each Art-Net packet arrives just after the timeline enters its frame, at
// half speed and backward, frame after frame, one packet a frame.
TEST (BundleTimeline, ArtNetLeavesAsTheTimelineEntersEachFrame)
{
    for (const auto speed : { 0.5, -1.0 })
    {
        SCOPED_TRACE (speed);
        auto options = optionsOf (speed, 2.0);
        options.realTime = true;
        options.settings.set ("artnetenabled", "1");
        options.settings.set ("ip", "127.0.0.17");

        const auto instance = createInstance (options);
        ASSERT_NE (instance, nullptr);
        LoopbackReceiver receiver ("127.0.0.17");
        ASSERT_TRUE (receiver.isBound());

        const auto [rendered, error, report, packets] = renderReceiving (*instance, options, receiver);
        ASSERT_TRUE (rendered.has_value()) << error;

        // Past the first block, each label one on from the last in the direction of play,
        // arriving after the moment the timeline entered it.
        const auto firstBlockMs = 1000.0 * options.blockSize / options.sampleRate;
        std::vector<double> afterEntering;
        std::optional<int> lastLabel;

        for (const auto& datagram : packets)
        {
            const auto packet = readArtTimeCode (datagram.bytes);
            ASSERT_TRUE (packet.has_value());
            const auto sinceStartMs = datagram.atMs - report.startedMs;

            if (sinceStartMs < firstBlockMs + 5.0)
                continue;

            const auto label = packet->label();

            if (lastLabel.has_value())
            {
                EXPECT_EQ (label - *lastLabel, speed > 0.0 ? 1 : -1) << sinceStartMs;
            }

            lastLabel = label;

            // The timeline enters a frame at its start forward, at its end backward.
            const auto enteredSeconds = (speed > 0.0 ? label : label + 1) / 25.0;
            const auto enteredMs = (enteredSeconds - options.startSeconds - 1.0 / options.sampleRate) * 1000.0 / speed;
            afterEntering.push_back (sinceStartMs - enteredMs);
        }

        ASSERT_GE (afterEntering.size(), (std::size_t) (2.0 * 25.0 * std::abs (speed) - 4.0));
        std::sort (afterEntering.begin(), afterEntering.end());
        const auto median = afterEntering[afterEntering.size() / 2];
        RecordProperty ("median_ms_after_entering_at_speed_" + juce::String (speed).toStdString(), juce::String (median, 3).toStdString());
        std::cout << "[ timeline ] Art-Net at speed " << speed << ": median " << median << " ms after the timeline entered the frame\n";
        // Room for a busy machine waking the receiving thread late; a frame is 40 ms.
        EXPECT_NEAR (median, 0.0, 5.0);
        EXPECT_GT (afterEntering.front(), -5.0);
    }
}
