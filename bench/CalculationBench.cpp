/*
 * Measures one engine run in a forked child, so that time and peak memory belong to that run, and
 * hands the figures back through a pipe. runCalculation forks; the child may bind itself to one
 * processor, calls calculate and writes a Wire record plus error text, while the parent reads both
 * and then reaps the child. Inside calculate, a listener notes when results arrive and /proc/self
 * supplies the memory figures. A failure comes back as error text with ok left false.
 */
#include "bench/CalculationBench.h"

#include "acoustics/core/Environment.h"
#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/EngineFactory.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "acoustics/engine/ThreadPool.h"
#include "bench/BenchScene.h"

#include <juce_core/juce_core.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace orvale::bench {

using namespace acoustics;

namespace {

using Clock = std::chrono::steady_clock;

/// Stamps the time of every result.
class ResultClock : public CalcListener
{
public:
    void OnCalcStart() override {}
    void OnCalcEnd(bool) override {}
    void OnData(unsigned long long) override
    {
        // Raw ticks of the clock that calculate also starts with, so the two can be subtracted;
        // the atomics let the callback come from another thread than the reader.
        last.store(Clock::now().time_since_epoch().count());
        results.fetch_add(1);
    }

    std::atomic<Clock::rep> last{0};
    std::atomic<int> results{0};
};

/// A "VmXxx:" figure of /proc/self/status in MiB; 0 when it cannot be read.
double statusMiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    // The key must open the line and include its colon; atof skips the blanks after it and stops
    // at the unit. The kernel reports kB, so "VmRSS:   20480 kB" gives 20.0.
    while (std::getline(status, line))
        if (line.compare(0, keyLength, key) == 0)
            return std::atof(line.c_str() + keyLength) / 1024.0;
    return 0.0;
}

/// Starts the peak-memory figure afresh from the current resident size.
void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Binds the calling thread to the lowest processor its present mask allows: with 4 to 7 allowed it
// picks 4. Threads it starts afterwards inherit the mask, hence the call before the engine exists.
void pinToOneProcessor()
{
    cpu_set_t current;
    CPU_ZERO(&current);
    if (sched_getaffinity(0, sizeof(current), &current) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &current)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof(one), &one);
            return;
        }
}

/// The figures as the child process sends them to the parent (the error text follows).
struct Wire
{
    // Plain values, because the record crosses the pipe as raw bytes between two copies of the
    // same program; of the error string just the length can travel here.
    bool ok;
    std::size_t points;
    double secondsToLastResult, secondsToReturn, peakMiB, startMiB, minimumDb, maximumDb;
    std::size_t errorLength;
};

/// The calculation itself, in the child process.
CalculationFigures calculate(const LoudspeakerFactory& catalogue, double spacing)
{
    CalculationFigures figures;
    const auto engineId = EngineFactory::DefaultEngine;
    // Declared outside the inner block so that it outlives the engine that calls it.
    ResultClock clock;
    {
        Environment::instance().set(true, 20.0, 50.0);
        BenchScene scene(catalogue);
        auto grid = BenchScene::floorGrid(spacing);
        figures.points = grid->getNumPoints();

        std::shared_ptr<IOrvaleAcoustics> engine = EngineFactory::GetEngine(engineId);
        engine->AddListener(&clock);
        engine->AddSurface(scene.wall());
        for (const auto& cluster : scene.clusters())
            engine->AddCluster(cluster);
        engine->AddFieldPoints(1, grid);
        grid.reset();

        // Read with scene and engine already set up; the reset then discards any higher peak from
        // that set-up, which would otherwise pass for the calculation's.
        figures.startMiB = statusMiB("VmRSS:");
        resetPeak();
        const auto start = Clock::now();
        engine->Calculate(true);
        const auto returned = Clock::now();
        // Read before the result is fetched, so the level list below does not count.
        figures.peakMiB = statusMiB("VmHWM:");
        figures.secondsToReturn = std::chrono::duration<double>(returned - start).count();
        figures.secondsToLastResult =
            std::chrono::duration<double>(Clock::duration(clock.last.load()) - start.time_since_epoch()).count();

        const auto result = engine->GetData(1);
        const auto dataSet = result ? result->getDataSet() : nullptr;
        // One set of field points was added, so exactly one result must have arrived.
        if (clock.results.load() != 1 || !dataSet) {
            figures.error = "the calculation published no result";
        } else {
            DataSet::LevelList levels;
            dataSet->GetSPL(levels, Bandwidth::AllBands, 0.0);
            dataSet->GetMinMax(figures.minimumDb, figures.maximumDb);
            figures.ok = levels.size() == figures.points;
            if (!figures.ok)
                figures.error = "the result holds " + std::to_string(levels.size()) + " levels";
        }
        // Registrations are undone and the local handle is released before DestroyEngine, while
        // the clock and the scene's clusters still exist.
        engine->RemoveListener(&clock);
        for (const auto& cluster : scene.clusters())
            engine->RemoveCluster(cluster);
        engine.reset();
        EngineFactory::DestroyEngine(engineId);
    }
    return figures;
}

} // namespace

int engineWorkers()
{
    return ThreadPool::numThreadsFor(-1, juce::SystemStats::getNumPhysicalCpus(), juce::SystemStats::getNumCpus());
}

CalculationFigures runCalculation(const LoudspeakerFactory& catalogue, double spacing, bool oneProcessor)
{
    CalculationFigures figures;
    int channel[2];
    if (pipe(channel) != 0) {
        figures.error = "no pipe";
        return figures;
    }
    // Text still buffered would be copied into the child by fork.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        figures.error = "no child process";
        close(channel[0]);
        close(channel[1]);
        return figures;
    }
    if (child == 0) {
        close(channel[0]);
        if (oneProcessor)
            pinToOneProcessor();
        CalculationFigures mine;
        try {
            mine = calculate(catalogue, spacing);
        } catch (const std::exception& e) {
            mine.error = e.what();
        }
        const Wire wire{mine.ok,
                        mine.points,
                        mine.secondsToLastResult,
                        mine.secondsToReturn,
                        mine.peakMiB,
                        mine.startMiB,
                        mine.minimumDb,
                        mine.maximumDb,
                        mine.error.size()};
        ssize_t written = write(channel[1], &wire, sizeof(wire));
        written += write(channel[1], mine.error.data(), mine.error.size());
        (void)written;
        close(channel[1]);
        // _exit skips the exit handlers and the stdio flushing inherited from the parent.
        _exit(0);
    }
    // The parent must close its own write end before reading: while it is open, read would not see
    // end of file if the child died, and would block.
    close(channel[1]);
    Wire wire{};
    const bool gotFigures = read(channel[0], &wire, sizeof(wire)) == static_cast<ssize_t>(sizeof(wire));
    std::string error(gotFigures ? wire.errorLength : 0, '\0');
    if (!error.empty() && read(channel[0], error.data(), error.size()) != static_cast<ssize_t>(error.size()))
        error = "garbled report";
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!gotFigures) {
        // The status is the raw waitpid value: a child killed by signal 9 shows 9.
        figures.error = "the calculation process ended without a report (status " + std::to_string(status) + ")";
        return figures;
    }
    CalculationFigures received;
    received.ok = wire.ok;
    received.points = wire.points;
    received.secondsToLastResult = wire.secondsToLastResult;
    received.secondsToReturn = wire.secondsToReturn;
    received.peakMiB = wire.peakMiB;
    received.startMiB = wire.startMiB;
    received.minimumDb = wire.minimumDb;
    received.maximumDb = wire.maximumDb;
    received.error = error;
    return received;
}

} // namespace orvale::bench
