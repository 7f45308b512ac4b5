#include "run.hpp"

#include "memory_budget.hpp"
#include "traced_sort.hpp"

#include "report_fixtures.hpp"
#include "test_streams.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// What the allocation functions below do: pass every allocation on to malloc, and count them,
// until a test exhausts the memory. From then on every allocation fails, as it would with
// nothing left, once the new-handler has had its chance, as the standard's own functions give.
struct Allocations {
    long made = 0;
    long leftBeforeExhaustion = -1; // -1: never exhausted
    long triedWhileExhausted = 0;
    bool handlerCalled = false;
};
Allocations allocations;

} // namespace

void* operator new(std::size_t size)
{
    if (allocations.leftBeforeExhaustion != 0) {
        allocations.made++;
        allocations.leftBeforeExhaustion -= allocations.leftBeforeExhaustion > 0 ? 1 : 0;
        void* const block = std::malloc(size == 0 ? 1 : size);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return block;
    }
    allocations.triedWhileExhausted++;
    const std::new_handler handler = std::get_new_handler();
    if (handler != nullptr) {
        allocations.handlerCalled = true;
        handler();
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }

namespace {

// Memory enough for any run the tests make.
const MemoryProbe everything = [] { return std::numeric_limits<std::uint64_t>::max(); };

MemoryProbe exactly(std::uint64_t bytes)
{
    return [bytes] { return bytes; };
}

struct CountCase {
    const char* name;
    std::string input;
    std::int32_t expected;
    std::string unread; // what the read leaves in the stream
};

void PrintTo(const CountCase& count, std::ostream* out) { *out << count.name; }

class ReadCount : public testing::TestWithParam<CountCase> { };

std::string unreadIn(std::istream& in)
{
    return { std::istreambuf_iterator<char>(in.rdbuf()), std::istreambuf_iterator<char>() };
}

TEST_P(ReadCount, TakesTheFirstNumber)
{
    std::istringstream in(GetParam().input);
    EXPECT_EQ(readCount(in), GetParam().expected);
    EXPECT_EQ(unreadIn(in), GetParam().unread);
}

// The count is read as the standard library's own extraction of an int reads it, and leaves the
// same behind, with every standard library.
TEST_P(ReadCount, AgreesWithTheStandardExtraction)
{
    std::istringstream in(GetParam().input);
    std::int32_t N = countWithoutInput;
    in >> N;
    EXPECT_EQ(N, GetParam().expected);
    EXPECT_EQ(unreadIn(in), GetParam().unread);
}

const std::string longRunOfZeros(100000, '0');

INSTANTIATE_TEST_SUITE_P(Inputs, ReadCount,
    testing::Values(CountCase { "Nothing", "", 16, "" },
        CountCase { "OnlyBlanks", "  \n\t ", 16, "" },
        CountCase { "EveryKindOfBlank", " \t\n\v\f\r9", 9, "" }, CountCase { "Digits", "5", 5, "" },
        CountCase { "LeadingBlanks", "  42\n", 42, "\n" },
        CountCase { "WhatFollows", "5 7\n", 5, " 7\n" }, CountCase { "PlusSign", "+8", 8, "" },
        CountCase { "MinusSign", "-3", -3, "" }, CountCase { "MinusZero", "-0", 0, "" },
        CountCase { "LeadingZeros", "007 ", 7, " " },
        CountCase { "LongRunOfZeros", longRunOfZeros + "5\n", 5, "\n" },
        CountCase { "Letters", "abc", 0, "abc" }, CountCase { "LoneSign", "-", 0, "" },
        CountCase { "SignThenBlank", "- 4", 0, " 4" }, CountCase { "TwoSigns", "+-3", 0, "-3" },
        CountCase { "LetterFirst", "x12", 0, "x12" },
        CountCase { "LettersAfter", "12abc", 12, "abc" },
        CountCase { "HexadecimalPrefix", "0x1F", 0, "x1F" },
        CountCase { "DecimalPoint", "5.9", 5, ".9" },
        CountCase { "Largest", "2147483647", std::numeric_limits<std::int32_t>::max(), "" },
        CountCase { "JustTooLarge", "2147483648,", std::numeric_limits<std::int32_t>::max(), "," },
        CountCase {
            "TooLarge", "99999999999999999999999", std::numeric_limits<std::int32_t>::max(), "" },
        CountCase { "Smallest", "-2147483648", std::numeric_limits<std::int32_t>::min(), "" },
        CountCase { "JustTooSmall", "-2147483649", std::numeric_limits<std::int32_t>::min(), "" },
        CountCase { "TooSmall", "-99999999999", std::numeric_limits<std::int32_t>::min(), "" }),
    [](const testing::TestParamInfo<CountCase>& param) { return std::string(param.param.name); });

std::string table(std::int32_t N)
{
    std::ostringstream out;
    writeReferenceTable(out, N);
    return out.str();
}

std::string tableText(const std::string& N, const std::string& log, const std::string& nLog,
    const std::string& halfSquare, const std::string& square, const std::string& squareLessOne)
{
    std::ostringstream text;
    text << "Bubble Sort Optimizations\n"
         << "----------------------------------------\n"
         << "Reference Values for N = " << N << "\n"
         << "Log(N) = logarithmic =" << log << "\n"
         << "NLog(N) = linearithmic = " << nLog << "\n"
         << "(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = " << halfSquare << "\n"
         << "N^2 = N-squared = quadratic = " << square << "\n"
         << "(N-1)^2 = (N-1) squared = quadratic =  " << squareLessOne << "\n"
         << "\n";
    return text.str();
}

struct TableCase {
    std::int32_t N;
    std::string expected;
};

void PrintTo(const TableCase& table, std::ostream* out) { *out << "N = " << table.N; }

class ReferenceTable : public testing::TestWithParam<TableCase> { };

TEST_P(ReferenceTable, WritesEveryValue) { EXPECT_EQ(table(GetParam().N), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Counts, ReferenceTable,
    testing::Values(TableCase { 16, tableText("16", "4", "64", "120", "256", "225") },
        TableCase { 10, tableText("10", "3.32193", "33.2193", "45", "100", "81") },
        TableCase { 1, tableText("1", "0", "0", "0", "1", "0") },
        TableCase { 0, tableText("0", "-inf", zeroTimesLogOfZero(), "0", "0", "1") },
        // Past the point where a 32-bit product would overflow; the logarithm term turns
        // to exponent form once it reaches a million.
        TableCase { 65536,
            tableText("65536", "16", "1.04858e+06", "2147450880", "4294967296", "4294836225") },
        TableCase { std::numeric_limits<std::int32_t>::max(),
            tableText("2147483647", "31", "6.6572e+10", "2305843005992468481",
                "4611686014132420609", "4611686009837453316") }),
    [](const testing::TestParamInfo<TableCase>& param) {
        return "N" + std::to_string(param.param.N);
    });

TEST(ReferenceTable, NegativeCountUsesTheSameFormulas)
{
    const std::string text = table(std::numeric_limits<std::int32_t>::min());
    EXPECT_NE(text.find("\nReference Values for N = -2147483648\n"), std::string::npos);
    EXPECT_NE(text.find("\n(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = "
                        "2305843010287435776\n"
                        "N^2 = N-squared = quadratic = 4611686018427387904\n"
                        "(N-1)^2 = (N-1) squared = quadratic =  4611686022722355201\n"),
        std::string::npos);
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

// A test's name for the input it reads: "N50", "NMinus3", "Letters".
std::string caseName(const std::string& input)
{
    return input == "abc" ? std::string("Letters")
                          : "N" + (input[0] == '-' ? "Minus" + input.substr(1) : input);
}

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
                        "bubble-trace: a run of 50 numbers needs 34 KiB; 1000 bytes are "
                        "available\n" },
        Refusal {
            "1", 1, 0, "bubble-trace: a run of 1 number needs 33 KiB; 0 bytes are available\n" },
        Refusal {
            "-3", -3, 1, "bubble-trace: a run of -3 numbers needs 33 KiB; 1 byte is available\n" },
        Refusal { "abc", 0, 1024 + 1023,
            "bubble-trace: a run of 0 numbers needs 33 KiB; 1 KiB is available\n" },
        Refusal { "1000000000", 1000000000, 5 * GiB,
            "bubble-trace: a run of 1000000000 numbers needs "
                + std::to_string(gibibytesNeeded(1000000000)) + " GiB; 5 GiB are available\n" }),
    [](const testing::TestParamInfo<Refusal>& param) { return caseName(param.param.input); });

TEST(Run, RunsWhenItJustFits)
{
    std::istringstream in("50");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run(in, out, err, 1, exactly(memoryNeeded(50))), 0);
    EXPECT_EQ(err.str(), "");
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

// Keeps what is written in storage taken beforehand, so that writing needs no allocation, and
// counts the writes.
class PreparedDevice : public std::streambuf {
public:
    explicit PreparedDevice(std::size_t capacity)
        : storage_(capacity)
    {
        setp(storage_.data(), storage_.data() + storage_.size());
    }

    [[nodiscard]] std::string written() const { return { pbase(), pptr() }; }
    [[nodiscard]] int writes() const { return writes_; }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        writes_++;
        return std::streambuf::xsputn(text, count);
    }

private:
    std::vector<char> storage_;
    int writes_ = 0;
};

struct Exhaustion {
    const char* input;
    const char* message;
};

void PrintTo(const Exhaustion& exhaustion, std::ostream* out)
{
    *out << "N = " << exhaustion.input;
}

class MemoryRunsOut : public testing::TestWithParam<Exhaustion> { };

// Wherever memory runs out, the run ends with its one line, written without allocating. The
// allocation that fails finds a new-handler to hand memory back before its std::bad_alloc is
// thrown, since the runtime allocates that too and may have no pool of its own to fall back on.
TEST_P(MemoryRunsOut, AtEveryAllocation)
{
    constexpr std::size_t room = 1 << 16;
    const std::string whole = runWith(GetParam().input, 1).out;
    long allocationsInARun = 0;
    {
        PreparedDevice device(room);
        std::ostream out(&device);
        std::ostream err(&device);
        std::istringstream in(GetParam().input);
        const long before = allocations.made;
        ASSERT_EQ(run(in, out, err, 1, everything), 0);
        allocationsInARun = allocations.made - before;
        ASSERT_EQ(device.written(), whole);
    }
    ASSERT_GT(allocationsInARun, 0);

    for (long left = 0; left < allocationsInARun; left++) {
        PreparedDevice device(room);
        PreparedDevice errors(room);
        std::ostream out(&device);
        std::ostream err(&errors);
        std::istringstream in(GetParam().input);
        allocations = Allocations { 0, left, 0, false };
        int status = -1;
        try {
            status = run(in, out, err, 1, everything);
        } catch (const std::bad_alloc&) {
            // Reported below, once there is memory again.
        }
        const Allocations seen = std::exchange(allocations, Allocations {});

        SCOPED_TRACE("allocations before memory ran out: " + std::to_string(left));
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors.written(), GetParam().message);
        EXPECT_EQ(errors.writes(), 1);
        EXPECT_EQ(whole.rfind(device.written(), 0), 0U);
        EXPECT_EQ(seen.triedWhileExhausted, 1);
        EXPECT_TRUE(seen.handlerCalled);
    }
}

INSTANTIATE_TEST_SUITE_P(Run, MemoryRunsOut,
    testing::Values(Exhaustion { "5", "bubble-trace: not enough memory for lists of 5 numbers\n" },
        Exhaustion { "1", "bubble-trace: not enough memory for lists of 1 number\n" },
        Exhaustion { "-3", "bubble-trace: not enough memory for a run of -3 numbers\n" },
        Exhaustion { "abc", "bubble-trace: not enough memory for a run of 0 numbers\n" }),
    [](const testing::TestParamInfo<Exhaustion>& param) { return caseName(param.param.input); });

// However long the run of digits, reading it holds none of them in memory.
TEST(ReadCount, HoldsNoDigits)
{
    std::istringstream in(std::string(1 << 20, '0') + "5");
    const long before = allocations.made;
    EXPECT_EQ(readCount(in), 5);
    EXPECT_EQ(allocations.made, before);
}

} // namespace
