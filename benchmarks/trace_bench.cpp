// The traced run against three yardsticks, for the same N and the same lists: the bare sort
// loops with no output (what tracing costs on top of sorting), the same loops cut at every pass
// by one write of a pass line's length with nothing formatted (the floor of any sort that hands
// each line to the system as it ends), and the same report written value by value with
// operator<< (what the incremental list text saves). The traced run writes through the
// program's own output path to /dev/null, and the floor writes there too. Each case is also
// timed on its own, traced and bare. The loops are compiled as the traced sort is, free of the
// store-forwarding stall (see cmake/).
#include "cases.hpp"
#include "descriptor_streams.hpp"
#include "run.hpp"
#include "traced_sort.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::uint32_t seed = 20261220;

Cases casesFor(std::int32_t N)
{
    std::srand(seed);
    return buildCases(N);
}

// The program's own output path: a stream over DescriptorOutput on /dev/null that throws
// what its buffer throws, as the program's standard output does.
class NullOutput {
public:
    NullOutput()
        : descriptor_(open("/dev/null", O_WRONLY | O_CLOEXEC))
    {
        if (descriptor_ < 0) {
            throw std::system_error(errno, std::generic_category(), "/dev/null");
        }
        out_.exceptions(std::ios::badbit);
    }
    NullOutput(const NullOutput&) = delete;
    NullOutput& operator=(const NullOutput&) = delete;
    NullOutput(NullOutput&&) = delete;
    NullOutput& operator=(NullOutput&&) = delete;
    ~NullOutput()
    {
        out_.flush();
        close(descriptor_);
    }

    std::ostream& stream() { return out_; }
    [[nodiscard]] int descriptor() const { return descriptor_; }

private:
    int descriptor_;
    DescriptorOutput buffer_ { descriptor_ };
    std::ostream out_ { &buffer_ };
};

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

// About the length of each pass line of these values, the same for every pass: "End of Pass
// #i: ", then each value followed by ", ", then "compares =C, swaps = S\n", where i, C and S
// are taken as wide as they can get (N - 2 and N(N - 1)/2), a few bytes over at most.
std::size_t passLineLength(const std::vector<std::int32_t>& values)
{
    const auto N = static_cast<std::int64_t>(values.size());
    std::size_t length = std::string_view("End of Pass #: ").size()
        + std::to_string(std::max<std::int64_t>(N - 2, 0)).size()
        + std::string_view("compares =, swaps = \n").size()
        + 2 * std::to_string(N * (N - 1) / 2).size();
    for (const std::int32_t value : values) {
        length += std::to_string(value).size() + std::string_view(", ").size();
    }
    return length;
}

// The bare sort cut at every pass by one write of a pass line's length, with nothing
// formatted: the floor of a sort that hands each line to the system as it ends.
void passWrittenSort(std::int32_t* a, std::int32_t N, int descriptor, const std::vector<char>& line)
{
    Counts counts;
    for (std::int32_t i = 0; i + 1 < N; i++) {
        counts = bubblePass(a, N, i, counts);
        if (write(descriptor, line.data(), line.size()) < 0) {
            throw std::system_error(errno, std::generic_category(), "write error");
        }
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

// Ends the benchmark program with a failure and the reason, where a timed run did not do its
// work. Not SkipWithError: Google Benchmark 1.7.1 crashes where every run of a fitted series
// stops with it, as a run that always fails does.
[[noreturn]] void stopBenchmarks(const char* row, std::int32_t N, std::string reason)
{
    // The run's own error line ends with its newline.
    reason.erase(reason.find_last_not_of('\n') + 1);
    std::fflush(stdout);
    std::fprintf(stderr, "%s/%d failed: %s\n", row, N, reason.c_str());
    std::exit(EXIT_FAILURE);
}

// As much memory as a probe can report, so that the memory check passes whatever N is and the
// run timed is the whole sort, never its refusal.
std::uint64_t ampleMemory() { return std::numeric_limits<std::uint64_t>::max(); }

void BM_TracedRun(benchmark::State& state)
{
    const auto N = static_cast<std::int32_t>(state.range(0));
    NullOutput sink;
    std::ostringstream err;
    for (auto _ : state) {
        std::istringstream in(std::to_string(N));
        if (run(in, sink.stream(), err, seed, ampleMemory) != 0) {
            stopBenchmarks("TracedRun", N, err.str());
        }
    }
    state.SetComplexityN(N);
}

void BM_BareLoop(benchmark::State& state)
{
    const auto N = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        Cases cases = casesFor(N);
        bareSort(cases.worstCase.data(), N);
        bareSort(cases.randomCase.data(), N);
        bareSort(cases.bestCase.data(), N);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(N);
}

void BM_PassWrites(benchmark::State& state)
{
    const auto N = static_cast<std::int32_t>(state.range(0));
    NullOutput sink;
    const Cases lengthsOf = casesFor(N);
    // Each case's pass line, of bytes that no one reads: /dev/null takes them unseen.
    const std::vector<char> worstLine(passLineLength(lengthsOf.worstCase));
    const std::vector<char> randomLine(passLineLength(lengthsOf.randomCase));
    const std::vector<char> bestLine(passLineLength(lengthsOf.bestCase));
    try {
        for (auto _ : state) {
            Cases cases = casesFor(N);
            passWrittenSort(cases.worstCase.data(), N, sink.descriptor(), worstLine);
            passWrittenSort(cases.randomCase.data(), N, sink.descriptor(), randomLine);
            passWrittenSort(cases.bestCase.data(), N, sink.descriptor(), bestLine);
            benchmark::ClobberMemory();
        }
    } catch (const std::system_error& error) {
        stopBenchmarks("PassWrites", N, error.what());
    }
    state.SetComplexityN(N);
}

void BM_StreamInsertion(benchmark::State& state)
{
    const auto N = static_cast<std::int32_t>(state.range(0));
    std::ofstream sink("/dev/null");
    for (auto _ : state) {
        Cases cases = casesFor(N);
        streamedSort("worst Case:", cases.worstCase.data(), N, sink);
        streamedSort("Random Case:", cases.randomCase.data(), N, sink);
        streamedSort("Best Case:", cases.bestCase.data(), N, sink);
    }
}

// One case on its own, in the order the program sorts them. Each iteration sorts a fresh
// copy of the list; copying N values is a few microseconds against milliseconds of sorting.
struct Case {
    const char* name;
    const char* title;
    std::vector<std::int32_t> Cases::*list;
};
constexpr std::array<Case, 3> cases { Case { "worst", "worst Case:", &Cases::worstCase },
    Case { "random", "Random Case:", &Cases::randomCase },
    Case { "best", "Best Case:", &Cases::bestCase } };

void BM_TracedCase(benchmark::State& state, const Case& which)
{
    const auto N = static_cast<std::int32_t>(state.range(0));
    const std::vector<std::int32_t> list = casesFor(N).*which.list;
    NullOutput sink;
    for (auto _ : state) {
        std::vector<std::int32_t> values = list;
        bubbleSort(which.title, values.data(), N, sink.stream());
        benchmark::ClobberMemory();
    }
}

void BM_BareCase(benchmark::State& state, const Case& which)
{
    const auto N = static_cast<std::int32_t>(state.range(0));
    const std::vector<std::int32_t> list = casesFor(N).*which.list;
    for (auto _ : state) {
        std::vector<std::int32_t> values = list;
        bareSort(values.data(), N);
        benchmark::ClobberMemory();
    }
}

// The traced run, the bare loops and their floor with a write per pass over a doubling series,
// each fitted to c * N^2; each case at the two sizes the ratios are judged at; the operator<<
// version at one size only, since it takes about a second a run. Repetitions are left to
// --benchmark_repetitions, for every row.
constexpr std::int32_t comparedN = 3000;
constexpr std::int32_t largeN = 10000;
constexpr std::array<std::int32_t, 2> caseSizes { comparedN, largeN };
constexpr std::int32_t smallestSeriesN = 500;
constexpr std::int32_t largestSeriesN = 16000;
constexpr double millisecondsPerSecond = 1e3;
// Through two sizes a c * N^2 fit is all but set by the larger one and says nothing of the
// shape, so a run filtered to fewer sizes prints no fit.
constexpr std::size_t fewestFittedSizes = 3;

void registerAll()
{
    for (auto* bench : { benchmark::RegisterBenchmark("TracedRun", BM_TracedRun),
             benchmark::RegisterBenchmark("BareLoop", BM_BareLoop),
             benchmark::RegisterBenchmark("PassWrites", BM_PassWrites) }) {
        for (std::int32_t N = smallestSeriesN; N <= largestSeriesN; N *= 2) {
            bench->Arg(N);
        }
        bench->Arg(comparedN)->Arg(largeN);
        bench->Complexity(benchmark::oNSquared)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    for (const Case& which : cases) {
        for (auto* bench :
            { benchmark::RegisterBenchmark(
                  (std::string("TracedCase/") + which.name).c_str(), BM_TracedCase, which),
                benchmark::RegisterBenchmark(
                    (std::string("BareCase/") + which.name).c_str(), BM_BareCase, which) }) {
            for (const std::int32_t N : caseSizes) {
                bench->Arg(N);
            }
            bench->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("StreamInsertion", BM_StreamInsertion)
        ->Arg(comparedN)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// The compiler that built the timed code, for the context that heads every report.
std::string compilerName()
{
#if defined(__clang__)
    return "clang++ " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__)
        + "." + std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
    return "g++ " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "."
        + std::to_string(__GNUC_PATCHLEVEL__);
#else
    return "unknown";
#endif
}

// Prints the usual table, less the fit of a series that ran at too few sizes, and keeps each
// run's time per iteration for the ratios: the plain runs' times, and the median where a
// benchmark is repeated.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            const bool plain = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (plain || median) {
                seconds_[run.run_name.function_name][std::stol(run.run_name.args)]
                    = run.GetAdjustedRealTime() / millisecondsPerSecond;
            }
            const bool fit = run.report_big_o || run.report_rms;
            if (!fit || seconds_[run.run_name.function_name].size() >= fewestFittedSizes) {
                shown.push_back(run);
            }
        }
        ConsoleReporter::ReportRuns(shown);
    }

    // Ratios for whatever ran: a pair is printed only where both of its runs are there.
    void printRatios() const
    {
        printPairs("traced / bare loop", "TracedRun", "BareLoop");
        printPairs("traced / pass writes", "TracedRun", "PassWrites");
        printPairs("pass writes / bare loop", "PassWrites", "BareLoop");
        for (const Case& which : cases) {
            printPairs(std::string(which.name) + " case: traced / bare",
                std::string("TracedCase/") + which.name, std::string("BareCase/") + which.name);
        }
        const double* streamed = find("StreamInsertion", comparedN);
        const double* traced = find("TracedRun", comparedN);
        if (streamed != nullptr && traced != nullptr) {
            std::printf("\noperator<< / traced at N = %d: %.1f\n", comparedN, *streamed / *traced);
        }
    }

private:
    [[nodiscard]] const double* find(const std::string& name, long N) const
    {
        const auto byName = seconds_.find(name);
        if (byName == seconds_.end()) {
            return nullptr;
        }
        const auto byN = byName->second.find(N);
        return byN == byName->second.end() ? nullptr : &byN->second;
    }

    void printPairs(
        const std::string& title, const std::string& measured, const std::string& against) const
    {
        const auto measuredRuns = seconds_.find(measured);
        if (measuredRuns == seconds_.end()) {
            return;
        }
        bool headed = false;
        for (const auto& [N, seconds] : measuredRuns->second) {
            const double* yardstick = find(against, N);
            if (yardstick == nullptr) {
                continue;
            }
            if (!headed) {
                std::printf("\n%-8s %12s %12s %8s   %s (times in ms)\n", "N", measured.c_str(),
                    against.c_str(), "ratio", title.c_str());
                headed = true;
            }
            std::printf("%-8ld %12.2f %12.2f %8.2f\n", N, seconds * millisecondsPerSecond,
                *yardstick * millisecondsPerSecond, seconds / *yardstick);
        }
    }

    // Seconds per run, by benchmark and then by N.
    std::map<std::string, std::map<long, double>> seconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("compiler", compilerName());
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
}
