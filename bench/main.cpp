// halvard_bench: the engine's benchmark on its reference scene (see bench/README.md).
//
//   halvard_bench [--catalogue <folder>] [--grid <metres>]... [--repeat <n>] [--no-calculation]
//                 [--profile-only] [--quick]

#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "acoustics/core/Environment.h"
#include "acoustics/loudspeakers/LoudspeakerFactory.h"
#include "bench/BenchScene.h"
#include "bench/CalculationBench.h"
#include "bench/GridProfile.h"
#include "bench/SummationBench.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#ifndef HALVARD_SAMPLE_CATALOGUE_DIR
// Used when the build defines no folder of its own; Options starts from it and --catalogue
// replaces it.
#define HALVARD_SAMPLE_CATALOGUE_DIR ""
#endif

using namespace orvale;
using namespace orvale::bench;

namespace {

// Judged on the 0.5 m grid with all workers.
constexpr double kMemoryGoalMiB = 100.0;
/// The summer at least 8 times as fast as the plain loop.
constexpr double kSummationGoal = 0.125;
// Share of the ideal speed-up: with 8 workers the goal is 0.8 x 8 = 6.4.
constexpr double kSpeedUpGoal = 0.8;
/// The 0.5 m map on all workers and on one (seconds, on an idle machine).
constexpr double kMapGoalAllSeconds = 0.3;
constexpr double kMapGoalOneSeconds = 2.5;

// What the command line can change. minSeconds is the least time per summation variant, repeat the
// number of runs behind each calculation row; grids stays empty until parse fills it.
struct Options
{
    std::string catalogue = HALVARD_SAMPLE_CATALOGUE_DIR;
    std::vector<double> grids;
    bool calculation = true;
    bool summation = true;
    double minSeconds = 1.0;
    int repeat = 1;
};

// Fills options from the command line; false means that a message has been printed and the program
// must stop. The switches combine in any order, as none turns back on what another turned off.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value fails the i + 1 test, matches nothing further down and
        // ends in the usage text.
        if (arg == "--catalogue" && i + 1 < argc) {
            options.catalogue = argv[++i];
        } else if (arg == "--grid" && i + 1 < argc) {
            const double spacing = std::atof(argv[++i]);
            // Negated so that NaN is refused too; text that is no number reads as 0 and falls out
            // of the range as well.
            if (!(spacing >= 0.1 && spacing <= 10.0)) {
                std::fprintf(stderr, "a grid spacing lies between 0.1 and 10 m\n");
                return false;
            }
            options.grids.push_back(spacing);
        } else if (arg == "--repeat" && i + 1 < argc) {
            // Text without a number becomes 0 and fails the range check.
            options.repeat = std::atoi(argv[++i]);
            if (options.repeat < 1 || options.repeat > 20) {
                std::fprintf(stderr, "--repeat takes 1 to 20\n");
                return false;
            }
        } else if (arg == "--no-calculation") {
            options.calculation = false;
        } else if (arg == "--profile-only") {
            options.calculation = false;
            options.summation = false;
        } else if (arg == "--quick") {
            // Cuts each summation timing from 1 s to 0.2 s, and each run of the thread scaling
            // from 2 s to 0.4 s.
            options.minSeconds = 0.2;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--catalogue <folder>] [--grid <metres>]... [--repeat <n>] [--no-calculation] "
                         "[--profile-only] [--quick]\n",
                         argv[0]);
            return false;
        }
    }
    // The defaults go in when no --grid was given, coarsest first; the order matters because the
    // summation takes its samples from the first grid that yields some.
    if (options.grids.empty())
        options.grids = {2.0, 1.0, 0.5, 0.25};
    return true;
}

/// The one-minute load average of the machine (other processes compete for the workers).
double loadAverage()
{
    // Stays 0 when the file cannot be opened or read; otherwise the first field counts, so "0.52
    // 0.40 0.31" gives 0.52.
    double load = 0.0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0.0;
        std::fclose(f);
    }
    return load;
}

// Wording for the report: a missed goal does not change the exit code.
const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

} // namespace

// Runs three stages: the grid profile, the summation timings on arrival lists sampled from it, and
// the full calculations, printed beside the profile's figures. The exit code is 2 for unusable
// options or catalogue folder, 1 for a failed calculation or an exception, otherwise 0.
int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    if (options.catalogue.empty() || !juce::File(options.catalogue).isDirectory()) {
        std::fprintf(stderr, "no catalogue folder \"%s\": build the sample catalogue or pass --catalogue\n",
                     options.catalogue.c_str());
        return 2;
    }

    try {
        acoustics::LoudspeakerFactory catalogue;
        catalogue.initialize(options.catalogue);
        // The same conditions that calculate sets in the child, so the profile and the full run
        // describe the same work.
        acoustics::Environment::instance().set(true, 20.0, 50.0);
        const BenchScene scene(catalogue);
        const int workers = engineWorkers();

        std::printf("Halvard engine benchmark\n");
        std::printf("Scene: 2 arrays of %d \"QLA40\" modules with %d beams each, %.0f m apart at %.0f m height;\n"
                    "       floor %.0f m x %.0f m, points %.1f m above it; wall %.0f m high, %.1f m long;\n"
                    "       28 bands, air absorption on (20 C, 50 %%).\n",
                    BenchScene::kModulesPerArray, BenchScene::kBeamsPerArray, BenchScene::kArraySpacing,
                    BenchScene::kArrayHeight, BenchScene::kFloorLength, BenchScene::kFloorWidth,
                    BenchScene::kListeningHeight, BenchScene::kWallHeight, BenchScene::kWallLength);
        std::printf("Machine: %d processors; the engine's pool has %d workers; pair sums on %s; load %.2f.\n\n",
                    juce::SystemStats::getNumCpus(), workers, acoustics::ArrivalsSumCrossPower::vectorTarget(),
                    loadAverage());

        // What each grid asks for, one thread, point by point.
        std::vector<GridProfile> profiles;
        std::vector<std::vector<acoustics::Arrival>> samples;
        std::printf("Grid profile, processor time of one thread outside the engine (blocks of %zu points, each\n"
                    "point's arrivals collected, then summed, as the calculation does):\n",
                    GridProfile::kBlockPoints);
        std::printf("  %-6s %8s %14s %16s %10s %10s %12s %26s %14s\n", "grid", "points", "arrivals/point",
                    "pairs x bands", "collect s", "sum s", "us/arrival", "allocs/arrival (per block)",
                    "bytes/arrival");
        for (double spacing : options.grids) {
            const auto grid = BenchScene::floorGrid(spacing);
            // Picks at most 48 points: 1000 points give a stride of 21, hence points 0, 21 and so
            // on up to 987. The + 1 keeps the stride above 0 on small grids.
            const std::size_t stride = grid->getNumPoints() / 48 + 1;
            // Once a grid has yielded samples, the later ones get a null pointer, so the lists
            // come from a single grid.
            GridProfile profile = profileGrid(scene, *grid, samples.empty() ? &samples : nullptr, stride);
            std::printf("  %4.2f m %8zu %14.1f %16.4g %10.3f %10.3f %12.2f %6.3f collect (%5.1f), %4.2f sum %8zu\n",
                        spacing, profile.points, profile.arrivalsPerPoint(), profile.pairBands,
                        profile.collectSeconds, profile.sumSeconds, profile.collectMicrosecondsPerArrival(),
                        profile.collectAllocationsPerArrival, profile.collectAllocationsPerBlock,
                        profile.sumAllocationsPerArrival, profile.arrivalBytes);
            // Kept in the order of options.grids, as the calculation loop looks profiles up by the
            // same index.
            profiles.push_back(profile);
        }

        if (!options.summation)
            return 0;

        // The summation against its baseline.
        const SummationFigures sum = measureSummation(samples, options.minSeconds);
        // Set against the loop that also skips bands beyond the envelope, so the ratio does not
        // credit the summer for skipped work. 0.5 ns against 5 ns gives 0.1, which meets the goal.
        const double ratio = sum.baselineNs > 0.0 ? sum.summerNs / sum.baselineNs : 0.0;
        std::printf("\nSummation against a plain loop over arrays of the same values (%zu points of the first grid,\n"
                    "%.1f arrivals each; processor time of the thread per arrival pair and band, own powers\n"
                    "included):\n",
                    sum.lists, sum.arrivalsPerList);
        std::printf("  ArrivalsSumCrossPower::sumArrivals      %7.2f ns\n", sum.summerNs);
        std::printf("  the same, scalar pair kernel            %7.2f ns\n", sum.scalarNs);
        std::printf("  plain loop, same term                   %7.2f ns   (skips the cosine beyond the envelope, "
                    "as the summer does)\n",
                    sum.baselineNs);
        std::printf("  plain loop, term in every band          %7.2f ns\n", sum.plainBaselineNs);
        std::printf("  summer / plain loop                     %7.3f     goal <= %.3f (8 x as fast): %s (load %.2f)\n",
                    ratio, kSummationGoal, verdict(ratio <= kSummationGoal), loadAverage());
        std::printf("  largest relative difference of results  %9.2e\n", sum.maxRelativeDifference);
        // Equal counts for one arrival and for the longest list mean that allocations do not grow
        // with the arrivals: 2 and 2 meets the goal, 2 and 5 does not.
        std::printf("  heap allocations per sum: %llu with 1 arrival, %llu with %zu arrivals: goal none per arrival: "
                    "%s\n",
                    static_cast<unsigned long long>(sum.allocationsSmallest),
                    static_cast<unsigned long long>(sum.allocationsLargest), sum.largestList,
                    verdict(sum.allocationsLargest == sum.allocationsSmallest));

        // Two runs of this length, first on one thread, then on as many as the pool has workers.
        const double scaling = measureParallelScaling(samples, workers, options.minSeconds * 2.0);
        std::printf("  the same sums on %d threads at once, no engine: %.2f x the throughput of one thread\n"
                    "  (what this machine allows the calculation's speed-up)\n",
                    workers, scaling);

        if (!options.calculation)
            return 0;

        std::printf("\nFull calculation through the engine facade (Calculate(true) to the last result):\n");
        std::printf("  %-6s %-8s %10s %12s %14s %16s %10s %10s %14s %6s\n", "grid", "workers", "time s", "points/s",
                    "arrivals/point", "pairs x bands", "peak MiB", "start MiB", "levels dB", "load");
        // One failed row is enough for exit code 1, yet the remaining rows still run.
        bool allOk = true;
        for (std::size_t g = 0; g < options.grids.size(); ++g) {
            const double spacing = options.grids[g];
            // Time of the one-processor row, which comes first so that the row for all workers can
            // be set against it.
            double single = 0.0;
            for (bool one : {true, false}) {
                // The fastest of the runs; the load shown is the one before it.
                CalculationFigures calc;
                double load = 0.0;
                // Each repeat is a new child process, so no engine state carries over from the run
                // before.
                for (int run = 0; run < options.repeat; ++run) {
                    const double before = loadAverage();
                    CalculationFigures next = runCalculation(catalogue, spacing, one);
                    // The first run is taken whatever its outcome; after that a failure gives way
                    // to the next run, and a success to a faster success. Failed, 0.9, 0.7 and 0.8
                    // s ends with 0.7.
                    if (run == 0 || !calc.ok || (next.ok && next.secondsToLastResult < calc.secondsToLastResult)) {
                        calc = next;
                        load = before;
                    }
                }
                const int used = one ? 1 : workers;
                if (!calc.ok) {
                    std::printf("  %4.2f m %-8d failed: %s\n", spacing, used, calc.error.c_str());
                    allOk = false;
                    continue;
                }
                // Arrivals and pairs come from the profile of the same spacing, as the child does
                // not report them.
                std::printf("  %4.2f m %-8d %10.3f %12.0f %14.1f %16.4g %10.1f %10.1f %6.1f..%5.1f %6.1f\n", spacing, used,
                            calc.secondsToLastResult, calc.points / calc.secondsToLastResult,
                            profiles[g].arrivalsPerPoint(), profiles[g].pairBands, calc.peakMiB, calc.startMiB,
                            calc.minimumDb, calc.maximumDb, load);
                if (one) {
                    single = calc.secondsToLastResult;
                    continue;
                }
                // 2.4 s on one worker and 0.4 s on 8 give 6.0, short of the goal of 6.4.
                const double speedUp = calc.secondsToLastResult > 0.0 ? single / calc.secondsToLastResult : 0.0;
                // The figure in brackets comes from the profiled block times and tells how much of
                // a shortfall the uneven blocks alone explain.
                std::printf("         speed-up %.2f over one worker: goal >= %.1f x %d = %.1f: %s"
                            " (the block split allows %.2f)\n",
                            speedUp, kSpeedUpGoal, workers, kSpeedUpGoal * workers,
                            verdict(speedUp >= kSpeedUpGoal * workers), profiles[g].blockBound(workers));
                // The exact comparison works because 0.5 has an exact binary form, whether the
                // option was written 0.5 or 0.50.
                if (spacing == 0.5) {
                    std::printf("         peak memory %.0f MiB: goal < %.0f MiB: %s\n", calc.peakMiB, kMemoryGoalMiB,
                                verdict(calc.peakMiB < kMemoryGoalMiB));
                    std::printf("         %.3f s on one worker: goal <= %.1f s: %s; %.3f s on %d: goal <= %.1f s: %s\n",
                                single, kMapGoalOneSeconds, verdict(single <= kMapGoalOneSeconds),
                                calc.secondsToLastResult, workers, kMapGoalAllSeconds,
                                verdict(calc.secondsToLastResult <= kMapGoalAllSeconds));
                }
            }
        }
        std::printf("\nOne worker: the calculation process is bound to one processor (the pool keeps its size).\n"
                    "Levels: all bands; 0 dB marks points that no array reaches past the wall.\n"
                    "Load: the machine's one-minute load average before the calculation (the fastest of %d runs).\n",
                    options.repeat);
        return allOk ? 0 : 1;
    } catch (const std::exception& e) {
        // Covers catalogue, scene and the measurements made in this process; a standard exception
        // inside a calculation is caught in the child and arrives as that row's error text.
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
