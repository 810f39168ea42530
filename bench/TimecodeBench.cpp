#include "core/timecode/Timecode.h"

#include <benchmark/benchmark.h>

// The audio callback converts the host position of every block into a frame label; the
// drop-frame rate is the dearest of the six.
static void positionToLabelDropFrame (benchmark::State& state)
{
    auto seconds = 3599.5;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (mirelka::positionToLabel (seconds, 2));
        seconds += 0.0107;
    }
}

BENCHMARK (positionToLabelDropFrame);
