#include "run.hpp"

#include "error_line.hpp"
#include "memory_budget.hpp"
#include "reference_table.hpp"
#include "traced_sort.hpp"

#include "fake_system.hpp"
#include "report_fixtures.hpp"
#include "test_streams.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

MemoryProbe exactly(std::uint64_t bytes)
{
    return [bytes] { return bytes; };
}

std::string table(std::int32_t N)
{
    std::ostringstream out;
    writeReferenceTable(out, N);
    return out.str();
}

struct RunResult {
    std::string out;
    std::string err;
    int status;
};

RunResult runWith(const std::string& input, std::uint32_t seed)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = run(in, out, err, seed, everything);
    return { out.str(), err.str(), status };
}

std::string sortReport(const std::string& title, std::vector<std::int32_t> values)
{
    std::ostringstream out;
    bubbleSort(title, values.data(), static_cast<std::int32_t>(values.size()), out);
    return out.str();
}

TEST(Run, SingleValueWholeOutput)
{
    const auto result = runWith("1\n", 7);
    EXPECT_EQ(result.out, singleValueRun);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST(Run, DrawsTheRandomCaseFromTheSeed)
{
    const std::uint32_t seed = 12345;
    std::srand(seed);
    std::vector<std::int32_t> randomCase;
    randomCase.reserve(9);
    for (int i = 0; i < 9; i++) {
        randomCase.push_back(std::rand() % 9 + 1);
    }

    const auto result = runWith("9 4", seed);
    EXPECT_EQ(result.out,
        "N? " + table(9) + sortReport("worst Case:", { 9, 8, 7, 6, 5, 4, 3, 2, 1 })
            + sortReport("Random Case:", randomCase)
            + sortReport("Best Case:", { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(result.status, 0);
}

TEST(Run, EmptyInputMeansSixteen)
{
    const auto result = runWith("", 1);
    EXPECT_EQ(result.out.rfind("N? Bubble Sort Optimizations\n", 0), 0U);
    EXPECT_NE(result.out.find("\nReference Values for N = 16\n"), std::string::npos);
    EXPECT_NE(result.out.find("\nEnd of Pass #14: "), std::string::npos);
    EXPECT_EQ(result.out.find("\nEnd of Pass #15: "), std::string::npos);
    EXPECT_EQ(result.status, 0);
}

TEST(Run, NotANumberMeansZero)
{
    const auto result = runWith("abc", 1);
    EXPECT_EQ(result.out,
        "N? " + table(0) + sortReport("worst Case:", {}) + sortReport("Random Case:", {})
            + sortReport("Best Case:", {}));
    EXPECT_EQ(result.status, 0);
}

TEST(Run, NegativeCountGivesEmptyReports)
{
    const auto result = runWith("-99999999999", 1);
    std::int32_t untouched = 0;
    std::ostringstream empty;
    for (const char* title : { "worst Case:", "Random Case:", "Best Case:" }) {
        bubbleSort(title, &untouched, std::numeric_limits<std::int32_t>::min(), empty);
    }
    EXPECT_EQ(result.out, "N? " + table(std::numeric_limits<std::int32_t>::min()) + empty.str());
    EXPECT_EQ(result.status, 0);
}

// Each line must reach the device as soon as it ends, and in one piece: the prompt before the
// read, then one flush per line end. Only the two newlines inside a literal (after the
// banner, before the sorted list's heading) are not flushed.
TEST(Run, FlushesEveryLineAsItEnds)
{
    FlushRecorder device;
    std::ostream out(&device);
    std::istringstream in("5");
    std::ostringstream err;
    ASSERT_EQ(run(in, out, err, 3, everything), 0);
    EXPECT_EQ(device.pending(), 0U);

    const std::string& text = device.device();
    EXPECT_EQ(text, runWith("5", 3).out);
    std::vector<std::size_t> lineEnds { 3 };
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        const std::string_view next = std::string_view(text).substr(at + 1);
        const bool insideLiteral
            = next.rfind("-----", 0) == 0 || next.rfind("Our Bubblesort", 0) == 0;
        if (!insideLiteral) {
            lineEnds.push_back(at + 1);
        }
    }
    EXPECT_EQ(device.flushEnds(), lineEnds);
}

struct FailurePoint {
    const char* name;
    const char* failsIn; // the failing write is the one that carries this text
};

void PrintTo(const FailurePoint& point, std::ostream* out) { *out << point.name; }

class WriteFailure : public testing::TestWithParam<FailurePoint> { };

// A write that fails ends the run there: one line on the error stream, nothing more written.
TEST_P(WriteFailure, StopsTheRunAtThatLine)
{
    const std::string whole = runWith("6", 1).out;
    const std::size_t failingWrite = whole.find(GetParam().failsIn);
    ASSERT_NE(failingWrite, std::string::npos);
    FullDevice device(failingWrite + 1);
    std::ostream out(&device);
    std::istringstream in("6");
    std::ostringstream err;
    EXPECT_EQ(run(in, out, err, 1, everything), 1);
    EXPECT_EQ(err.str(), "bubble-trace: write error: No space left on device\n");
    EXPECT_EQ(device.writesAfterFailure(), 0);
    EXPECT_EQ(device.written(), whole.substr(0, failingWrite));
}

INSTANTIATE_TEST_SUITE_P(Run, WriteFailure,
    testing::Values(FailurePoint { "Prompt", "N? " }, FailurePoint { "Table", "N^2 = N-squared" },
        FailurePoint { "PassLine", "End of Pass #2: 3, 2, 1, 4, 5, 6, " },
        FailurePoint { "Totals", "Number of swaps = 0" }),
    [](const testing::TestParamInfo<FailurePoint>& param) {
        return std::string(param.param.name);
    });

struct Refusal {
    const char* input;
    std::int32_t N;
    std::uint64_t available;
    std::string message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << "N = " << refusal.input; }

class RunThatDoesNotFit : public testing::TestWithParam<Refusal> { };

// A run that cannot fit is refused after the table, before its lists are made, in one line
// that reaches the error stream in one write.
TEST_P(RunThatDoesNotFit, IsRefusedAfterTheTable)
{
    WriteCounter errors;
    std::ostream err(&errors);
    std::istringstream in(GetParam().input);
    std::ostringstream out;
    EXPECT_EQ(run(in, out, err, 1, exactly(GetParam().available)), 1);
    EXPECT_EQ(out.str(), "N? " + table(GetParam().N));
    EXPECT_EQ(errors.written(), GetParam().message);
    EXPECT_EQ(errors.writes(), 1);
}

constexpr std::uint64_t GiB = std::uint64_t { 1 } << 30;

INSTANTIATE_TEST_SUITE_P(Run, RunThatDoesNotFit,
    testing::Values(Refusal { "50", 50, 1000,
                        "bubble-trace: a run of 50 numbers needs 34 KiB; 750 bytes are "
                        "available\n" },
        Refusal {
            "1", 1, 0, "bubble-trace: a run of 1 number needs 33 KiB; 0 bytes are available\n" },
        Refusal { "-3", -3, 5,
            "bubble-trace: a run of -3 numbers needs 33 KiB; 3 bytes are available\n" },
        // The most room whose three quarters are still under 2 KiB.
        Refusal { "abc", 0, 4 * 2048 / 3,
            "bubble-trace: a run of 0 numbers needs 33 KiB; 1 KiB is available\n" },
        Refusal { "1000000000", 1000000000, 20 * GiB,
            "bubble-trace: a run of 1000000000 numbers needs "
                + std::to_string(gibibytesNeeded(1000000000)) + " GiB; 15 GiB are available\n" }),
    [](const testing::TestParamInfo<Refusal>& param) { return caseName(param.param.input); });

// A run may take three quarters of what the probe finds: the least that lets it run is four
// thirds of what it needs, rounded up, whatever that need is left over from a multiple of 3.
TEST(Run, RunsWhenItJustFits)
{
    std::vector<bool> remaindersSeen(3);
    for (std::int32_t N = 50; N < 56; N++) {
        const std::uint64_t needed = memoryNeeded(N);
        remaindersSeen.at(static_cast<std::size_t>(needed % 3)) = true;
        const std::uint64_t least = (4 * needed + 2) / 3;
        for (const std::uint64_t room : { least, least - 1 }) {
            std::istringstream in(std::to_string(N));
            std::ostringstream out;
            std::ostringstream err;
            EXPECT_EQ(run(in, out, err, 1, exactly(room)), room == least ? 0 : 1) << room;
            EXPECT_EQ(err.str().empty(), room == least) << err.str();
        }
    }
    EXPECT_EQ(remaindersSeen, std::vector<bool>(3, true));
}

// With the system's own figure read from a tree of its files: a quarter of its room is left
// for the rest of the machine.
TEST(Run, LeavesAQuarterOfTheSystemsRoom)
{
    const std::uint64_t needed = memoryNeeded(50);
    for (const double share : { 0.8, 0.7 }) {
        const auto roomKiB = static_cast<std::uint64_t>(static_cast<double>(needed) / share / 1024);
        const FakeSystem system(
            { { "proc/meminfo", "MemAvailable:   " + std::to_string(roomKiB) + " kB\n" } });
        std::istringstream in("50");
        std::ostringstream out;
        std::ostringstream err;
        const int status = run(in, out, err, 1, [&system] { return system.available(); });
        SCOPED_TRACE("the run's estimate as a share of the room: " + std::to_string(share));
        if (share > 0.75) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(out.str(), "N? " + table(50));
            EXPECT_EQ(err.str().rfind("bubble-trace: a run of 50 numbers needs ", 0), 0U);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(err.str(), "");
            EXPECT_NE(out.str().find("\nEnd of Pass #48: "), std::string::npos);
        }
    }
}

// Finding out how much memory there is can need memory of its own.
TEST(Run, ProbeThatRunsOutOfMemorySaysSo)
{
    std::istringstream in("50");
    std::ostringstream out;
    WriteCounter errors;
    std::ostream err(&errors);
    EXPECT_EQ(run(in, out, err, 1, []() -> std::uint64_t { throw std::bad_alloc(); }), 1);
    EXPECT_EQ(out.str(), "N? " + table(50));
    EXPECT_EQ(
        errors.written(), "bubble-trace: not enough memory to find out how much is available\n");
    EXPECT_EQ(errors.writes(), 1);
}

// The fault comes last: g++ 12 at -O2 warns that its path "may be used uninitialized" where a
// string member after it could throw while the case is made.
struct UnreadableFigure {
    const char* name;
    std::map<std::string, std::string> files;
    std::string file; // below the fake system's root
    const char* reason;
    Fault fault {};
};

void PrintTo(const UnreadableFigure& figure, std::ostream* out) { *out << figure.name; }

class ProbeThatCannotRead : public testing::TestWithParam<UnreadableFigure> { };

// A figure that the system gives but that cannot be read refuses the run after the table, in
// one line that names the file and the reason, cut to the longest line if it must be.
TEST_P(ProbeThatCannotRead, RefusesTheRun)
{
    const UnreadableFigure& figure = GetParam();
    const FakeSystem system(figure.files);
    WriteCounter errors;
    std::ostream err(&errors);
    std::istringstream in("50");
    std::ostringstream out;
    EXPECT_EQ(run(in, out, err, 1, [&] { return system.available(figure.fault); }), 1);
    EXPECT_EQ(out.str(), "N? " + table(50));
    const std::string line = "bubble-trace: cannot find out how much memory is available: "
        + (system / figure.file).string() + ": " + figure.reason;
    EXPECT_EQ(errors.written(), line.substr(0, ErrorLine::longestLine - 1) + "\n");
    EXPECT_EQ(errors.writes(), 1);
}

const std::string deepGroup
    = "/" + std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');

INSTANTIATE_TEST_SUITE_P(Run, ProbeThatCannotRead,
    testing::Values(
        UnreadableFigure { "NotPermitted", { { "proc/meminfo", "MemAvailable: 8000000 kB\n" } },
            "proc/meminfo", "Permission denied", { "proc/meminfo", FailsAt::Open, EACCES } },
        UnreadableFigure { "NotANumber",
            { { "proc/meminfo", "MemAvailable: 8000000 kB\n" }, { "proc/self/cgroup", "0::/\n" },
                { "cgroup/memory.max", "1000000000\n" }, { "cgroup/memory.current", "many\n" } },
            "cgroup/memory.current", "not a number" },
        UnreadableFigure { "Endless", { { "proc/meminfo", aLinkTo("/dev/zero") } }, "proc/meminfo",
            "not a regular file" },
        UnreadableFigure { "NotInKiB", { { "proc/meminfo", "MemAvailable: 8000000 B\n" } },
            "proc/meminfo", "not in kB" },
        UnreadableFigure { "LongPath",
            { { "proc/self/cgroup", "0::" + deepGroup + "\n" },
                { "cgroup" + deepGroup + "/memory.max", "1000000000\n" },
                { "cgroup" + deepGroup + "/memory.current", "0\n" } },
            "cgroup" + deepGroup + "/memory.max", "Input/output error",
            { "cgroup" + deepGroup + "/memory.max", FailsAt::FirstRead, EIO } }),
    [](const testing::TestParamInfo<UnreadableFigure>& param) {
        return std::string(param.param.name);
    });

// The end of the output is where a file system that writes back late reports a failed write.
TEST(Run, FailedCloseOfTheOutputIsAWriteError)
{
    std::istringstream in("1");
    std::ostringstream out;
    std::ostringstream err;
    int closed = 0;
    EXPECT_EQ(run(in, out, err, 1, everything,
                  [&closed] {
                      closed++;
                      throw std::system_error(EIO, std::generic_category(), "write error");
                  }),
        1);
    EXPECT_EQ(out.str(), singleValueRun);
    EXPECT_EQ(err.str(), "bubble-trace: write error: Input/output error\n");
    EXPECT_EQ(closed, 1);
}

// The memory is asked about once N is known: after the table, and not at all when the read
// fails.
TEST(Run, AsksForMemoryOnceNIsKnown)
{
    std::istringstream in("7");
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> seen;
    const MemoryProbe probe = [&] {
        seen.push_back(out.str());
        return std::numeric_limits<std::uint64_t>::max();
    };
    EXPECT_EQ(run(in, out, err, 1, probe), 0);
    EXPECT_EQ(seen, std::vector<std::string> { "N? " + table(7) });

    UnreadableInput unreadable(EIO);
    std::istream failing(&unreadable);
    seen.clear();
    EXPECT_EQ(run(failing, out, err, 1, probe), 1);
    EXPECT_TRUE(seen.empty());
}

TEST(Run, ReadErrorEndsTheRunAfterThePrompt)
{
    UnreadableInput unreadable(EISDIR);
    std::istream in(&unreadable);
    std::ostringstream out;
    WriteCounter errors;
    std::ostream err(&errors);
    EXPECT_EQ(run(in, out, err, 1, everything), 1);
    EXPECT_EQ(out.str(), "N? ");
    EXPECT_EQ(errors.written(), "bubble-trace: read error: Is a directory\n");
    EXPECT_EQ(errors.writes(), 1);
}

// A stream buffer that fails without a reason gets none made up for it, even though log2(0)
// has just left ERANGE in errno.
TEST(Run, FailureWithoutAReasonIsAPlainWriteError)
{
    const std::string whole = runWith("abc", 1).out;
    FullDevice device(whole.find("Bubble Sort Optimizations") + 1, 0);
    std::ostream out(&device);
    std::istringstream in("abc");
    std::ostringstream err;
    EXPECT_EQ(run(in, out, err, 1, everything), 1);
    EXPECT_EQ(err.str(), "bubble-trace: write error\n");
}

} // namespace
