/*
 * Drives hosted plug-in instances through a scripted transport offline or paced to the clock, and
 * turns the text forms of events and frame rates into the values that script needs. The render
 * loop owns the play head and applies due events between blocks, so that instances see one fixed
 * position throughout a block. Layout and state are settled before preparation, and the play head
 * is detached after the last block because it lives on the render call's stack. State changes take
 * one path whether they come before rendering or as an event: read the state, edit its XML, write
 * it back. Two WAV helpers store a result and load a channel, which can serve as input.
 */
#include "Renderer.h"

#include "BundleProbe.h"
#include "KernelCounters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Renderer
{
namespace
{
/** The transport the plug-in sees: a position in samples that moves on while playing, and
    the project's frame rate and start time, when given (a VST3 host passes both or none).
*/
class HostPlayHead final : public juce::AudioPlayHead
{
public:
    // Builds a fresh snapshot from the fields on each call. The render loop alters those fields
    // between blocks, so several calls during one processBlock agree.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (timeInSamples);
        info.setTimeInSeconds ((double) timeInSamples / sampleRate);

        if (projectFrameRate.has_value())
        {
            info.setFrameRate (*projectFrameRate);
            info.setEditOriginTime (projectStartSeconds);
        }

        return info;
    }

    bool playing = false;
    juce::int64 timeInSamples = 0;
    double sampleRate = 48000.0;
    std::optional<FrameRate> projectFrameRate;
    double projectStartSeconds = 0;
};

// Rounds to the nearest sample, since a product such as 0.1 * 44100 may land a hair below 4410 and
// truncation would lose a sample. Event times and the total length share this rounding, so a block
// cut for an event ends exactly where the event falls due.
juce::int64 samplesAt (double seconds, double sampleRate)
{
    return (juce::int64) std::llround (seconds * sampleRate);
}
} // namespace

std::optional<juce::AudioPlayHead::FrameRate> parseFrameRate (const juce::String& text)
{
    auto parts = juce::StringArray::fromTokens (text, "/", {});

    // containsOnly is true for an empty string, so text such as "/drop" needs the separate check
    // for an empty first part.
    if (parts.isEmpty() || ! parts[0].containsOnly ("0123456789") || parts[0].isEmpty())
        return std::nullopt;

    auto rate = juce::AudioPlayHead::FrameRate().withBaseRate (parts[0].getIntValue());

    // Suffixes may come in either order; any other word rejects the whole text. The with... calls
    // return a changed copy, which is why the result is assigned back.
    for (int i = 1; i < parts.size(); ++i)
    {
        if (parts[i] == "drop")
            rate = rate.withDrop();
        else if (parts[i] == "pulldown")
            rate = rate.withPullDown();
        else
            return std::nullopt;
    }

    return rate;
}

std::optional<TransportEvent> parseEvent (const juce::String& text)
{
    // Splits at the first colon, so a value in "2:set=name=a:b" keeps its own colon. Text without
    // a colon leaves the action empty and falls through to the final rejection.
    const auto time = text.upToFirstOccurrenceOf (":", false, false);
    const auto action = text.fromFirstOccurrenceOf (":", false, false);

    // With no minus sign among the accepted characters, an event can't be placed before the start
    // of rendering.
    if (! time.containsOnly ("0123456789.") || time.isEmpty())
        return std::nullopt;

    TransportEvent event;
    event.atSeconds = time.getDoubleValue();

    if (action == "play")
        event.kind = TransportEvent::Kind::play;
    else if (action == "stop")
        event.kind = TransportEvent::Kind::stop;
    else if (action.startsWith ("locate="))
    {
        event.kind = TransportEvent::Kind::locate;
        event.seconds = action.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
    }
    else if (action.startsWith ("set=") && action.fromFirstOccurrenceOf ("set=", false, false).contains ("="))
    {
        // The key ends at the next equals sign and the value takes the rest: "set=name=a=b" gives
        // key "name" and value "a=b".
        const auto assignment = action.fromFirstOccurrenceOf ("set=", false, false);
        event.kind = TransportEvent::Kind::set;
        event.key = assignment.upToFirstOccurrenceOf ("=", false, false);
        event.value = assignment.fromFirstOccurrenceOf ("=", false, false);
    }
    else if (action.startsWith ("note=") && action.containsChar ('/'))
    {
        const auto note = action.fromFirstOccurrenceOf ("note=", false, false);
        event.kind = TransportEvent::Kind::note;
        event.noteNumber = note.upToFirstOccurrenceOf ("/", false, false).getIntValue();
        event.velocity = note.fromFirstOccurrenceOf ("/", false, false).getIntValue();

        // Accepts 0 to 127 for both. Velocity 0 passes on purpose of the MIDI rule that a note-on
        // with it counts as a note-off, so "note=60/0" ends note 60.
        if (! juce::isPositiveAndBelow (event.noteNumber, 128) || ! juce::isPositiveAndBelow (event.velocity, 128))
            return std::nullopt;
    }
    else if (action.startsWith ("speed="))
    {
        const auto speed = action.fromFirstOccurrenceOf ("speed=", false, false);

        if (! speed.containsOnly ("-0123456789.") || speed.isEmpty())
            return std::nullopt;

        event.kind = TransportEvent::Kind::speed;
        event.speed = speed.getDoubleValue();
    }
    else if (action.startsWith ("rate="))
    {
        const auto rate = parseFrameRate (action.fromFirstOccurrenceOf ("rate=", false, false));

        if (! rate.has_value())
            return std::nullopt;

        event.kind = TransportEvent::Kind::rate;
        event.frameRate = *rate;
    }
    else
        return std::nullopt;

    return event;
}

bool changeSettings (juce::AudioPluginInstance& instance, const juce::StringPairArray& settings)
{
    const auto state = BundleProbe::readComponentState (instance);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml == nullptr)
        return false;

    // Attributes go on the root element: an existing one is replaced, a new one added, and the
    // rest return to the plug-in as they were read.
    for (const auto& key : settings.getAllKeys())
        xml->setAttribute (key, settings[key]);

    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    BundleProbe::writeComponentState (instance, changed);
    return true;
}

// Needs at least one instance, because the first one determines the buffer's channels. Each
// failure return comes before any prepareToPlay, so there are no resources to release on that
// path.
std::optional<juce::AudioBuffer<float>> render (const std::vector<juce::AudioPluginInstance*>& instances, const Options& options, juce::String& error, RunReport* report)
{
    for (auto* instance : instances)
    {
        // This is a copy; edits to it reach the plug-in through setBusesLayout below. Only the
        // first bus in each direction is changed.
        auto layout = instance->getBusesLayout();

        if (layout.outputBuses.isEmpty())
        {
            error = "the plug-in has no output bus";
            return std::nullopt;
        }

        layout.getChannelSet (false, 0) = juce::AudioChannelSet::canonicalChannelSet (options.channels);

        // An effect takes as many channels in as it puts out.
        if (! layout.inputBuses.isEmpty())
            layout.getChannelSet (true, 0) = juce::AudioChannelSet::canonicalChannelSet (options.channels);

        if (! instance->setBusesLayout (layout))
        {
            error = "the plug-in does not take " + juce::String (options.channels) + " output channels";
            return std::nullopt;
        }

        // Without settings the state isn't touched, so a plug-in whose state is no XML can still
        // be rendered.
        if (options.settings.size() > 0 && ! changeSettings (*instance, options.settings))
        {
            error = "the plug-in's state could not be changed";
            return std::nullopt;
        }
    }

    HostPlayHead playHead;
    playHead.sampleRate = options.sampleRate;
    playHead.playing = options.startPlaying;
    // The position moves on in fractions of a sample at another speed; the play head
    // reports it in whole samples, as a host does.
    auto positionSamples = options.startSeconds * options.sampleRate;
    auto speed = options.speed;
    playHead.timeInSamples = std::llround (positionSamples);
    playHead.projectFrameRate = options.projectFrameRate;
    playHead.projectStartSeconds = options.projectStartSeconds;

    for (auto* instance : instances)
    {
        instance->setNonRealtime (! options.realTime);
        instance->setPlayHead (&playHead);
        instance->prepareToPlay (options.sampleRate, options.blockSize);
    }

    // Sorted in a copy, as the options are const. The stable sort keeps events of equal time in
    // the order given, so a stop and a locate at the same second apply in that order.
    auto events = options.events;
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
                      { return a.atSeconds < b.atSeconds; });
    std::size_t nextEvent = 0;

    const auto totalSamples = samplesAt (options.durationSeconds, options.sampleRate);
    juce::AudioBuffer<float> output (options.channels, (int) totalSamples);
    const auto inputChannels = instances.front()->getTotalNumInputChannels();
    // processBlock works in place, so the buffer must hold the larger of the input and output
    // counts; options.channels is included because the copy to the output reads that many.
    juce::AudioBuffer<float> block (std::max ({ instances.front()->getTotalNumOutputChannels(), inputChannels, options.channels }), options.blockSize);
    // Note events gather in `notes` until the next block; `midi` is the working copy handed to
    // each instance.
    juce::MidiBuffer midi, notes;
    auto longestBlockMs = 0.0;
    // Both clocks start after preparation, which keeps its cost out of the report.
    const auto startedCpuSeconds = KernelCounters::processCpuSeconds();
    const auto startedMs = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 done = 0; done < totalSamples;)
    {
        // Events happen between blocks; a block that would cross one ends at it.
        while (nextEvent < events.size() && samplesAt (events[nextEvent].atSeconds, options.sampleRate) <= done)
        {
            const auto& event = events[nextEvent++];

            switch (event.kind)
            {
                case TransportEvent::Kind::play:
                    playHead.playing = true;
                    break;
                case TransportEvent::Kind::stop:
                    playHead.playing = false;
                    break;
                case TransportEvent::Kind::locate:
                    // Sets the fractional position as well as the reported one, since later blocks
                    // advance from the former.
                    positionSamples = event.seconds * options.sampleRate;
                    playHead.timeInSamples = std::llround (positionSamples);
                    break;
                case TransportEvent::Kind::speed:
                    speed = event.speed;
                    break;
                case TransportEvent::Kind::set:
                {
                    juce::StringPairArray change;
                    change.set (event.key, event.value);

                    for (auto* instance : instances)
                        changeSettings (*instance, change);

                    break;
                }
                case TransportEvent::Kind::note:
                    notes.addEvent (juce::MidiMessage::noteOn (1, event.noteNumber, (juce::uint8) event.velocity), 0);
                    break;
                case TransportEvent::Kind::rate:
                    playHead.projectFrameRate = event.frameRate;
                    break;
            }
        }

        // With 512-sample blocks at 48 kHz and an event at 0.02 s (sample 960), the blocks are
        // 512, then 960 - 512 = 448, and the next starts on the event. Events due by `done` were
        // consumed above, so the distance to the next is at least one sample and the loop moves
        // on.
        auto count = std::min ((juce::int64) options.blockSize, totalSamples - done);

        if (nextEvent < events.size())
            count = std::min (count, samplesAt (events[nextEvent].atSeconds, options.sampleRate) - done);

        // The last argument keeps the allocation when a block is shorter. Old contents don't
        // matter, as the block is cleared for each instance.
        block.setSize (block.getNumChannels(), (int) count, false, false, true);
        const auto blockStartMs = juce::Time::getMillisecondCounterHiRes();

        if (options.realTime && report != nullptr)
            report->blockStamps.push_back ({ std::chrono::duration<double> (std::chrono::system_clock::now().time_since_epoch()).count(),
                                             (double) playHead.timeInSamples / options.sampleRate });

        // The others first, so that the buffer ends up holding the first one's output.
        for (auto it = instances.rbegin(); it != instances.rend(); ++it)
        {
            // The block still holds the previous instance's output; clearing and refilling gives
            // every instance the same input.
            block.clear();

            for (int channel = 0; channel < inputChannels; ++channel)
            {
                const auto& input = channel == 1 && ! options.secondInput.empty() ? options.secondInput : options.input;

                // Copies what is left of the input and leaves the rest silent: of 700 samples, the
                // second 512-sample block gets 188.
                if (done < (juce::int64) input.size())
                    block.copyFrom (channel, 0, input.data() + done, (int) std::min (count, (juce::int64) input.size() - done));
            }

            // Copied anew for each instance, because processBlock may change the MIDI buffer it is
            // given.
            midi = notes;
            (*it)->processBlock (block, midi);
        }

        // Cleared once all instances have had the notes, so that each is sent in a single block.
        notes.clear();

        longestBlockMs = std::max (longestBlockMs, juce::Time::getMillisecondCounterHiRes() - blockStartMs);

        for (int channel = 0; channel < options.channels; ++channel)
            output.copyFrom (channel, (int) done, block, channel, 0, (int) count);

        done += count;

        if (playHead.playing)
        {
            // Accumulates unrounded: at speed 0.3, two blocks of 512 reach 153.6 and 307.2,
            // reported as 154 and 307. Adding up rounded steps would give 308 and drift further.
            positionSamples += speed * (double) count;
            playHead.timeInSamples = std::llround (positionSamples);
        }

        if (options.realTime)
        {
            // Due times count from the start of the run, not from the previous block, so sleep
            // errors don't add up and a late block shortens the next wait.
            const auto dueMs = startedMs + 1000.0 * (double) done / options.sampleRate;
            const auto waitMs = dueMs - juce::Time::getMillisecondCounterHiRes();

            if (waitMs > 0)
                std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (waitMs));
        }
    }

    if (report != nullptr)
    {
        const auto wallSeconds = 0.001 * (juce::Time::getMillisecondCounterHiRes() - startedMs);
        report->startedMs = startedMs;
        // Three CPU seconds over two wall seconds give 1.5, so the figure can exceed 1 when
        // several threads run.
        report->cpuCores = (KernelCounters::processCpuSeconds() - startedCpuSeconds) / wallSeconds;
        report->longestBlockMs = longestBlockMs;
        // The budget of a full block, about 10.67 ms for 512 samples at 48 kHz; blocks cut short
        // at an event hold less.
        report->blockBudgetMs = 1000.0 * options.blockSize / options.sampleRate;
    }

    for (auto* instance : instances)
    {
        instance->releaseResources();
        // The play head is a local of this function, so an instance must not keep its address
        // after the return.
        instance->setPlayHead (nullptr);
    }

    return output;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // A JUCE file output stream opens an existing file at its end, so without the deletion new
    // audio would follow the old contents.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    // The writer takes over the stream only when creation succeeds. Until then the unique_ptr
    // keeps it, so the failure return below still frees it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

std::optional<std::pair<std::vector<float>, double>> readWavFirstChannel (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes the released stream; `true` has it deleted if the format can't open it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return std::nullopt;

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Reads the entire file into memory, with integer formats converted to float. The result pairs
    // channel 0 with the file's own sample rate; no resampling takes place.
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return std::pair { std::vector<float> (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples()), reader->sampleRate };
}
} // namespace Renderer
