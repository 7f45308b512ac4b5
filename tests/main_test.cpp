// Runs the built program as a shell would, with its standard streams wired to pipes or files.
#include "report_fixtures.hpp"
#include "run.hpp"
#include "system_memory.hpp"
#include "terminal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// g++ says so with a macro of its own, clang++ through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool underAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool underAddressSanitizer = false;
#endif

// A program linked statically loads no library, so nothing can be preloaded into it.
constexpr bool staticProgram = BUBBLE_TRACE_STATIC_PROGRAM;
constexpr const char* noPreloadIntoStatic
    = "the program is linked statically, so no library can be preloaded into it";

// The emulator's command where the program is built for another machine, then a null pointer.
constexpr std::array emulator { BUBBLE_TRACE_EMULATOR static_cast<const char*>(nullptr) };
constexpr bool underEmulator = emulator.size() > 1;

// Replaces this process with the program, run directly or through the emulator.
[[noreturn]] void execProgram()
{
    const std::array command { BUBBLE_TRACE_EMULATOR BUBBLE_TRACE_PROGRAM,
        static_cast<const char*>(nullptr) };
    execv(command.front(), const_cast<char* const*>(command.data()));
    _exit(127);
}

// Has the program load `library` first: under the emulator, the program alone, since the
// emulator is a program of this machine.
void preload(const std::string& library)
{
    if (underEmulator) {
        setenv("QEMU_SET_ENV", ("LD_PRELOAD=" + library).c_str(), 1);
    } else {
        setenv("LD_PRELOAD", library.c_str(), 1);
    }
}

enum class Output { Pipe, FullDevice, Closed };

constexpr int closedInput = -2;

struct Options {
    Output output = Output::Pipe;
    rlim_t addressSpaceLimit = RLIM_INFINITY;
    rlim_t dataLimit = RLIM_INFINITY; // under the emulator, the emulator's own
    bool keepOutput = true; // or only its first bytes and its last line, for a long run
    long allocationsAllowed = -1; // with the refusing malloc preloaded, when 0 or more
    bool closeOfOutputFails = false; // with the failing close preloaded
    std::string clock {}; // the program's time in seconds, with the set clock preloaded
    std::size_t stopReadingAfter = std::string::npos; // close stdout's reading end early
    int input = -1; // a descriptor to read instead of the input pipe, or closedInput
    long residentLimitKiB = 0; // kill the program once it holds more memory than this
    std::string peakAfter {}; // once the output shows this, note the peak memory and kill it
    std::string terminal {}; // a terminal to read, as the controlling terminal of a new session
    bool ignoreHangUp = false; // SIGHUP ignored, as nohup leaves it
    int hangUpAfterPrompt = -1; // the terminal's controlling side, closed once the prompt shows
};

struct Outcome {
    std::string out; // or, without keepOutput, its first bytes
    std::string lastLine; // without keepOutput
    std::string err;
    int exitStatus = -1; // -1 when ended by a signal
    int signal = 0;
    bool killedForMemory = false;
    long peakKiB = 0; // the program's peak resident size, with peakAfter
    double processorSeconds = 0; // user and system time
};

[[noreturn]] void childProcess(int inRead, int outWrite, int errWrite, const Options& options)
{
    if (!options.terminal.empty()) {
        // The leader of a new session takes the first terminal it opens as its controlling one.
        setsid();
        inRead = open(options.terminal.c_str(), O_RDWR);
    }
    if (options.input == closedInput) {
        close(STDIN_FILENO);
    } else {
        dup2(options.input >= 0 ? options.input : inRead, STDIN_FILENO);
    }
    dup2(errWrite, STDERR_FILENO);
    if (options.output == Output::Pipe) {
        dup2(outWrite, STDOUT_FILENO);
    } else if (options.output == Output::FullDevice) {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, STDOUT_FILENO);
    } else {
        close(STDOUT_FILENO);
    }
    if (options.addressSpaceLimit != RLIM_INFINITY && underEmulator) {
        // qemu-user keeps the limit on its own address space for itself, and reserves this much
        // for the program's.
        setenv("QEMU_RESERVED_VA", std::to_string(options.addressSpaceLimit).c_str(), 1);
    } else if (options.addressSpaceLimit != RLIM_INFINITY) {
        const rlimit limit { options.addressSpaceLimit, options.addressSpaceLimit };
        setrlimit(RLIMIT_AS, &limit);
    }
    if (options.dataLimit != RLIM_INFINITY) {
        const rlimit limit { options.dataLimit, options.dataLimit };
        setrlimit(RLIMIT_DATA, &limit);
    }
    if (options.allocationsAllowed >= 0) {
        preload(BUBBLE_TRACE_REFUSING_MALLOC);
        setenv("BUBBLE_TRACE_ALLOCATIONS", std::to_string(options.allocationsAllowed).c_str(), 1);
    }
    if (options.closeOfOutputFails) {
        preload(BUBBLE_TRACE_FAILING_CLOSE);
    }
    if (!options.clock.empty()) {
        preload(BUBBLE_TRACE_SET_CLOCK);
        setenv("BUBBLE_TRACE_CLOCK", options.clock.c_str(), 1);
    }
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGHUP, options.ignoreHangUp ? SIG_IGN : SIG_DFL);
    closefrom(STDERR_FILENO + 1);
    execProgram();
}

// The resident set of a running process (or its peak, with "VmHWM:"), from /proc; 0 once it
// has gone.
long residentKiB(pid_t process, const std::string& figure = "VmRSS:")
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string key; status >> key;) {
        if (key == figure) {
            long kibibytes = 0;
            status >> kibibytes;
            return kibibytes;
        }
    }
    return 0;
}

// Whether `text`, whose last `added` bytes have just arrived, now shows `part` for the first
// time: only the new bytes, and the part's length before them, need searching.
bool newlyShows(const std::string& text, std::size_t added, const std::string& part)
{
    const std::size_t from = text.size() - std::min(text.size(), added + part.size());
    return text.find(part, from) != std::string::npos;
}

// Of the output read so far, keeps the first bytes in `out` and the last whole line in
// `lastLine`, with what follows it.
void keepFirstAndLastLine(Outcome& outcome)
{
    constexpr std::size_t first = 64;
    std::string& text = outcome.out;
    if (text.size() <= first) {
        return;
    }
    std::string& last = outcome.lastLine;
    if (!last.empty() && last.back() == '\n') {
        last.clear();
    }
    last.append(text, first);
    text.resize(first);
    const std::size_t lineEnd
        = last.size() < 2 ? std::string::npos : last.rfind('\n', last.size() - 2);
    if (lineEnd != std::string::npos) {
        last.erase(0, lineEnd + 1);
    }
}

Outcome runProgram(const std::string& input, const Options& options = {})
{
    std::array<int, 2> in {};
    std::array<int, 2> out {};
    std::array<int, 2> err {};
    if (pipe(in.data()) != 0 || pipe(out.data()) != 0 || pipe(err.data()) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    // Written before the child starts, into a pipe that holds it whole: a child that ends
    // without reading must not leave this process writing to a pipe with no reader.
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        ADD_FAILURE() << "write: " << std::strerror(errno);
    }
    close(in[1]);
    const pid_t child = fork();
    if (child == 0) {
        childProcess(in[0], out[1], err[1], options);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);

    Outcome outcome;
    std::array<pollfd, 2> streams { pollfd { out[0], POLLIN, 0 }, pollfd { err[0], POLLIN, 0 } };
    std::array<std::string*, 2> sinks { &outcome.out, &outcome.err };
    int open = 2;
    while (open > 0) {
        if (options.residentLimitKiB > 0 && residentKiB(child) > options.residentLimitKiB) {
            kill(child, SIGKILL);
            outcome.killedForMemory = true;
        }
        poll(streams.data(), streams.size(), options.residentLimitKiB > 0 ? 20 : -1);
        for (std::size_t s = 0; s < streams.size(); s++) {
            if (streams[s].fd < 0 || streams[s].revents == 0) {
                continue;
            }
            std::array<char, 65536> buffer;
            const ssize_t got = read(streams[s].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[s]->append(buffer.data(), static_cast<std::size_t>(got));
            }
            if (s == 0 && got > 0 && !options.keepOutput) {
                keepFirstAndLastLine(outcome);
            }
            if (s == 0 && got > 0 && !options.peakAfter.empty() && outcome.peakKiB == 0
                && newlyShows(outcome.out, static_cast<std::size_t>(got), options.peakAfter)) {
                outcome.peakKiB = residentKiB(child, "VmHWM:");
                kill(child, SIGKILL);
            }
            if (s == 0 && got > 0 && options.hangUpAfterPrompt >= 0
                && newlyShows(outcome.out, static_cast<std::size_t>(got), "N? ")) {
                close(options.hangUpAfterPrompt);
            }
            const bool enough = s == 0 && outcome.out.size() >= options.stopReadingAfter;
            if (got <= 0 || enough) {
                close(streams[s].fd);
                streams[s].fd = -1;
                open--;
            }
        }
    }

    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    outcome.processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(status)) {
        outcome.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

struct OutputFailure {
    const char* name;
    Output output;
    const char* message;
};

void PrintTo(const OutputFailure& failure, std::ostream* out) { *out << failure.name; }

class UnwritableOutput : public testing::TestWithParam<OutputFailure> { };

TEST_P(UnwritableOutput, IsAWriteError)
{
    const Outcome outcome = runProgram("5\n", { GetParam().output });
    EXPECT_EQ(outcome.err, GetParam().message);
    EXPECT_EQ(outcome.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Program, UnwritableOutput,
    testing::Values(OutputFailure { "FullDevice", Output::FullDevice,
                        "bubble-trace: write error: No space left on device\n" },
        OutputFailure {
            "Closed", Output::Closed, "bubble-trace: write error: Bad file descriptor\n" }),
    [](const testing::TestParamInfo<OutputFailure>& param) {
        return std::string(param.param.name);
    });

// A write that a file system reports as failed only when the output is closed still fails the
// run.
TEST(Program, FailedCloseOfTheOutputIsAWriteError)
{
    if (underAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer must come first among the libraries loaded";
    }
    if (staticProgram) {
        GTEST_SKIP() << noPreloadIntoStatic;
    }
    Options options;
    options.closeOfOutputFails = true;
    const Outcome outcome = runProgram("1\n", options);
    EXPECT_EQ(outcome.out, singleValueRun);
    EXPECT_EQ(outcome.err, "bubble-trace: write error: Input/output error\n");
    EXPECT_EQ(outcome.exitStatus, 1);
}

// The list that a report shows before its first pass, for the case under `heading`.
std::string originalList(const std::string& out, const std::string& heading)
{
    const std::string listFollows = " (unsorted):\n";
    const std::size_t intro = out.find(listFollows, out.find("\n" + heading + "\n"));
    if (intro == std::string::npos) {
        return {};
    }
    const std::size_t list = intro + listFollows.size();
    return out.substr(list, out.find('\n', list) - list);
}

// The random case comes from a generator seeded with the clock, in seconds: runs in the same
// second draw the same list, each the list of a run seeded with that second, and runs in
// different seconds different lists. Two lists of fifty numbers from 1 to 50 are never alike
// by chance.
TEST(Program, SeedsTheRandomCaseWithTheClock)
{
    if (underAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer must come first among the libraries loaded";
    }
    if (staticProgram) {
        GTEST_SKIP() << noPreloadIntoStatic;
    }
    const auto listAt = [](std::time_t second) {
        Options options;
        options.clock = std::to_string(second);
        const Outcome outcome = runProgram("50\n", options);
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.err;
        return originalList(outcome.out, "Random Case:");
    };
    constexpr std::time_t second = 1000000000;
    const std::string first = listAt(second);
    ASSERT_EQ(std::count(first.begin(), first.end(), ','), 50) << first;
    EXPECT_EQ(listAt(second), first);
    EXPECT_NE(listAt(second + 1), first);

    std::istringstream in("50\n");
    std::ostringstream out;
    std::ostringstream err;
    run(in, out, err, static_cast<std::uint32_t>(second),
        [] { return std::numeric_limits<std::uint64_t>::max(); });
    EXPECT_EQ(originalList(out.str(), "Random Case:"), first);
}

TEST(Program, ReaderThatLeavesEndsItLikeAFilter)
{
    Options options;
    options.stopReadingAfter = 1;
    const Outcome outcome = runProgram("3000\n", options);
    EXPECT_EQ(outcome.signal, SIGPIPE);
    EXPECT_EQ(outcome.err, "");
}

// A limit that shows only when the lists are allocated: the lists fit the memory that the
// machine has free, not the address space the process is given. That is 64 MiB, but qemu-user
// gives a 32-bit program no less than the whole 32-bit space, and a list of 600 million numbers
// is more than that holds.
TEST(Program, RefusedAllocationIsReported)
{
    if (underAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    }
    const bool whole32BitSpace = underEmulator && sizeof(void*) == 4;
    const std::int32_t N = whole32BitSpace ? 600000000 : 10000000;
    if (memoryNeeded(N) > runsShare(systemMemoryAvailable())) {
        GTEST_SKIP() << "a run of " << N << " numbers would be refused here before any allocation";
    }
    Options options;
    options.addressSpaceLimit = whole32BitSpace ? RLIM_INFINITY : rlim_t { 64 } << 20;
    const Outcome outcome = runProgram(std::to_string(N) + "\n", options);
    EXPECT_EQ(outcome.err,
        "bubble-trace: not enough memory for lists of " + std::to_string(N) + " numbers\n");
    EXPECT_EQ(outcome.exitStatus, 1);
    const std::string tableEnd = std::string("(N-1)^2 = (N-1) squared = quadratic =  ")
        + (whole32BitSpace ? "359999998800000001" : "99999980000001") + "\n\n";
    ASSERT_GE(outcome.out.size(), tableEnd.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - tableEnd.size()), tableEnd);
}

// The program's own estimate of what a run takes must bound what it really holds, or a run
// that the estimate lets through can still be killed for memory. The peak is reached once the
// three lists and the first list's text are made and written; the few MiB of slack are the
// program's code and libraries, which the estimate leaves out. Under an emulator the process
// is the emulator, which holds them too, with itself and the code it has translated: what it
// holds beyond the estimate at the same point of a run of 1000 numbers.
TEST(Program, PeakMemoryStaysWithinItsEstimate)
{
    if (underAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer adds its own memory to every allocation";
    }
    constexpr std::int32_t N = 1000000;
    Options options;
    options.peakAfter = "\nEnd of Pass #1: ";
    const Outcome outcome = runProgram(std::to_string(N) + "\n", options);
    ASSERT_GT(outcome.peakKiB, 0) << "the run ended before its second pass: " << outcome.err;
    const std::uint64_t slack = underEmulator
        ? static_cast<std::uint64_t>(runProgram("1000\n", options).peakKiB) * 1024
            - memoryNeeded(1000)
        : 4 << 20;
    EXPECT_LE(static_cast<std::uint64_t>(outcome.peakKiB) * 1024, memoryNeeded(N) + slack);
}

// What standard input is when the program reads it: a read that fails is an error, not the
// end of the input, and a seekable file gets back what was read past the number.
enum class InputKind { Pipe, Directory, Closed, File, HungUpTerminal };

struct InputCase {
    const char* name;
    InputKind kind;
    std::string text; // what the pipe or the file holds
    int exitStatus;
    const char* err;
    std::string output; // the whole output, where the seed does not change it
    std::vector<const char*> shows; // parts of the output, where it does
    off_t offsetAfter; // where the file's offset is left, for a file
};

void PrintTo(const InputCase& input, std::ostream* out) { *out << input.name; }

class StandardInput : public testing::TestWithParam<InputCase> { };

// A terminal whose controlling side has already gone, as after a hang-up.
int hungUpTerminal()
{
    const Terminal pair = openTerminal();
    if (pair.controller < 0) {
        return -1;
    }
    const int terminal = open(pair.name.c_str(), O_RDWR | O_NOCTTY);
    close(pair.controller);
    return terminal;
}

TEST_P(StandardInput, IsReadOrRefused)
{
    const InputCase& input = GetParam();
    Options options;
    int descriptor = -1;
    if (input.kind == InputKind::Directory) {
        descriptor = open("/", O_RDONLY | O_DIRECTORY);
    } else if (input.kind == InputKind::HungUpTerminal) {
        descriptor = hungUpTerminal();
        ASSERT_GE(descriptor, 0) << "no terminal could be made";
    } else if (input.kind == InputKind::File) {
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        descriptor = dup(fileno(file));
        std::fclose(file);
        ASSERT_EQ(pwrite(descriptor, input.text.data(), input.text.size(), 0),
            static_cast<ssize_t>(input.text.size()));
    }
    options.input = input.kind == InputKind::Closed ? closedInput : descriptor;
    const Outcome outcome = runProgram(input.kind == InputKind::Pipe ? input.text : "", options);

    EXPECT_EQ(outcome.exitStatus, input.exitStatus);
    EXPECT_EQ(outcome.err, input.err);
    if (!input.output.empty()) {
        EXPECT_EQ(outcome.out, input.output);
    }
    EXPECT_EQ(outcome.out.rfind("N? ", 0), 0U);
    for (const char* part : input.shows) {
        EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
    }
    if (input.kind == InputKind::File) {
        EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), input.offsetAfter);
    }
    if (descriptor >= 0) {
        close(descriptor);
    }
}

const std::vector<const char*> sixteenValues { "N? Bubble Sort Optimizations\n",
    "\nReference Values for N = 16\n",
    "\nworst Case:\n**********************************\n"
    "Our original list of 16 numbers (unsorted):\n"
    "16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, \n"
    "End of Pass #0: 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 16, "
    "compares =15, swaps = 15\n",
    "\nBest Case:\n",
    "\nNumber of elements (N) = 16\n"
    "Number of compares = 120\n"
    "Number of swaps = 0\n"
    "What behavior in terms of N does your # of compares imply????\n"
    "What behavior in terms of N does your # of swaps imply????\n" };

const std::string lettersRun = "N? Bubble Sort Optimizations\n"
                               "----------------------------------------\n"
                               "Reference Values for N = 0\n"
                               "Log(N) = logarithmic =-inf\n"
                               "NLog(N) = linearithmic = "
    + zeroTimesLogOfZero()
    + "\n"
      "(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = 0\n"
      "N^2 = N-squared = quadratic = 0\n"
      "(N-1)^2 = (N-1) squared = quadratic =  1\n"
      "\n"
      "\nworst Case:\n"
    + emptyReportBody + "\nRandom Case:\n" + emptyReportBody + "\nBest Case:\n" + emptyReportBody;

INSTANTIATE_TEST_SUITE_P(Program, StandardInput,
    testing::Values(InputCase { "Directory", InputKind::Directory, "", 1,
                        "bubble-trace: read error: Is a directory\n", "N? ", {}, 0 },
        InputCase { "Closed", InputKind::Closed, "", 1,
            "bubble-trace: read error: Bad file descriptor\n", "N? ", {}, 0 },
        InputCase { "HungUpTerminal", InputKind::HungUpTerminal, "", 1,
            "bubble-trace: read error: Input/output error\n", "N? ", {}, 0 },
        InputCase { "Empty", InputKind::Pipe, "", 0, "", "", sixteenValues, 0 },
        InputCase { "Blanks", InputKind::Pipe, " \n\t \n", 0, "", "", sixteenValues, 0 },
        InputCase { "Letters", InputKind::Pipe, "abc\n", 0, "", lettersRun, {}, 0 },
        InputCase { "OneValue", InputKind::Pipe, "1\n", 0, "", singleValueRun, {}, 0 },
        InputCase { "OnlyTheFirstNumber", InputKind::Pipe, "5 7\n", 0, "", "",
            { "\nReference Values for N = 5\n",
                "\nNumber of elements (N) = 5\n"
                "Number of compares = 10\n"
                "Number of swaps = 10\n" },
            0 },
        // Longer than the stream buffer's page, so that the digits are read in several pieces.
        InputCase { "LongRunOfZeros", InputKind::Pipe, std::string(20000, '0') + "2\n", 0, "", "",
            { "\nReference Values for N = 2\n" }, 0 },
        InputCase { "Negative", InputKind::Pipe, "-3\n", 0, "", "",
            { "\n(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = 6\n"
              "N^2 = N-squared = quadratic = 9\n"
              "(N-1)^2 = (N-1) squared = quadratic =  16\n\n",
                "\nBest Case:\n**********************************\n"
                "Our original list of -3 numbers (unsorted):\n\n\n"
                "Our Bubblesort of -3 numbers:\n\n\n"
                "Number of elements (N) = -3\n"
                "Number of compares = 0\n"
                "Number of swaps = 0\n" },
            0 },
        InputCase { "FileWithMore", InputKind::File, "3\nrest of the file\n", 0, "", "",
            { "\nReference Values for N = 3\n" }, 1 },
        // One byte read past the number is one byte given back.
        InputCase { "FileOfOneNumber", InputKind::File, "3\n", 0, "", "",
            { "\nReference Values for N = 3\n" }, 1 },
        InputCase { "FileOfLetters", InputKind::File, "  abc\n", 0, "", "",
            { "\nReference Values for N = 0\n" }, 2 },
        InputCase { "FileOfManyDigits", InputKind::File, std::string(10000, '0') + "4 5", 0, "", "",
            { "\nReference Values for N = 4\n" }, 10001 }),
    [](const testing::TestParamInfo<InputCase>& param) { return std::string(param.param.name); });

struct Ending {
    int exitStatus;
    int signal;
    const char* err;
};

bool operator==(const Ending& a, const Ending& b)
{
    return a.exitStatus == b.exitStatus && a.signal == b.signal && std::string(a.err) == b.err;
}

std::ostream& operator<<(std::ostream& out, const Ending& ending)
{
    return out << "{status " << ending.exitStatus << ", signal " << ending.signal << ", \""
               << ending.err << "\"}";
}

const Ending endedByHangUp { -1, SIGHUP, "" };
const Ending endedByReadError { 1, 0, "bubble-trace: read error: Input/output error\n" };

struct HangUpCase {
    const char* name;
    bool ignoreHangUp;
    std::vector<Ending> endings; // each way the run may end
};

void PrintTo(const HangUpCase& hangUp, std::ostream* out) { *out << hangUp.name; }

class HangUpAtThePrompt : public testing::TestWithParam<HangUpCase> { };

// The program leads the session of its controlling terminal, which hangs up while it waits at
// the prompt, as when the terminal's window is closed: the system sends it SIGHUP, but its read
// may see the hang-up first.
TEST_P(HangUpAtThePrompt, EndsTheRun)
{
    const Terminal terminal = openTerminal();
    ASSERT_GE(terminal.controller, 0) << "no terminal could be made";
    Options options;
    options.terminal = terminal.name;
    options.ignoreHangUp = GetParam().ignoreHangUp;
    options.hangUpAfterPrompt = terminal.controller;
    const Outcome outcome = runProgram("", options);
    const Ending ending { outcome.exitStatus, outcome.signal, outcome.err.c_str() };
    EXPECT_NE(std::find(GetParam().endings.begin(), GetParam().endings.end(), ending),
        GetParam().endings.end())
        << ending;
    EXPECT_EQ(outcome.out, "N? ");
}

INSTANTIATE_TEST_SUITE_P(Program, HangUpAtThePrompt,
    testing::Values(HangUpCase { "ByDefault", false, { endedByHangUp, endedByReadError } },
        HangUpCase { "WithHangUpIgnored", true, { endedByReadError } }),
    [](const testing::TestParamInfo<HangUpCase>& param) { return std::string(param.param.name); });

// Standard input left non-blocking and still empty: the program waits for the answer, and
// waits idle, spending no more processor time than a run whose answer is there at once.
TEST(Program, WaitsForNonBlockingInput)
{
    const auto runFedAfter = [](useconds_t delay) {
        std::array<int, 2> in {};
        EXPECT_EQ(pipe(in.data()), 0);
        EXPECT_EQ(fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
        Options options;
        options.input = in[0];
        const pid_t writer = fork();
        if (writer == 0) {
            close(in[0]);
            usleep(delay);
            const ssize_t written = write(in[1], "2\n", 2);
            _exit(written == 2 ? 0 : 1);
        }
        close(in[1]);
        Outcome outcome = runProgram("", options);
        close(in[0]);
        waitpid(writer, nullptr, 0);
        return outcome;
    };
    const Outcome atOnce = runFedAfter(0);
    const Outcome late = runFedAfter(500000);
    EXPECT_EQ(late.err, "");
    EXPECT_EQ(late.exitStatus, 0);
    EXPECT_NE(late.out.find("\nReference Values for N = 2\n"), std::string::npos);
    EXPECT_LT(late.processorSeconds - atOnce.processorSeconds, 0.1);
}

class HugeCountIsRefused : public testing::TestWithParam<std::int32_t> { };

// Lists that the system would grant but cannot back are refused before they are touched. The
// program is killed as soon as it holds more than a few megabytes, so that a missing check
// shows as a failure here rather than as the machine's memory running out.
TEST_P(HugeCountIsRefused, BeforeTouchingMemory)
{
    const std::int32_t N = GetParam();
    if (memoryNeeded(N) <= runsShare(systemMemoryAvailable())) {
        GTEST_SKIP() << "this machine could run it";
    }
    Options options;
    options.residentLimitKiB = 64 << 10;
    const Outcome outcome = runProgram(std::to_string(N) + "\n", options);
    const std::string needs = "bubble-trace: a run of " + std::to_string(N) + " numbers needs "
        + std::to_string(gibibytesNeeded(N)) + " GiB; ";
    EXPECT_FALSE(outcome.killedForMemory);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.err.rfind(needs, 0), 0U) << outcome.err;
    EXPECT_NE(outcome.err.find(" available\n"), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - 2), "\n\n");
}

INSTANTIATE_TEST_SUITE_P(Program, HugeCountIsRefused, testing::Values(2147483647, 1000000000),
    [](const testing::TestParamInfo<std::int32_t>& param) {
        return "N" + std::to_string(param.param);
    });

bool endedWhole(const Outcome& outcome)
{
    return outcome.exitStatus == 0 && outcome.err.empty()
        && outcome.lastLine == "What behavior in terms of N does your # of swaps imply????\n";
}

// Under any limit on its memory, a run that has written its prompt ends whole, or with one line
// of its own and status 1, and one that cannot even start says so. The limits are found here:
// from the least with which the program says anything at all, page by page, up to the first
// that lets a run end whole. A count of 5000 makes lists large enough that the heap must grow
// for them after the prompt, with either standard library.
TEST(Program, KeepsItsWordUnderAnyDataLimit)
{
    if (underAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more memory than the limits allow";
    }
    const auto runUnder = [](rlim_t limit, std::size_t stopReadingAfter) {
        Options options;
        options.dataLimit = limit;
        options.keepOutput = false;
        options.stopReadingAfter = stopReadingAfter;
        return runProgram("5000\n", options);
    };
    const auto speaks = [&runUnder](rlim_t limit) {
        const Outcome outcome = runUnder(limit, 3);
        return outcome.out.rfind("N? ", 0) == 0 || outcome.err.rfind("bubble-trace: ", 0) == 0;
    };
    const auto page = static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    rlim_t least = rlim_t { 1 } << 31;
    ASSERT_TRUE(speaks(least));
    for (rlim_t silent = 0; least - silent > page;) {
        const rlim_t middle = silent + (least - silent) / 2;
        (speaks(middle) ? least : silent) = middle;
    }

    int failedAfterThePrompt = 0;
    for (rlim_t limit = least;; limit += page) {
        const Outcome outcome = runUnder(limit, std::string::npos);
        SCOPED_TRACE("data limit " + std::to_string(limit) + ": " + outcome.err);
        if (endedWhole(outcome)) {
            break;
        }
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_EQ(outcome.err.rfind("bubble-trace: ", 0), 0U);
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
        if (outcome.out.rfind("N? ", 0) == 0) {
            failedAfterThePrompt++;
        } else {
            EXPECT_EQ(outcome.err, "bubble-trace: not enough memory to start\n");
        }
        ASSERT_LT(limit - least, 1024 * page) << "no limit let the run end whole";
    }
    // Under the emulator the limit binds the emulator, which makes its room for the program's
    // heap before the program starts: every run that starts ends whole.
    if (underEmulator) {
        EXPECT_EQ(failedAfterThePrompt, 0);
    } else {
        EXPECT_GT(failedAfterThePrompt, 0);
    }
}

// The runtime allocates every exception it throws, and on a heap that refused its exception pool
// at start-up, as one that cannot grow by much may, a std::bad_alloc has only the memory that
// the program hands back for it. Here the program's first allocations are granted, then none
// but from what it frees, for every count of allocations up to that of a whole run.
TEST(Program, ReportsRefusedAllocationsWithoutTheRuntimesPool)
{
    if (underAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer replaces malloc itself";
    }
    if (staticProgram) {
        GTEST_SKIP() << noPreloadIntoStatic;
    }
    int failedAfterThePrompt = 0;
    for (long allowed = 0;; allowed++) {
        Options options;
        options.allocationsAllowed = allowed;
        const Outcome outcome = runProgram("5\n", options);
        SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
        if (outcome.exitStatus == 0) {
            EXPECT_EQ(outcome.err, "");
            EXPECT_EQ(outcome.out.substr(outcome.out.size() - 59),
                "What behavior in terms of N does your # of swaps imply????\n");
            break;
        }
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_EQ(outcome.err.rfind("bubble-trace: not enough memory ", 0), 0U) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
        failedAfterThePrompt += outcome.out.rfind("N? ", 0) == 0 ? 1 : 0;
        ASSERT_LT(allowed, 1000) << "the run never ended whole";
    }
    EXPECT_GT(failedAfterThePrompt, 0);
}

TEST(Program, PromptShowsBeforeTheRead)
{
    std::array<int, 2> in {};
    std::array<int, 2> out {};
    ASSERT_EQ(pipe(in.data()), 0);
    ASSERT_EQ(pipe(out.data()), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(in[1]);
        close(out[0]);
        childProcess(in[0], out[1], STDERR_FILENO, {});
    }
    close(in[0]);
    close(out[1]);
    // The program waits for input that never comes, so a prompt held back would hang the
    // read: give it a deadline instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::array<char, 3> prompt {};
    std::size_t got = 0;
    while (got < prompt.size() && std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready { out[0], POLLIN, 0 };
        if (poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) {
            break;
        }
        const ssize_t n = read(out[0], prompt.data() + got, prompt.size() - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(std::string(prompt.data(), got), "N? ");
    close(in[1]);
    close(out[0]);
    waitpid(child, nullptr, 0);
}

} // namespace
