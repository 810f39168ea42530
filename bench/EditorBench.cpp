// One refresh of an open window while the display changes every frame.
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
class NoMidiDestinations final : public MidiDestinations
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return {}; }
    std::unique_ptr<MidiOutputPort> openDevice (const juce::String&) override { return nullptr; }
};

/** With paintDisplay, each refresh is followed by painting the display's area in software,
    as the window would be redrawn.
*/
void editorRefresh (benchmark::State& state, bool paintDisplay)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    TimeCodeGeneratorAudioProcessor processor (std::make_shared<NoMidiDestinations>());
    processor.change (&Settings::offsetenabled, true);

    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        auto& editor = static_cast<TimeCodeGeneratorAudioProcessorEditor&> (*window);
        auto frame = 90000;

        for (auto _ : state)
        {
            processor.currentFrame = ++frame;
            processor.hostTimeSeconds = frame / 25.0;
            editor.refresh();

            if (paintDisplay)
                benchmark::DoNotOptimize (editor.createComponentSnapshot ({ 25, 165, 335, 50 }));
        }

        processor.editorBeingDeleted (window.get());
    }
}
void EditorRefreshEveryFrame (benchmark::State& state) { editorRefresh (state, false); }
void EditorRefreshAndPaintDisplay (benchmark::State& state) { editorRefresh (state, true); }
} // namespace

BENCHMARK (EditorRefreshEveryFrame);
BENCHMARK (EditorRefreshAndPaintDisplay);
