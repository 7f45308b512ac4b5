// The traced run against two yardsticks, for the same N and the same lists: the bare sort
// loops with no output (what tracing costs on top of sorting) and the same report written
// value by value with operator<< (what the incremental list text saves). The bare loops are
// compiled as the traced sort is, free of the store-forwarding stall (see cmake/).
#include "memory_budget.hpp"
#include "run.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t seed = 20261220;

struct Cases {
    std::vector<std::int32_t> randomCase;
    std::vector<std::int32_t> worstCase;
    std::vector<std::int32_t> bestCase;
};

Cases makeCases(std::int32_t N)
{
    std::srand(seed);
    Cases cases;
    for (std::int32_t i = 0; i < N; i++) {
        cases.randomCase.push_back(std::rand() % N + 1);
    }
    for (std::int32_t i = 0; i < N; i++) {
        cases.worstCase.push_back(N - i);
        cases.bestCase.push_back(i + 1);
    }
    return cases;
}

struct Counts {
    std::int64_t compares = 0;
    std::int64_t swaps = 0;
};

// Pass i of the textbook sort, over the first N - i values, with nothing written. The counts
// travel by value, so that once inlined they live in registers as bubbleSort's locals do.
Counts bubblePass(std::int32_t* a, std::int32_t N, std::int32_t i, Counts counts)
{
    for (std::int32_t j = 0; j < N - i - 1; j++) {
        counts.compares++;
        if (a[j] > a[j + 1]) {
            counts.swaps++;
            std::int32_t temp = a[j];
            a[j] = a[j + 1];
            a[j + 1] = temp;
        }
    }
    return counts;
}

void bareSort(std::int32_t* a, std::int32_t N)
{
    Counts counts;
    for (std::int32_t i = 0; i + 1 < N; i++) {
        counts = bubblePass(a, N, i, counts);
    }
    benchmark::DoNotOptimize(counts);
}

void writeValues(std::ostream& out, const std::int32_t* a, std::int32_t N)
{
    for (std::int32_t x = 0; x < N; x++) {
        out << a[x] << ", ";
    }
}

// The report written the direct way: every value of every pass through operator<<.
void streamedSort(const char* title, std::int32_t* a, std::int32_t N, std::ostream& out)
{
    out << std::endl << title << std::endl << "**********************************" << std::endl;
    out << "Our original list of " << N << " numbers (unsorted):" << std::endl;
    writeValues(out, a, N);
    out << std::endl;
    Counts counts;
    for (std::int32_t i = 0; i + 1 < N; i++) {
        counts = bubblePass(a, N, i, counts);
        out << "End of Pass #" << i << ": ";
        writeValues(out, a, N);
        out << "compares =" << counts.compares << ", swaps = " << counts.swaps << std::endl;
    }
    out << "\nOur Bubblesort of " << N << " numbers:" << std::endl;
    writeValues(out, a, N);
    out << std::endl << std::endl << "Number of elements (N) = " << N << std::endl;
    out << "Number of compares = " << counts.compares << std::endl;
    out << "Number of swaps = " << counts.swaps << std::endl;
    out << "What behavior in terms of N does your # of compares imply????" << std::endl;
    out << "What behavior in terms of N does your # of swaps imply????" << std::endl;
}

void BM_TracedRun(benchmark::State& state)
{
    const auto N = static_cast<std::int32_t>(state.range(0));
    std::ofstream sink("/dev/null");
    std::ostringstream err;
    for (auto _ : state) {
        std::istringstream in(std::to_string(N));
        benchmark::DoNotOptimize(run(in, sink, err, seed, [N] { return memoryNeeded(N); }));
    }
    state.SetComplexityN(N);
}

void BM_BareLoop(benchmark::State& state)
{
    const auto N = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        Cases cases = makeCases(N);
        bareSort(cases.worstCase.data(), N);
        bareSort(cases.randomCase.data(), N);
        bareSort(cases.bestCase.data(), N);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(N);
}

void BM_StreamInsertion(benchmark::State& state)
{
    const auto N = static_cast<std::int32_t>(state.range(0));
    std::ofstream sink("/dev/null");
    for (auto _ : state) {
        Cases cases = makeCases(N);
        streamedSort("worst Case:", cases.worstCase.data(), N, sink);
        streamedSort("Random Case:", cases.randomCase.data(), N, sink);
        streamedSort("Best Case:", cases.bestCase.data(), N, sink);
    }
}

// The traced run and the bare loops over a doubling series, each fitted to c * N^2, and the
// operator<< version at one size only: it takes seconds a run.
constexpr std::int32_t comparedN = 3000;

void registerAll()
{
    for (auto* bench : { benchmark::RegisterBenchmark("TracedRun", BM_TracedRun),
             benchmark::RegisterBenchmark("BareLoop", BM_BareLoop) }) {
        for (std::int32_t N = 500; N <= 16000; N *= 2) {
            bench->Arg(N);
        }
        bench->Arg(comparedN)->Arg(10000);
        bench->Complexity(benchmark::oNSquared)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("StreamInsertion", BM_StreamInsertion)
        ->Arg(comparedN)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

// Prints the usual table and keeps each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                seconds_[run.run_name.function_name][std::stol(run.run_name.args)]
                    = run.GetAdjustedRealTime() / 1e3;
            }
        }
    }

    void printRatios() const
    {
        std::printf("\n%-8s %18s\n", "N", "traced / bare loop");
        for (const auto& [N, traced] : seconds_.at("TracedRun")) {
            std::printf("%-8ld %18.2f\n", N, traced / seconds_.at("BareLoop").at(N));
        }
        std::printf("\noperator<< / traced at N = %d: %.1f\n", comparedN,
            seconds_.at("StreamInsertion").at(comparedN) / seconds_.at("TracedRun").at(comparedN));
    }

private:
    // Seconds per run, by benchmark and then by N.
    std::map<std::string, std::map<long, double>> seconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
}
