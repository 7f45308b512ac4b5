// Runs the built program on Windows as a console would, with its standard handles wired to
// pipes or files: its whole output, byte for byte as on Linux, its exit status and its errors.
#include "memory_budget.hpp"
#include "report_fixtures.hpp"
#include "system_memory_windows.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    HANDLE input = nullptr; // a handle to read instead of the input pipe
    HANDLE output = nullptr; // a handle to write instead of the output pipe
    std::size_t stopReadingAfter = std::string::npos; // close the output's reading end early
};

struct Outcome {
    std::string out;
    std::string err;
    DWORD exitCode = STILL_ACTIVE;
};

// Everything that arrives on `handle` until its writer closes it, or its first `enough` bytes.
std::string readFrom(HANDLE handle, std::size_t enough = std::string::npos)
{
    std::string all;
    std::string buffer(1 << 16, '\0');
    DWORD got = 0;
    while (all.size() < enough
        && ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != 0
        && got > 0) {
        all.append(buffer, 0, got);
    }
    return all;
}

// A pipe whose end for the program is inherited and whose end for the test is not.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

Pipe makePipe(bool programReads)
{
    SECURITY_ATTRIBUTES inherited { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    Pipe pipe;
    EXPECT_NE(CreatePipe(&pipe.read, &pipe.write, &inherited, 1 << 16), 0);
    SetHandleInformation(programReads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

Outcome runProgram(const std::string& input, const Options& options = {})
{
    const Pipe in = makePipe(true);
    const Pipe out = makePipe(false);
    const Pipe err = makePipe(false);
    // Written before the program starts, into a pipe that holds it whole.
    DWORD written = 0;
    EXPECT_NE(
        WriteFile(in.write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr), 0);
    CloseHandle(in.write);

    STARTUPINFOA startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = options.input != nullptr ? options.input : in.read;
    startup.hStdOutput = options.output != nullptr ? options.output : out.write;
    startup.hStdError = err.write;
    std::string commandLine = std::string("\"") + BUBBLE_TRACE_PROGRAM + "\"";
    PROCESS_INFORMATION program {};
    const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, nullptr, &startup, &program)
        != 0;
    CloseHandle(in.read);
    CloseHandle(out.write);
    CloseHandle(err.write);
    Outcome outcome;
    if (!started) {
        ADD_FAILURE() << "CreateProcess: " << GetLastError();
        CloseHandle(out.read);
        CloseHandle(err.read);
        return outcome;
    }
    std::thread errorReader([&] { outcome.err = readFrom(err.read); });
    outcome.out = readFrom(out.read, options.stopReadingAfter);
    CloseHandle(out.read);
    errorReader.join();
    CloseHandle(err.read);
    WaitForSingleObject(program.hProcess, INFINITE);
    GetExitCodeProcess(program.hProcess, &outcome.exitCode);
    CloseHandle(program.hProcess);
    CloseHandle(program.hThread);
    return outcome;
}

// The parts of a whole run's output: up to the first report, and each report after its title.
struct Parts {
    std::string table;
    std::string worst;
    std::string random;
    std::string best;
};

Parts partsOf(const std::string& out)
{
    const std::size_t worst = out.find("\nworst Case:\n");
    const std::size_t random = out.find("\nRandom Case:\n", worst);
    const std::size_t best = out.find("\nBest Case:\n", random);
    if (best == std::string::npos) {
        return { out, {}, {}, {} };
    }
    return { out.substr(0, worst), out.substr(worst + 13, random - worst - 13),
        out.substr(random + 14, best - random - 14), out.substr(best + 12) };
}

// The run of N as the Linux program writes it, but for the random case.
struct WholeRun {
    std::int32_t N;
    const char* table; // with the prompt before it
    const char* worst;
    const char* best;
};

void PrintTo(const WholeRun& run, std::ostream* out) { *out << "N" << run.N; }

class SameBytesAsOnLinux : public testing::TestWithParam<WholeRun> { };

// Binary output: every line ends in "\n" alone, as on Linux, however the console's runtime
// would have written it.
TEST_P(SameBytesAsOnLinux, TableWorstAndBestCase)
{
    const Outcome outcome = runProgram(std::to_string(GetParam().N) + "\n");
    EXPECT_EQ(outcome.exitCode, 0U);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.find('\r'), std::string::npos);
    const Parts parts = partsOf(outcome.out);
    EXPECT_EQ(parts.table, GetParam().table);
    EXPECT_EQ(parts.worst, GetParam().worst);
    EXPECT_EQ(parts.best, GetParam().best);
}

INSTANTIATE_TEST_SUITE_P(Program, SameBytesAsOnLinux,
    testing::Values(WholeRun { 2,
                        "N? Bubble Sort Optimizations\n"
                        "----------------------------------------\n"
                        "Reference Values for N = 2\n"
                        "Log(N) = logarithmic =1\n"
                        "NLog(N) = linearithmic = 2\n"
                        "(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = 1\n"
                        "N^2 = N-squared = quadratic = 4\n"
                        "(N-1)^2 = (N-1) squared = quadratic =  1\n"
                        "\n",
                        "**********************************\n"
                        "Our original list of 2 numbers (unsorted):\n"
                        "2, 1, \n"
                        "End of Pass #0: 1, 2, compares =1, swaps = 1\n"
                        "\n"
                        "Our Bubblesort of 2 numbers:\n"
                        "1, 2, \n"
                        "\n"
                        "Number of elements (N) = 2\n"
                        "Number of compares = 1\n"
                        "Number of swaps = 1\n"
                        "What behavior in terms of N does your # of compares imply????\n"
                        "What behavior in terms of N does your # of swaps imply????\n",
                        "**********************************\n"
                        "Our original list of 2 numbers (unsorted):\n"
                        "1, 2, \n"
                        "End of Pass #0: 1, 2, compares =1, swaps = 0\n"
                        "\n"
                        "Our Bubblesort of 2 numbers:\n"
                        "1, 2, \n"
                        "\n"
                        "Number of elements (N) = 2\n"
                        "Number of compares = 1\n"
                        "Number of swaps = 0\n"
                        "What behavior in terms of N does your # of compares imply????\n"
                        "What behavior in terms of N does your # of swaps imply????\n" },
        WholeRun { 3,
            "N? Bubble Sort Optimizations\n"
            "----------------------------------------\n"
            "Reference Values for N = 3\n"
            "Log(N) = logarithmic =1.58496\n"
            "NLog(N) = linearithmic = 4.75489\n"
            "(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = 3\n"
            "N^2 = N-squared = quadratic = 9\n"
            "(N-1)^2 = (N-1) squared = quadratic =  4\n"
            "\n",
            "**********************************\n"
            "Our original list of 3 numbers (unsorted):\n"
            "3, 2, 1, \n"
            "End of Pass #0: 2, 1, 3, compares =2, swaps = 2\n"
            "End of Pass #1: 1, 2, 3, compares =3, swaps = 3\n"
            "\n"
            "Our Bubblesort of 3 numbers:\n"
            "1, 2, 3, \n"
            "\n"
            "Number of elements (N) = 3\n"
            "Number of compares = 3\n"
            "Number of swaps = 3\n"
            "What behavior in terms of N does your # of compares imply????\n"
            "What behavior in terms of N does your # of swaps imply????\n",
            "**********************************\n"
            "Our original list of 3 numbers (unsorted):\n"
            "1, 2, 3, \n"
            "End of Pass #0: 1, 2, 3, compares =2, swaps = 0\n"
            "End of Pass #1: 1, 2, 3, compares =3, swaps = 0\n"
            "\n"
            "Our Bubblesort of 3 numbers:\n"
            "1, 2, 3, \n"
            "\n"
            "Number of elements (N) = 3\n"
            "Number of compares = 3\n"
            "Number of swaps = 0\n"
            "What behavior in terms of N does your # of compares imply????\n"
            "What behavior in terms of N does your # of swaps imply????\n" },
        WholeRun { 5,
            "N? Bubble Sort Optimizations\n"
            "----------------------------------------\n"
            "Reference Values for N = 5\n"
            "Log(N) = logarithmic =2.32193\n"
            "NLog(N) = linearithmic = 11.6096\n"
            "(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = 10\n"
            "N^2 = N-squared = quadratic = 25\n"
            "(N-1)^2 = (N-1) squared = quadratic =  16\n"
            "\n",
            "**********************************\n"
            "Our original list of 5 numbers (unsorted):\n"
            "5, 4, 3, 2, 1, \n"
            "End of Pass #0: 4, 3, 2, 1, 5, compares =4, swaps = 4\n"
            "End of Pass #1: 3, 2, 1, 4, 5, compares =7, swaps = 7\n"
            "End of Pass #2: 2, 1, 3, 4, 5, compares =9, swaps = 9\n"
            "End of Pass #3: 1, 2, 3, 4, 5, compares =10, swaps = 10\n"
            "\n"
            "Our Bubblesort of 5 numbers:\n"
            "1, 2, 3, 4, 5, \n"
            "\n"
            "Number of elements (N) = 5\n"
            "Number of compares = 10\n"
            "Number of swaps = 10\n"
            "What behavior in terms of N does your # of compares imply????\n"
            "What behavior in terms of N does your # of swaps imply????\n",
            "**********************************\n"
            "Our original list of 5 numbers (unsorted):\n"
            "1, 2, 3, 4, 5, \n"
            "End of Pass #0: 1, 2, 3, 4, 5, compares =4, swaps = 0\n"
            "End of Pass #1: 1, 2, 3, 4, 5, compares =7, swaps = 0\n"
            "End of Pass #2: 1, 2, 3, 4, 5, compares =9, swaps = 0\n"
            "End of Pass #3: 1, 2, 3, 4, 5, compares =10, swaps = 0\n"
            "\n"
            "Our Bubblesort of 5 numbers:\n"
            "1, 2, 3, 4, 5, \n"
            "\n"
            "Number of elements (N) = 5\n"
            "Number of compares = 10\n"
            "Number of swaps = 0\n"
            "What behavior in terms of N does your # of compares imply????\n"
            "What behavior in terms of N does your # of swaps imply????\n" }),
    [](const testing::TestParamInfo<WholeRun>& param) {
        return "N" + std::to_string(param.param.N);
    });

// The numbers of a list line, "3, 1, 2, ".
std::vector<std::int64_t> numbersOf(const std::string& line)
{
    std::vector<std::int64_t> numbers;
    std::istringstream values(line);
    for (std::int64_t value = 0; values >> value; values.ignore(1)) {
        numbers.push_back(value);
    }
    return numbers;
}

// The line after the one that starts with `heading`, or the rest of that line.
std::string lineAfter(const std::string& text, const std::string& heading, bool sameLine = false)
{
    std::size_t at = text.find(heading);
    if (at == std::string::npos) {
        return {};
    }
    at = sameLine ? at + heading.size() : text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
}

class RandomCase : public testing::TestWithParam<std::int32_t> { };

// The random case comes from the Windows runtime's rand, whose lists are not Linux's: its
// report is checked by what every list's must show. Compares are N(N-1)/2, swaps are the
// inversions of the list it printed, and the sorted list holds the same values in order.
TEST_P(RandomCase, CountsItsInversions)
{
    const std::int32_t N = GetParam();
    const Outcome outcome = runProgram(std::to_string(N) + "\n");
    EXPECT_EQ(outcome.exitCode, 0U);
    const std::string report = partsOf(outcome.out).random;
    std::vector<std::int64_t> list = numbersOf(lineAfter(report, "Our original list of "));
    ASSERT_EQ(list.size(), static_cast<std::size_t>(N));
    EXPECT_TRUE(
        std::all_of(list.begin(), list.end(), [N](std::int64_t v) { return v >= 1 && v <= N; }));
    std::int64_t inversions = 0;
    for (std::size_t k = 0; k < list.size(); k++) {
        for (std::size_t l = k + 1; l < list.size(); l++) {
            inversions += list[k] > list[l] ? 1 : 0;
        }
    }
    const std::int64_t compares = std::int64_t { N } * (N - 1) / 2;
    EXPECT_EQ(lineAfter(report, "Number of compares = ", true), std::to_string(compares));
    EXPECT_EQ(lineAfter(report, "Number of swaps = ", true), std::to_string(inversions));
    std::sort(list.begin(), list.end());
    EXPECT_EQ(numbersOf(lineAfter(report, "Our Bubblesort of ")), list);
}

INSTANTIATE_TEST_SUITE_P(Program, RandomCase, testing::Values(2, 5, 50, 300),
    [](const testing::TestParamInfo<std::int32_t>& param) {
        return "N" + std::to_string(param.param);
    });

struct InputCase {
    const char* name;
    std::string input;
    std::int32_t N;
};

void PrintTo(const InputCase& input, std::ostream* out) { *out << input.name; }

class FormattedRead : public testing::TestWithParam<InputCase> { };

// The same formatted read as on Linux: the end of the input before a number, which Control-Z
// and Enter make at a console, gives 16; a line end of "\r\n" is blank like any other.
TEST_P(FormattedRead, ReadsN)
{
    const Outcome outcome = runProgram(GetParam().input);
    EXPECT_EQ(outcome.exitCode, 0U);
    EXPECT_EQ(
        lineAfter(outcome.out, "Reference Values for N = ", true), std::to_string(GetParam().N));
}

INSTANTIATE_TEST_SUITE_P(Program, FormattedRead,
    testing::Values(InputCase { "Nothing", "", 16 }, InputCase { "WindowsLineEnd", " 5 7\r\n", 5 },
        InputCase { "Letters", "abc\r\n", 0 },
        InputCase { "BeyondTheBounds", "-99999999999\r\n", -2147483647 - 1 }),
    [](const testing::TestParamInfo<InputCase>& param) { return std::string(param.param.name); });

// A file of this test's own, opened for `access` only and inherited by the program.
class TestFile {
public:
    TestFile(const std::string& content, DWORD access)
    {
        std::ofstream(path_, std::ios::binary) << content;
        SECURITY_ATTRIBUTES inherited { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        handle_ = CreateFileA(path_.string().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
            &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    TestFile(const TestFile&) = delete;
    TestFile& operator=(const TestFile&) = delete;
    TestFile(TestFile&&) = delete;
    TestFile& operator=(TestFile&&) = delete;
    ~TestFile()
    {
        CloseHandle(handle_);
        std::filesystem::remove(path_);
    }

    [[nodiscard]] HANDLE handle() const { return handle_; }

private:
    std::filesystem::path path_ = std::filesystem::temp_directory_path()
        / ("bubble-trace-" + std::to_string(GetCurrentProcessId()) + ".txt");
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

std::string reasonFor(DWORD error)
{
    return std::error_code(static_cast<int>(error), std::system_category()).message();
}

TEST(Program, WriteErrorGivesWindowsReason)
{
    const TestFile readOnly("", GENERIC_READ);
    ASSERT_NE(readOnly.handle(), INVALID_HANDLE_VALUE);
    Options options;
    options.output = readOnly.handle();
    const Outcome outcome = runProgram("5\n", options);
    EXPECT_EQ(outcome.err, "bubble-trace: write error: " + reasonFor(ERROR_ACCESS_DENIED) + "\n");
    EXPECT_EQ(outcome.exitCode, 1U);
}

TEST(Program, ReadErrorGivesWindowsReason)
{
    const TestFile writeOnly("5\n", GENERIC_WRITE);
    ASSERT_NE(writeOnly.handle(), INVALID_HANDLE_VALUE);
    Options options;
    options.input = writeOnly.handle();
    const Outcome outcome = runProgram("", options);
    EXPECT_EQ(outcome.out, "N? ");
    EXPECT_EQ(outcome.err, "bubble-trace: read error: " + reasonFor(ERROR_ACCESS_DENIED) + "\n");
    EXPECT_EQ(outcome.exitCode, 1U);
}

// A reader that goes away, as `more` does when it is quit, ends the program quietly with
// status 1, as SIGPIPE ends a filter on Linux.
TEST(Program, ReaderThatLeavesEndsItQuietly)
{
    Options options;
    options.stopReadingAfter = 1;
    const Outcome outcome = runProgram("3000\n", options);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitCode, 1U);
}

// The same three-quarter rule and the same line as on Linux, from what Windows says it has.
// Nothing here stops a run that goes ahead, so it is tried only where the machine has less than
// half of what the run needs: no change in its free memory meanwhile can let the run start.
TEST(Program, HugeCountIsRefused)
{
    constexpr std::int32_t N = 2147483647;
    if (memoryNeeded(N) / 2 <= runsShare(windowsMemoryAvailable(windowsMemoryCalls()))) {
        GTEST_SKIP() << "this machine could come near to running it";
    }
    const Outcome outcome = runProgram(std::to_string(N) + "\n");
    const std::string needs = "bubble-trace: a run of " + std::to_string(N) + " numbers needs "
        + std::to_string(gibibytesNeeded(N)) + " GiB; ";
    EXPECT_EQ(outcome.exitCode, 1U);
    EXPECT_EQ(outcome.err.rfind(needs, 0), 0U) << outcome.err;
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - 11), " available\n") << outcome.err;
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - 2), "\n\n");
}

} // namespace
