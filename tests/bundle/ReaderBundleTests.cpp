// The reader's bundle as a host loads it: an effect of its own beside the generator, the
// generator's LTC render read and sent on as Art-Net, label for label, each frame leaving
// when it begins in the input, and regenerated off speed the same offline as in real time.
#include "BuiltBundles.h"
#include "BundleProbe.h"
#include "LtcDecoder.h"
#include "Renderer.h"
#include "support/ArtTimeCode.h"
#include "support/LibltcReader.h"
#include "support/LoopbackReceiver.h"
#include "support/Varispeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <tuple>

namespace
{
int label25 (const mirelka::DecodedLtcFrame& frame) { return ((frame.hours * 60 + frame.minutes) * 60 + frame.seconds) * 25 + frame.frames; }

/** The generator bundle's LTC at 25 fps from three frames before 01:00:00:00 (the turn of
    the second tells the reader the rate), its first channel; none, with the error, where it
    could not be rendered.
*/
std::optional<std::vector<float>> generatorsLtc (double seconds, juce::String& error)
{
    auto generator = BundleProbe::createInstance (builtBundles::generator, 48000.0, 512, error);

    if (generator == nullptr)
        return std::nullopt;

    Renderer::Options ltc;
    ltc.startSeconds = 3600.0 - 0.12;
    ltc.durationSeconds = seconds;
    ltc.settings.set ("ltcenabled", "1");
    ltc.settings.set ("fps", "1");
    const auto rendered = Renderer::render (*generator, ltc, error);

    if (! rendered.has_value())
        return std::nullopt;

    return std::vector<float> (rendered->getReadPointer (0), rendered->getReadPointer (0) + rendered->getNumSamples());
}
} // namespace

TEST (BundleReader, AnEffectOfItsOwnBesideTheGenerator)
{
    juce::String error;
    const auto reader = BundleProbe::describe (builtBundles::reader, error);
    ASSERT_TRUE (reader.has_value()) << error;
    EXPECT_EQ (reader->factory.vendor, "Mirelka");
    ASSERT_EQ (reader->classes.size(), 2u);

    for (const auto& c : reader->classes)
    {
        EXPECT_EQ (c.name, "MirelkaTimecode Reader");
        EXPECT_EQ (c.subCategories, "Fx");
        // Bytes 8..15 of the ids are the ASCII codes "Rlka" and "Rdlt": not the generator's.
        EXPECT_TRUE (c.classId.endsWith ("526C6B6152646C74")) << c.classId;
    }

    ASSERT_EQ (reader->audioInputs.size(), 1u);
    ASSERT_EQ (reader->audioOutputs.size(), 1u);
    EXPECT_TRUE (reader->eventInputs.empty());

    for (const auto& layout : reader->layouts)
        EXPECT_EQ (layout.accepted, layout.inputChannels == layout.outputChannels) << layout.inputChannels << " in, " << layout.outputChannels << " out";
}

// Two seconds of the generator's LTC at 25 fps from 01:00:00:00, played into the reader in
// real time: Art-Net carries the frames read in order, from within a few frames of the
// input's start to the freewheel's end, each packet leaving when its frame begins in the
// input as its samples reach the plug-in.
TEST (BundleReader, SendsTheGeneratorsLtcOnAsArtNet)
{
    juce::String error;
    const auto rendered = generatorsLtc (2.0, error);
    ASSERT_TRUE (rendered.has_value()) << error;

    Renderer::Options options;
    options.input = *rendered;
    const auto inputFrames = mirelka::LtcDecoder (1920.0).decode (options.input.data(), options.input.size());
    ASSERT_GE (inputFrames.size(), 48u);

    auto reader = BundleProbe::createInstance (builtBundles::reader, 48000.0, 512, error);
    ASSERT_NE (reader, nullptr) << error;
    LoopbackReceiver receiver ("127.0.0.32");
    ASSERT_TRUE (receiver.isBound());

    options.realTime = true;
    options.durationSeconds = 2.8;
    options.settings.set ("artnetenabled", "1");
    options.settings.set ("ip", "127.0.0.32");

    std::vector<LoopbackReceiver::Datagram> packets;
    std::atomic<bool> playEnded { false };
    std::thread receiving ([&]
                           { packets = receiver.receiveUntilFinished ([&]
                                                                      { return playEnded.load(); }); });
    Renderer::RunReport report;
    const auto played = Renderer::render (*reader, options, error, &report);
    playEnded = true;
    receiving.join();
    ASSERT_TRUE (played.has_value()) << error;
    ASSERT_GE (packets.size(), 50u);

    const auto first = label25 (inputFrames.front());
    EXPECT_GE (label25Of (packets.front().bytes), first + 2);
    EXPECT_LE (label25Of (packets.front().bytes), first + 8);
    // The freewheel's ten frames after the last frame read.
    EXPECT_GE (label25Of (packets.back().bytes), label25 (inputFrames.back()) + 9);
    EXPECT_LE (label25Of (packets.back().bytes), label25 (inputFrames.back()) + 12);
    std::vector<double> lateness;

    for (std::size_t i = 0; i < packets.size(); ++i)
    {
        const auto label = label25Of (packets[i].bytes);

        if (i > 0)
        {
            EXPECT_EQ (label, label25Of (packets[i - 1].bytes) + 1) << "packet " << i;
        }

        const auto inInput = std::find_if (inputFrames.begin(), inputFrames.end(), [label] (const auto& f)
                                           { return label25 (f) == label; });

        if (inInput != inputFrames.end())
            lateness.push_back (packets[i].atMs - (report.startedMs + 1000.0 * (double) inInput->startSample / options.sampleRate));
    }

    ASSERT_GE (lateness.size(), 40u);
    std::sort (lateness.begin(), lateness.end());
    const auto median = lateness[lateness.size() / 2];
    RecordProperty ("median_ms", juce::String (median, 3).toStdString());
    RecordProperty ("max_ms", juce::String (lateness.back(), 3).toStdString());
    // Room for a busy machine waking the receiving thread late; a frame late is 40 ms.
    EXPECT_NEAR (median, 0.0, 5.0);
}

// The generator's LTC played 3 % slow into the reader's bundle, regenerated: rendered
// offline (as an export or a bounce does) and in real time, the output is the same sample
// for sample, and libltc reads in it only the input's labels, each frame in the middle of
// the input's frame of that label.
TEST (BundleReader, RegeneratesAnOffSpeedInputTheSameOfflineAsInRealTime)
{
    juce::String error;
    const auto rendered = generatorsLtc (4.0, error);
    ASSERT_TRUE (rendered.has_value()) << error;

    const auto play = mirelka::VarispeedPlay::of (*rendered, 3 * 48000, 48000.0, [] (double)
                                                  { return 0.97; });

    Renderer::Options options;
    options.input = play.samples;
    options.durationSeconds = 3.0;
    options.settings.set ("regenerate", "1");
    std::vector<std::vector<float>> outputs;

    for (const auto realTime : { false, true })
    {
        auto reader = BundleProbe::createInstance (builtBundles::reader, 48000.0, 512, error);
        ASSERT_NE (reader, nullptr) << error;
        options.realTime = realTime;
        const auto regenerated = Renderer::render (*reader, options, error);
        ASSERT_TRUE (regenerated.has_value()) << error;
        outputs.emplace_back (regenerated->getReadPointer (0), regenerated->getReadPointer (0) + regenerated->getNumSamples());
    }

    EXPECT_TRUE (outputs[0] == outputs[1]) << "offline and real time differ";

    const auto framesOf = [] (const std::vector<float>& samples)
    { return readWithLibltc (samples, (int) (1920.0 / 0.97)); };

    const auto input = framesOf (play.samples);
    const auto sent = framesOf (outputs[0]);
    ASSERT_GE (sent.size(), 50u);

    for (const auto& frame : sent)
    {
        const auto middle = (frame.frame.off_start + frame.frame.off_end) / 2;
        const auto same = std::find_if (input.begin(), input.end(), [&] (const auto& in)
                                        { return in.frame.off_start <= middle && middle < in.frame.off_end; });
        ASSERT_NE (same, input.end()) << "a frame where the input has none";
        EXPECT_EQ (std::tuple (frame.time.hours, frame.time.mins, frame.time.secs, frame.time.frame), std::tuple (same->time.hours, same->time.mins, same->time.secs, same->time.frame));
    }
}
