#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

/** Plays a transport through a hosted plug-in, block by block, the way a host does:
    a play head of its own, optional changes at given times, and the output kept.
*/
namespace Renderer
{
/** Something that happens to the transport at a time (seconds since rendering began). */
struct TransportEvent
{
    enum class Kind
    {
        play,
        stop,
        locate, ///< the host position jumps to `seconds`
        set, ///< a state attribute changes: `key` = `value`, restored into the plug-in
        note, ///< a note-on, `noteNumber` at `velocity` on channel 1, at the next block's start
        rate, ///< the project's frame rate becomes `frameRate`, reported with its start time
        speed ///< the play head moves on `speed` samples of position per sample of audio
    };

    double atSeconds = 0;
    Kind kind = Kind::play;
    double seconds = 0;
    juce::String key, value;
    int noteNumber = 0, velocity = 0;
    juce::AudioPlayHead::FrameRate frameRate;
    double speed = 1.0;
};

/** Reads "T:play", "T:stop", "T:locate=S", "T:set=key=value", "T:note=N/V", "T:rate=FPS"
    (a project frame rate as parseFrameRate reads it) or "T:speed=X".
*/
std::optional<TransportEvent> parseEvent (const juce::String& text);

/** Reads a project frame rate: whole frames per second, then "/drop" or "/pulldown" or both,
    e.g. "30", "30/drop/pulldown" (29.97 drop-frame), "24/pulldown" (23.976).
*/
std::optional<juce::AudioPlayHead::FrameRate> parseFrameRate (const juce::String& text);

struct Options
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    double startSeconds = 0; ///< host position of the first sample
    /** Samples of position the play head moves per sample of audio while playing: a DAW's
        playrate, half speed, shuttle, reverse (negative); reported in whole samples.
    */
    double speed = 1.0;
    std::optional<juce::AudioPlayHead::FrameRate> projectFrameRate; ///< reported with the project's start, when set
    double projectStartSeconds = 0; ///< the project's start time (its SMPTE offset)
    double durationSeconds = 10;
    bool startPlaying = true;
    bool realTime = false; ///< paced in real time, so that the plug-in's clock outputs run
    int instances = 1; ///< instances of the plug-in playing the same transport side by side
    juce::StringPairArray settings; ///< state attributes set before rendering
    std::vector<TransportEvent> events;
    juce::File blockStampsFile; ///< where a real-time run writes its block stamps, if anywhere
    std::vector<float> input; ///< what every input channel carries from the first sample on, then silence
    std::vector<float> secondInput; ///< what the second input channel carries instead, where given
};

/** When a block paced in real time began: the system's wall clock, which another process
    (or, under Wine, a Linux one) can compare with its own receive stamps, and the host
    position of the block's first sample.
*/
struct BlockStamp
{
    double wallClockSeconds = 0;
    double hostSeconds = 0;
};

/** How a run went, for the host. */
struct RunReport
{
    double startedMs = 0; ///< juce::Time::getMillisecondCounterHiRes() as the first block began
    double cpuCores = 0; ///< CPU time of the whole process per second of wall time
    double longestBlockMs = 0; ///< the longest that all instances took over one block
    double blockBudgetMs = 0; ///< the audio one block holds
    std::vector<BlockStamp> blockStamps; ///< of every block, when paced in real time
};

/** Renders every instance through the same transport, block by block, and returns the
    first one's output in options.channels channels; empty with a reason on failure.
*/
std::optional<juce::AudioBuffer<float>> render (const std::vector<juce::AudioPluginInstance*>& instances, const Options& options, juce::String& error, RunReport* report = nullptr);

inline std::optional<juce::AudioBuffer<float>> render (juce::AudioPluginInstance& instance, const Options& options, juce::String& error, RunReport* report = nullptr)
{
    return render (std::vector<juce::AudioPluginInstance*> { &instance }, options, error, report);
}

/** Changes attributes of the plug-in's state and restores it, as a host restoring a
    project would. False when the plug-in's state is no XML block.
*/
bool changeSettings (juce::AudioPluginInstance& instance, const juce::StringPairArray& settings);

/** Writes 32-bit float WAV. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

/** Reads the first channel of a WAV file; empty when it cannot be read. */
std::optional<std::pair<std::vector<float>, double>> readWavFirstChannel (const juce::File& file);
} // namespace Renderer
