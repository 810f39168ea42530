/*
 * Runs a VST3 bundle from the command line as a host would, with one command per run: describe it,
 * render or play it, save its state, open its window, or decode LTC from a WAV file. Control goes
 * from main, which matches the argument count and the first word, to one function per command,
 * whose return value is the exit code: 0 for success, 1 for a failure explained on the console, 2
 * for bad usage. Plug-in instances come from BundleProbe, audio and settings go through Renderer,
 * and each instance lives no longer than the command that created it. The JUCE initialiser in main
 * has to outlive them all.
 */
#include "BundleProbe.h"
#include "LtcDecoder.h"
#include "Renderer.h"
#include "Usage.h"

#if defined(_WIN32)
    #include <windows.h>
#else
    #include <malloc.h>
#endif

#include <iostream>
#include <vector>

namespace
{
// Returns 2, so that a script can tell a wrong command line from a command that ran and failed
// with 1.
int printUsage()
{
    std::cerr << hostUsage;
    return 2;
}

/** What a host learns from an instance it created through JUCE's VST3 hosting. */
juce::String describeInstance (juce::AudioPluginInstance& instance)
{
    const auto description = instance.getPluginDescription();
    const auto state = BundleProbe::readComponentState (instance);
    // Null unless the block starts with JUCE's own marker for XML state. The length stored after
    // the marker bounds the text, so the bytes the wrapper appends don't disturb the parsing.
    const auto stateXml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    juce::StringArray lines;
    lines.add ("instance: \"" + instance.getName() + "\" by \"" + description.manufacturerName + "\", version \"" + description.version + "\", category \"" + description.category + "\"" + (description.isInstrument ? ", instrument" : ""));
    lines.add ("  output channels " + juce::String (instance.getTotalNumOutputChannels()) + ", input channels " + juce::String (instance.getTotalNumInputChannels()));
    lines.add ("  parameters " + juce::String (instance.getParameters().size()) + (instance.getParameters().contains (instance.getBypassParameter()) ? ", the bypass among them" : ""));
    lines.add (juce::String ("  accepts MIDI ") + (instance.acceptsMidi() ? "yes" : "no") + ", produces MIDI " + (instance.producesMidi() ? "yes" : "no") + ", tail " + juce::String (instance.getTailLengthSeconds()) + " s, editor " + (instance.hasEditor() ? "yes" : "no"));
    // This size still counts the wrapper's trailing data, so it can be larger than the file the
    // state command writes from the same plug-in.
    lines.add ("  state (" + juce::String ((int) state.getSize()) + " bytes): " + (stateXml != nullptr ? stateXml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String ("not XML")));
    return lines.joinIntoString ("\n");
}

/** A new instance of the bundle's plug-in at 48 kHz, or null after saying why not. */
std::unique_ptr<juce::AudioPluginInstance> createInstanceOrSayWhy (const juce::File& bundle)
{
    juce::String error;
    auto instance = BundleProbe::createInstance (bundle, 48000.0, 512, error);

    if (instance == nullptr)
        std::cerr << error << "\n";

    return instance;
}

// Looks at the bundle twice: first through the raw VST3 interfaces, then as an instance made by
// JUCE's hosting. A bundle that fails the first look is not instantiated for the second, but what
// the first look found stays printed when the second fails.
int info (const juce::File& bundle)
{
    juce::String error;
    const auto description = BundleProbe::describe (bundle, error);

    if (! description.has_value())
    {
        std::cerr << error << "\n";
        return 1;
    }

    std::cout << BundleProbe::format (*description) << "\n";

    auto instance = createInstanceOrSayWhy (bundle);

    if (instance == nullptr)
        return 1;

    std::cout << describeInstance (*instance) << "\n";
    return 0;
}

/** A state attribute given as KEY=VALUE. */
void addSetting (juce::StringPairArray& settings, const juce::String& keyAndValue)
{
    // Splits at the first equals sign only, so "a=b=c" sets a to "b=c", and "a=" sets a to an
    // empty text. A key given twice keeps its last value.
    settings.set (keyAndValue.upToFirstOccurrenceOf ("=", false, false), keyAndValue.fromFirstOccurrenceOf ("=", false, false));
}

/** Reads the render options that follow the positional arguments; false on a bad one. */
bool parseOptions (const juce::StringArray& args, int first, Renderer::Options& options)
{
    for (int i = first; i < args.size(); ++i)
    {
        const auto& option = args[i];
        const auto hasValue = i + 1 < args.size();
        const auto value = hasValue ? args[i + 1] : juce::String();

        // The one option without a value, so it is handled before the check for a missing one and
        // may stand last on the line.
        if (option == "--stopped")
        {
            options.startPlaying = false;
            continue;
        }

        if (! hasValue)
            return false;

        // Steps onto the value, so that the loop's own increment moves on to the next option. With
        // "--rate 44100 --block 256" the loop sees index first, then first + 2.
        ++i;

        if (option == "--rate")
            options.sampleRate = value.getDoubleValue();
        else if (option == "--block")
            options.blockSize = value.getIntValue();
        else if (option == "--channels")
            options.channels = value.getIntValue();
        else if (option == "--start")
            options.startSeconds = value.getDoubleValue();
        else if (option == "--speed")
            options.speed = value.getDoubleValue();
        else if (option == "--frame-rate")
        {
            options.projectFrameRate = Renderer::parseFrameRate (value);

            if (! options.projectFrameRate.has_value())
                return false;
        }
        else if (option == "--project-start")
            options.projectStartSeconds = value.getDoubleValue();
        else if (option == "--duration")
            options.durationSeconds = value.getDoubleValue();
        else if (option == "--stamps")
            options.blockStampsFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--instances")
            options.instances = value.getIntValue();
        else if (option == "--input" || option == "--second-input")
        {
            // An effect's input, such as LTC for the reader: the file's first channel, on
            // every input channel or, for the second, on the second channel in its place.
            const auto input = Renderer::readWavFirstChannel (juce::File::getCurrentWorkingDirectory().getChildFile (value));

            if (! input.has_value())
                return false;

            (option == "--input" ? options.input : options.secondInput) = input->first;
        }
        else if (option == "--set" && value.contains ("="))
            addSetting (options.settings, value);
        else if (option == "--at")
        {
            const auto event = Renderer::parseEvent (value);

            if (! event.has_value())
                return false;

            options.events.push_back (*event);
        }
        else
            return false;
    }

    // Text that is no number reads as 0 in JUCE, so "--rate abc" or "--duration abc" is turned
    // down here rather than where it is parsed.
    return options.sampleRate > 0 && options.blockSize > 0 && (options.channels == 1 || options.channels == 2) && options.durationSeconds > 0 && options.instances >= 1;
}

// Serves both render and play: play sets realTime and may pass an empty File, which means that no
// audio is written. All instances are created before any audio runs, and if one cannot be created
// the whole command fails.
int render (const juce::File& bundle, const juce::File& wav, const Renderer::Options& options)
{
    juce::String error;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    // Borrowed pointers in the form the renderer takes. The vector above keeps ownership and must
    // outlive the rendering.
    std::vector<juce::AudioPluginInstance*> playing;

    for (int i = 0; i < options.instances; ++i)
    {
        instances.push_back (BundleProbe::createInstance (bundle, options.sampleRate, options.blockSize, error));

        if (instances.back() == nullptr)
        {
            std::cerr << error << "\n";
            return 1;
        }

        playing.push_back (instances.back().get());
    }

    Renderer::RunReport report;
    const auto audio = Renderer::render (playing, options, error, &report);

    if (! audio.has_value())
    {
        std::cerr << error << "\n";
        return 1;
    }

    if (wav != juce::File() && ! Renderer::writeWav (wav, *audio, options.sampleRate))
    {
        std::cerr << "cannot write " << wav.getFullPathName() << "\n";
        return 1;
    }

    if (options.blockStampsFile != juce::File())
    {
        juce::String lines;

        // One line per block, the wall clock first and the host's time second, both in seconds to
        // the microsecond.
        for (const auto& stamp : report.blockStamps)
            lines << juce::String (stamp.wallClockSeconds, 6) << " " << juce::String (stamp.hostSeconds, 6) << "\n";

        if (! options.blockStampsFile.replaceWithText (lines))
        {
            std::cerr << "cannot write " << options.blockStampsFile.getFullPathName() << "\n";
            return 1;
        }
    }

    std::cout << "rendered " << options.durationSeconds << " s at " << options.sampleRate << " Hz" << (wav != juce::File() ? " into " + wav.getFullPathName() : juce::String()) << "\n";

    if (options.realTime)
        std::cout << juce::String::formatted ("%d instance(s): CPU %.1f %% of one core; longest audio block %.3f ms of its %.3f ms\n",
                                              options.instances,
                                              100.0 * report.cpuCores,
                                              report.longestBlockMs,
                                              report.blockBudgetMs);

    return 0;
}

// Exits with 1 when no frame is found, so a script can use it as a test that a file carries LTC.
int decode (const juce::File& wav, double fps)
{
    const auto audio = Renderer::readWavFirstChannel (wav);

    if (! audio.has_value() || fps <= 0)
    {
        std::cerr << "cannot read " << wav.getFullPathName() << "\n";
        return 1;
    }

    const auto& [samples, sampleRate] = *audio;
    // The decoder is given the nominal length of one LTC frame in samples: a 48000 Hz file at 25
    // fps makes 1920.
    const auto frames = mirelka::LtcDecoder (sampleRate / fps).decode (samples.data(), samples.size());

    // Has to come before the summary below, which takes the first and last frame and would be
    // undefined on an empty list.
    if (frames.empty())
    {
        std::cout << "no LTC found\n";
        return 1;
    }

    const auto text = [] (const mirelka::DecodedLtcFrame& f)
    {
        // A semicolon before the frame number marks drop-frame, as in 01:00:00;02.
        return juce::String::formatted ("%02d:%02d:%02d%c%02d", f.hours, f.minutes, f.seconds, f.dropFrame ? ';' : ':', f.frames);
    };

    std::cout << frames.size() << " LTC frames, first " << text (frames.front()) << " at sample " << frames.front().startSample
              << ", last " << text (frames.back()) << " at sample " << frames.back().startSample << "\n";
    return 0;
}

juce::File fileArgument (const juce::String& path)
{
    // A relative path is resolved against the working directory, while an absolute one is taken as
    // it stands. A juce::File built directly from a relative path would trip an assertion.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Starts from the state of a new instance, applies the options and writes the result. Each --load
// takes effect as it is read, but the --set values are collected and applied together afterwards,
// so they win over a loaded state even when they come before it on the command line.
int writeState (const juce::File& bundle, const juce::File& out, const juce::StringArray& options)
{
    auto instance = createInstanceOrSayWhy (bundle);

    if (instance == nullptr)
        return 1;

    juce::StringPairArray settings;

    for (int i = 0; i + 1 < options.size(); i += 2)
    {
        const auto& value = options[i + 1];

        if (options[i] == "--load")
        {
            juce::MemoryBlock restored;

            if (! fileArgument (value).loadFileAsData (restored))
            {
                std::cerr << "cannot read " << value << "\n";
                return 1;
            }

            BundleProbe::writeComponentState (*instance, restored);
        }
        else if (options[i] == "--set" && value.contains ("="))
        {
            addSetting (settings, value);
        }
        else
        {
            return printUsage();
        }
    }

    // The loop above reads whole pairs and stops short of a lone last option. It is refused here,
    // before the output file is touched.
    if (options.size() % 2 != 0)
        return printUsage();

    if (settings.size() > 0 && ! Renderer::changeSettings (*instance, settings))
    {
        std::cerr << "the plug-in's state is no XML block\n";
        return 1;
    }

    // Cuts off what JUCE's wrapper appends, so the file holds just the plug-in's own block, the
    // form that --load hands back to an instance.
    const auto state = BundleProbe::ownStateBlock (BundleProbe::readComponentState (*instance));

    if (! out.replaceWithData (state.getData(), state.getSize()))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << state.getSize() << " bytes of state into " << out.getFullPathName() << "\n";
    return 0;
}

/** The bytes the process's heaps hold in blocks allocated and not yet freed. */
std::size_t heapBytesInUse()
{
#if defined(_WIN32)
    // The first call only asks how many heaps there are. The 16 spare places leave room for heaps
    // created before the second call, whose result then trims the list.
    std::vector<HANDLE> heaps (GetProcessHeaps (0, nullptr) + 16);
    heaps.resize (GetProcessHeaps ((DWORD) heaps.size(), heaps.data()));
    std::size_t inUse = 0;

    for (const auto heap : heaps)
    {
        PROCESS_HEAP_ENTRY entry {};
        // Keeps other threads from allocating or freeing in this heap while it is walked, which
        // would upset the walk.
        HeapLock (heap);

        // The zeroed entry makes the walk start at the heap's beginning, and each call moves it to
        // the next block. Only busy entries count, so free ranges and the heap's bookkeeping
        // regions are left out.
        while (HeapWalk (heap, &entry))
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
                inUse += entry.cbData;

        HeapUnlock (heap);
    }

    return inUse;
#else
    return mallinfo2().uordblks;
#endif
}

/** Opens the plug-in's window on the desktop, lets it refresh itself for a while, and
    closes it; false when it was not shown.
*/
bool showEditorOnce (juce::AudioPluginInstance& instance, double seconds)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
    {
        std::cerr << "the plug-in made no window\n";
        return false;
    }

    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    // The window refreshes itself on timers; the loop runs them until told to stop.
    juce::Timer::callAfterDelay ((int) (seconds * 1000.0), []
                                 { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    // Blocks until the timer set above stops the loop. The timer has to be set first, as nothing
    // after this line runs until then.
    juce::MessageManager::getInstance()->runDispatchLoop();

    std::cout << "window " << editor->getWidth() << " x " << editor->getHeight() << (editor->isShowing() ? ", shown" : ", not shown") << " for " << seconds << " s\n";
    // Read while the window still exists. The processor must then be told that its editor is going
    // before the unique_ptr deletes it on return, or it would keep a pointer to a dead editor.
    const auto shown = editor->isShowing();
    instance.editorBeingDeleted (editor.get());
    return shown;
}

/** The window opened once, then again and again: what the first opening leaves behind
    (caches of fonts, the look and feel's resources) stays, but each further opening must
    give back what it took. A window kept alive would keep at least its backing image,
    350 x 420 pixels of four bytes each: the heap may grow by a small part of that.
*/
int showEditor (const juce::File& bundle, double seconds, int openingsAgain)
{
    // The same instance serves every opening, so its own memory is in both heap readings and
    // largely cancels out, leaving what the windows kept.
    auto instance = createInstanceOrSayWhy (bundle);

    if (instance == nullptr)
        return 1;

    if (! showEditorOnce (*instance, seconds))
        return 1;

    if (openingsAgain <= 0)
        return 0;

    const auto heapAfterFirst = heapBytesInUse();

    for (int i = 0; i < openingsAgain; ++i)
        if (! showEditorOnce (*instance, seconds))
            return 1;

    // Subtracted as doubles because the sizes are unsigned: a heap that shrank by 100 bytes must
    // give -100, which passes, and not a huge positive number.
    const auto growth = (double) heapBytesInUse() - (double) heapAfterFirst;
    // An eighth of one backing image: 588000 bytes / 8 = 73500. The limit covers all the further
    // openings together, so it doesn't grow with their number.
    const auto limit = 350.0 * 420.0 * 4.0 / 8.0;
    std::cout << "heap in use after " << openingsAgain << " more openings: " << (growth >= 0 ? "+" : "") << (long long) growth
              << " bytes (limit " << (long long) limit << ")\n";
    return growth <= limit ? 0 : 1;
}
} // namespace

// Each command is tried in turn, and one whose arguments don't fit falls through to the usage text
// at the end.
int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);
    Renderer::Options options;

    if (args.size() == 2 && args[0] == "info")
        return info (fileArgument (args[1]));

    if (args.size() >= 3 && args[0] == "render" && parseOptions (args, 3, options))
        return render (fileArgument (args[1]), fileArgument (args[2]), options);

    if (args.size() >= 2 && args[0] == "play")
    {
        // The WAV path is optional for play: in "play X --block 256" the third word starts with
        // two dashes, so the options begin there and no file is written.
        const auto hasWav = args.size() > 2 && ! args[2].startsWith ("--");

        if (parseOptions (args, hasWav ? 3 : 2, options))
        {
            options.realTime = true;
            return render (fileArgument (args[1]), hasWav ? fileArgument (args[2]) : juce::File(), options);
        }
    }

    if (args.size() >= 3 && args[0] == "state")
        return writeState (fileArgument (args[1]), fileArgument (args[2]), juce::StringArray (args.begin() + 3, args.size() - 3));

    // The command and the bundle make two words and each option adds a pair, so an even count
    // guarantees that args[i + 1] exists in the loop below.
    if (args.size() >= 2 && args.size() % 2 == 0 && args[0] == "editor")
    {
        auto seconds = 1.0;
        auto openingsAgain = 0;

        for (int i = 2; i < args.size(); i += 2)
        {
            if (args[i] == "--seconds")
                seconds = args[i + 1].getDoubleValue();
            else if (args[i] == "--again")
                openingsAgain = args[i + 1].getIntValue();
            else
                return printUsage();
        }

        return showEditor (fileArgument (args[1]), seconds, openingsAgain);
    }

    if (args.size() == 4 && args[0] == "decode" && args[2] == "--fps")
        return decode (fileArgument (args[1]), args[3].getDoubleValue());

    return printUsage();
}
