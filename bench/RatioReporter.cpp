// Runs the benchmarks and, after the usual table, prints how the project's own runs compare
// with the reference runs measured in the same process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
const std::string ltcSquare = "LtcRenderOneSecond/userBits:0/smpteEdges:0";
const std::string ltcShaped = "LtcRenderOneSecond/userBits:0/smpteEdges:1";

/** Each benchmark named first is compared with the ones named after it, by their full
    names (arguments and all).
*/
const std::multimap<std::string, std::string> comparisons {
    { ltcSquare, "LibltcSquareWaveOneSecond" },
    { ltcSquare, "CopyFloatsOneSecond" },
    { ltcShaped, "LibltcDefaultOneSecond" },
    { ltcShaped, ltcSquare },
    { "LtcReadOneSecond", "LibltcReadOneSecond" },
    { "ReaderEngineOneSecond/backup:1", "ReaderEngineOneSecond/backup:0" },
};

class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();

        ConsoleReporter::ReportRuns (runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        for (const auto& [ours, reference] : comparisons)
            if (times.count (ours) != 0 && times.count (reference) != 0)
                std::printf ("%s / %s = %.3f\n", ours.c_str(), reference.c_str(), times[ours] / times[reference]);
    }

private:
    std::map<std::string, double> times;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
