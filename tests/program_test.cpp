// Runs the built program as a shell would, with its standard streams wired to pipes or files.
#include "report_fixtures.hpp"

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
#include <cstring>
#include <ostream>
#include <string>

namespace {

// g++ says so with a macro of its own, clang++ through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool underAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool underAddressSanitizer = false;
#endif

// What the program finds as its standard output: a pipe that the test reads, a device whose writes
// fail with ENOSPC, or no open descriptor at all, where writes fail with EBADF.
enum class Output { Pipe, FullDevice, Closed };

// After a normal exit signal stays 0; after death by a signal exitStatus stays -1, so a test can
// tell the two endings apart.
struct Outcome {
    std::string out;
    std::string err;
    int exitStatus = -1; // -1 when ended by a signal
    int signal = 0;
};

struct Options {
    Output output = Output::Pipe;
    rlim_t addressSpaceLimit = RLIM_INFINITY;
    // With the default npos the captured text can never be long enough, so reading goes on to the
    // end of the stream.
    std::size_t stopReadingAfter = std::string::npos; // close stdout's reading end early
};

// Runs in the forked child and never returns: either the program replaces the process or _exit
// ends it. The limit and the descriptors set here carry over into the program.
[[noreturn]] void childProcess(int inRead, int outWrite, int errWrite, const Options& options)
{
    dup2(inRead, STDIN_FILENO);
    dup2(errWrite, STDERR_FILENO);
    if (options.output == Output::Pipe) {
        dup2(outWrite, STDOUT_FILENO);
    } else if (options.output == Output::FullDevice) {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, STDOUT_FILENO);
    } else {
        close(STDOUT_FILENO);
    }
    if (options.addressSpaceLimit != RLIM_INFINITY) {
        const rlimit limit { options.addressSpaceLimit, options.addressSpaceLimit };
        setrlimit(RLIMIT_AS, &limit);
    }
    // An ignored signal stays ignored across exec, so the default action is restored in case the
    // test runner was started with SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
    // Drops the inherited copies of the pipe ends. A leftover writing end of stdin would keep the
    // program from ever seeing end of input, and a leftover reading end of stdout would keep
    // SIGPIPE from being raised.
    closefrom(STDERR_FILENO + 1);
    execl(BUBBLE_TRACE_PROGRAM, BUBBLE_TRACE_PROGRAM, static_cast<char*>(nullptr));
    // Reached only if exec fails. 127 is the status a shell gives for a command it cannot find,
    // and _exit avoids flushing stdio buffers copied from the test process.
    _exit(127);
}

// Feeds the input, collects both output streams until they end, then reaps the child. The input
// goes out in one write before any output is read, so it should be short enough for the pipe to
// hold.
Outcome runProgram(const std::string& input, const Options& options = {})
{
    std::array<int, 2> in {};
    std::array<int, 2> out {};
    std::array<int, 2> err {};
    if (pipe(in.data()) != 0 || pipe(out.data()) != 0 || pipe(err.data()) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        childProcess(in[0], out[1], err[1], options);
    }
    // The parent must give up the child's ends, since a writing end still open here would keep the
    // reads below from ever reporting end of stream.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        ADD_FAILURE() << "write: " << std::strerror(errno);
    }
    // Closing marks the end of input; for an empty string this is all the program sees.
    close(in[1]);

    Outcome outcome;
    // Both streams are watched together, so the program cannot block on a full stderr pipe while
    // the test waits for stdout alone.
    std::array<pollfd, 2> streams { pollfd { out[0], POLLIN, 0 }, pollfd { err[0], POLLIN, 0 } };
    std::array<std::string*, 2> sinks { &outcome.out, &outcome.err };
    int open = 2;
    while (open > 0) {
        poll(streams.data(), streams.size(), -1);
        for (std::size_t s = 0; s < streams.size(); s++) {
            // A finished stream has fd -1, which poll skips. A hangup also sets revents, and the
            // read that follows then returns 0 and closes the stream.
            if (streams[s].fd < 0 || streams[s].revents == 0) {
                continue;
            }
            std::array<char, 65536> buffer;
            const ssize_t got = read(streams[s].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[s]->append(buffer.data(), static_cast<std::size_t>(got));
            }
            // Only stdout can be cut short. Closing its reading end while the program still writes
            // makes a later write raise SIGPIPE.
            const bool enough = s == 0 && outcome.out.size() >= options.stopReadingAfter;
            if (got <= 0 || enough) {
                close(streams[s].fd);
                streams[s].fd = -1;
                open--;
            }
        }
    }

    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
        outcome.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

// Text that is not a number counts as N = 0 and is no error: the table is still written, with
// (0-1)^2 = 1 in its last row, and the exit status is 0.
TEST(Program, LettersGiveEmptyLists)
{
    const Outcome outcome = runProgram("abc\n");
    const std::string promptAndTable = "N? Bubble Sort Optimizations\n"
                                       "----------------------------------------\n"
                                       "Reference Values for N = 0\n"
                                       "Log(N) = logarithmic =-inf\n"
                                       "NLog(N) = linearithmic = -nan\n"
                                       "(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = 0\n"
                                       "N^2 = N-squared = quadratic = 0\n"
                                       "(N-1)^2 = (N-1) squared = quadratic =  1\n"
                                       "\n";
    EXPECT_EQ(outcome.out,
        promptAndTable + "\nworst Case:\n" + emptyReportBody + "\nRandom Case:\n" + emptyReportBody
            + "\nBest Case:\n" + emptyReportBody);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitStatus, 0);
}

TEST(Program, OneValueHasNoPasses)
{
    const Outcome outcome = runProgram("1\n");
    EXPECT_EQ(outcome.out, singleValueRun);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitStatus, 0);
}

// The table applies its formulas to the negative count, giving (-3)(-4)/2 = 6 and (-4)^2 = 16,
// while the reports print -3 but list and compare nothing.
TEST(Program, NegativeCountGivesEmptyLists)
{
    const Outcome outcome = runProgram("-3\n");
    EXPECT_NE(outcome.out.find("\n(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = 6\n"
                               "N^2 = N-squared = quadratic = 9\n"
                               "(N-1)^2 = (N-1) squared = quadratic =  16\n\n"),
        std::string::npos);
    EXPECT_NE(outcome.out.find("\nBest Case:\n**********************************\n"
                               "Our original list of -3 numbers (unsorted):\n\n\n"
                               "Our Bubblesort of -3 numbers:\n\n\n"
                               "Number of elements (N) = -3\n"
                               "Number of compares = 0\n"
                               "Number of swaps = 0\n"),
        std::string::npos);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitStatus, 0);
}

TEST(Program, EmptyInputSortsSixteen)
{
    const Outcome outcome = runProgram("");
    EXPECT_EQ(outcome.out.rfind("N? Bubble Sort Optimizations\n", 0), 0U);
    EXPECT_NE(outcome.out.find("\nReference Values for N = 16\n"), std::string::npos);
    // In the descending list the first pass carries 16 past the 15 smaller values, which takes 15
    // compares and 15 swaps.
    EXPECT_NE(outcome.out.find("\nworst Case:\n**********************************\n"
                               "Our original list of 16 numbers (unsorted):\n"
                               "16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, \n"
                               "End of Pass #0: 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, "
                               "2, 1, 16, compares =15, swaps = 15\n"),
        std::string::npos);
    // A sorted list still costs all 16*15/2 = 120 compares: the sort does not stop early after a
    // pass without swaps.
    const std::string bestCaseEnd
        = "\nNumber of elements (N) = 16\n"
          "Number of compares = 120\n"
          "Number of swaps = 0\n"
          "What behavior in terms of N does your # of compares imply????\n"
          "What behavior in terms of N does your # of swaps imply????\n";
    // Without this check a shorter output would make the subtraction below wrap around.
    ASSERT_GT(outcome.out.size(), bestCaseEnd.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - bestCaseEnd.size()), bestCaseEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
}

TEST(Program, ReadsOnlyTheFirstNumber)
{
    const Outcome outcome = runProgram("5 7\n");
    EXPECT_NE(outcome.out.find("\nReference Values for N = 5\n"), std::string::npos);
    // Five values in descending order need 5*4/2 = 10 compares, each followed by a swap.
    EXPECT_NE(outcome.out.find("\nNumber of elements (N) = 5\n"
                               "Number of compares = 10\n"
                               "Number of swaps = 10\n"),
        std::string::npos);
    EXPECT_EQ(outcome.exitStatus, 0);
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
    // Only the output kind is given; the remaining options keep their defaults.
    const Outcome outcome = runProgram("5\n", { GetParam().output });
    EXPECT_EQ(outcome.err, GetParam().message);
    EXPECT_EQ(outcome.exitStatus, 1);
}

// The name becomes the last part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Program, UnwritableOutput,
    testing::Values(OutputFailure { "FullDevice", Output::FullDevice,
                        "bubble-trace: write error: No space left on device\n" },
        OutputFailure {
            "Closed", Output::Closed, "bubble-trace: write error: Bad file descriptor\n" }),
    [](const testing::TestParamInfo<OutputFailure>& param) {
        return std::string(param.param.name);
    });

TEST(Program, ReaderThatLeavesEndsItLikeAFilter)
{
    Options options;
    options.stopReadingAfter = 1;
    // One pass line for 3000 numbers takes about 17 KB, so the whole output far exceeds what a
    // pipe buffers and the program is still writing when its reader leaves.
    const Outcome outcome = runProgram("3000\n", options);
    EXPECT_EQ(outcome.signal, SIGPIPE);
    EXPECT_EQ(outcome.err, "");
}

TEST(Program, RefusedMemoryIsReported)
{
    if (underAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    }
    Options options;
    // 256 MiB of address space, whereas three lists of 1000000000 32-bit numbers alone take 12 GB.
    options.addressSpaceLimit = rlim_t { 256 } << 20;
    const Outcome outcome = runProgram("1000000000\n", options);
    EXPECT_EQ(outcome.err, "bubble-trace: not enough memory for lists of 1000000000 numbers\n");
    EXPECT_EQ(outcome.exitStatus, 1);
    // The table comes out before the lists are allocated, so it must be complete and be the last
    // thing on stdout.
    const std::string tableEnd = "(N-1)^2 = (N-1) squared = quadratic =  999999998000000001\n\n";
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - tableEnd.size()), tableEnd);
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
        // Passing the test's own stderr makes that dup2 change nothing, so error messages appear
        // in the test's output.
        childProcess(in[0], out[1], STDERR_FILENO, {});
    }
    close(in[0]);
    close(out[1]);
    // The program waits for input that never comes, so a prompt held back would hang the
    // read: give it a deadline instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::array<char, 3> prompt {};
    std::size_t got = 0;
    // A read may deliver fewer than three bytes, so the loop gathers them, each time waiting only
    // for what is left until the deadline.
    while (got < prompt.size() && std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready { out[0], POLLIN, 0 };
        // The deadline can pass after the loop's check; clamping to 0 matters because poll takes a
        // negative timeout as waiting forever.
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
    // Both ends are closed before the wait: the program gets end of input and can no longer block
    // on a full output pipe, so waitpid returns.
    close(in[1]);
    close(out[0]);
    waitpid(child, nullptr, 0);
}

} // namespace
