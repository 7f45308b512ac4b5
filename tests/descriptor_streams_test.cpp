#include "descriptor_streams.hpp"

#include "terminal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Everything that arrives on the reading end of a pipe until the writing end closes.
std::string drain(int descriptor)
{
    std::string all;
    std::array<char, 4096> buffer {};
    for (ssize_t got; (got = read(descriptor, buffer.data(), buffer.size())) > 0;) {
        all.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return all;
}

std::array<int, 2> makePipe()
{
    std::array<int, 2> ends { -1, -1 };
    EXPECT_EQ(pipe(ends.data()), 0);
    return ends;
}

// A non-blocking pipe takes a long line a piece at a time and refuses the rest until it has
// room: the line, whole or in two pieces (apart, or one right after the other, which go as
// one), must still arrive whole and in order, after the short text that waited.
TEST(DescriptorOutput, DeliversALongLineThroughANonBlockingPipe)
{
    const auto ends = makePipe();
    ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    std::string received;
    // The reader starts late, so that the pipe fills and refuses the writer for a while.
    std::thread reader([&] {
        std::this_thread::sleep_for(100ms);
        received = drain(ends[0]);
    });

    std::string line;
    for (int value = 0; line.size() < (std::size_t { 1 } << 20); value++) {
        line += std::to_string(value) + ", ";
    }
    line += '\n';
    {
        DescriptorOutput output(ends[1]);
        std::ostream out(&output);
        out.exceptions(std::ios::badbit);
        out << "End of Pass #" << 7 << ": ";
        EXPECT_NO_THROW(out.write(line.data(), static_cast<std::streamsize>(line.size())).flush());
        out << "End of Pass #" << 8 << ": ";
        const std::size_t split = line.size() / 3;
        const std::string back = line.substr(split);
        EXPECT_NO_THROW(output.writeLine(std::string_view(line).substr(0, split), back));
        out << "End of Pass #" << 9 << ": ";
        EXPECT_NO_THROW(output.writeLine(
            std::string_view(line).substr(0, split), std::string_view(line).substr(split)));
        EXPECT_NO_THROW(out << "last\n" << std::flush);
    }
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(received,
        "End of Pass #7: " + line + "End of Pass #8: " + line + "End of Pass #9: " + line
            + "last\n");
}

// Each way text reaches the system: held until a flush, written straight from the caller's
// memory when longer than the buffer, or written when the buffer fills. A refused write must
// throw at the call that made it, not at some later one.
struct WriteCase {
    const char* name;
    std::function<void(std::ostream&)> accepted; // only fills the buffer
    std::function<void(std::ostream&)> refused; // reaches the system
    // A descriptor that refuses writes, with the reason it gives; /dev/full when not set.
    std::function<int()> device = [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); };
    std::errc reason = std::errc::no_space_on_device;
    const char* message = "write error: No space left on device";
};

void PrintTo(const WriteCase& write, std::ostream* out) { *out << write.name; }

class FailedWrite : public testing::TestWithParam<WriteCase> { };

TEST_P(FailedWrite, ThrowsTheSystemsReason)
{
    const int device = GetParam().device();
    ASSERT_GE(device, 0);
    {
        DescriptorOutput output(device);
        std::ostream out(&output);
        out.exceptions(std::ios::badbit);
        EXPECT_NO_THROW(GetParam().accepted(out));
        try {
            GetParam().refused(out);
            ADD_FAILURE() << "the write did not fail";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), GetParam().reason);
            EXPECT_EQ(std::string(error.what()), GetParam().message);
        }
    }
    close(device);
}

const std::string longLine(descriptorBufferSize + 1, '7');

INSTANTIATE_TEST_SUITE_P(DescriptorOutput, FailedWrite,
    testing::Values(WriteCase { "ShortLineAtItsFlush", [](std::ostream& out) { out << "N? "; },
                        [](std::ostream& out) { out.flush(); } },
        WriteCase { "LongLine", [](std::ostream& out) { out << "End of Pass #0: "; },
            [](std::ostream& out) {
                out.write(longLine.data(), static_cast<std::streamsize>(longLine.size()));
            } },
        WriteCase { "LineInTwoPieces", [](std::ostream& out) { out << "End of Pass #0: "; },
            [](std::ostream& out) {
                auto& output = dynamic_cast<DescriptorOutput&>(*out.rdbuf());
                output.writeLine(longLine, "compares =1\n");
            } },
        WriteCase { "Overflow",
            [](std::ostream& out) {
                for (std::size_t c = 0; c < descriptorBufferSize; c++) {
                    out.put('x');
                }
            },
            [](std::ostream& out) { out.put('x'); } },
        WriteCase { "DescriptorNotOpenForWriting", [](std::ostream& out) { out << "N? "; },
            [](std::ostream& out) { out.flush(); },
            [] { return open("/dev/null", O_RDONLY | O_CLOEXEC); }, std::errc::bad_file_descriptor,
            "write error: Bad file descriptor" },
        // The close writes what waits first, and its own failure is a write error too.
        WriteCase { "CloseWithTextWaiting", [](std::ostream& out) { out << "N? "; },
            [](std::ostream& out) { dynamic_cast<DescriptorOutput&>(*out.rdbuf()).close(); } },
        WriteCase { "CloseThatFails", [](std::ostream& /*out*/) {},
            [](std::ostream& out) { dynamic_cast<DescriptorOutput&>(*out.rdbuf()).close(); },
            [] {
                const int closed = open("/dev/null", O_WRONLY | O_CLOEXEC);
                close(closed);
                return closed;
            },
            std::errc::bad_file_descriptor, "write error: Bad file descriptor" }),
    [](const testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

// What a descriptor gives, read to its end; throws what the stream buffer throws.
std::string readAll(int descriptor)
{
    DescriptorInput input(descriptor);
    return { std::istreambuf_iterator<char>(&input), std::istreambuf_iterator<char>() };
}

// A descriptor to read, with whatever must outlive the read and be cleaned up after it.
struct Source {
    int descriptor = -1;
    std::function<void()> finish = [] {};
};

Source pipeHolding(const std::string& text)
{
    const auto ends = makePipe();
    EXPECT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(ends[1]);
    return { ends[0], [descriptor = ends[0]] { close(descriptor); } };
}

// A pipe whose writer sends `text` only after a while, and closes it; `prepare` runs on the
// reading end first, and `meanwhile` on the writer's thread before it writes.
Source latePipe(
    const std::string& text, const std::function<void(int)>& prepare,
    const std::function<void()>& meanwhile = [] {})
{
    const auto ends = makePipe();
    prepare(ends[0]);
    auto writer = std::make_shared<std::thread>([=] {
        std::this_thread::sleep_for(50ms);
        meanwhile();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(ends[1]);
    });
    return { ends[0], [writer, descriptor = ends[0]] {
                writer->join();
                close(descriptor);
            } };
}

std::atomic<int> interruptions { 0 };

// The reading thread is interrupted by a signal whose handler does not restart the call.
Source interruptedPipe(const std::string& text)
{
    struct sigaction action { };
    action.sa_handler = [](int) { interruptions++; };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, nullptr);
    interruptions = 0;
    const pthread_t readerThread = pthread_self();
    Source source = latePipe(
        text, [](int) {}, [readerThread] { pthread_kill(readerThread, SIGUSR1); });
    auto finish = source.finish;
    source.finish = [finish] {
        finish();
        EXPECT_GE(interruptions.load(), 1) << "the read was never interrupted";
        signal(SIGUSR1, SIG_DFL);
    };
    return source;
}

// A pseudo-terminal: the controlling side, and the terminal that a program would read.
std::array<int, 2> terminalPair()
{
    const Terminal pair = openTerminal();
    EXPECT_GE(pair.controller, 0);
    const int terminal = open(pair.name.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    return { pair.controller, terminal };
}

// A terminal whose controlling side has gone: its reads return 0, as at the end of the input.
Source hungUpTerminal()
{
    const auto [controller, terminal] = terminalPair();
    close(controller);
    return { terminal, [terminal = terminal] { close(terminal); } };
}

// A live terminal where the user typed a line, then the end-of-input character.
Source terminalAtItsEnd(const std::string& line)
{
    const auto [controller, terminal] = terminalPair();
    const std::string typed = line + "\x04";
    EXPECT_EQ(write(controller, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    return { terminal, [terminal = terminal, controller = controller] {
                close(terminal);
                close(controller);
            } };
}

struct ReadCase {
    const char* name;
    std::function<Source()> source;
    std::string expected; // what is read, when the read succeeds
    int error; // the reason the read is refused with, or 0
};

void PrintTo(const ReadCase& read, std::ostream* out) { *out << read.name; }

class DescriptorRead : public testing::TestWithParam<ReadCase> { };

TEST_P(DescriptorRead, GivesTheInputOrTheSystemsReason)
{
    const ReadCase& input = GetParam();
    const Source source = input.source();
    if (input.error == 0) {
        EXPECT_EQ(readAll(source.descriptor), input.expected);
    } else {
        try {
            readAll(source.descriptor);
            ADD_FAILURE() << "the read did not fail";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::error_code(input.error, std::generic_category()));
            EXPECT_EQ(std::string(error.what()),
                "read error: " + std::error_code(input.error, std::generic_category()).message());
        }
    }
    source.finish();
}

INSTANTIATE_TEST_SUITE_P(DescriptorInput, DescriptorRead,
    testing::Values(ReadCase { "EndOfInput", [] { return pipeHolding("5 7\n"); }, "5 7\n", 0 },
        ReadCase { "NothingAtAll", [] { return pipeHolding(""); }, "", 0 },
        ReadCase { "MoreThanABuffer", [] { return pipeHolding(std::string(10000, '3')); },
            std::string(10000, '3'), 0 },
        ReadCase { "Directory",
            [] {
                const int directory = open("/", O_RDONLY | O_DIRECTORY);
                return Source { directory, [directory] { close(directory); } };
            },
            "", EISDIR },
        ReadCase { "ClosedDescriptor",
            [] {
                const int closed = dup(STDIN_FILENO);
                close(closed);
                return Source { closed };
            },
            "", EBADF },
        ReadCase { "Interrupted", [] { return interruptedPipe("12\n"); }, "12\n", 0 },
        ReadCase { "NonBlocking",
            [] {
                return latePipe("9\n",
                    [](int descriptor) { EXPECT_EQ(fcntl(descriptor, F_SETFL, O_NONBLOCK), 0); });
            },
            "9\n", 0 },
        ReadCase { "TerminalAtItsEnd", [] { return terminalAtItsEnd("4\n"); }, "4\n", 0 },
        ReadCase { "HungUpTerminal", hungUpTerminal, "", EIO }),
    [](const testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

// A seekable file gets back what was read past the reader's position, so that the next
// reader of the file starts there.
TEST(DescriptorInput, GivesBackWhatWasNotUsedToASeekableFile)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int descriptor = fileno(file);
    const std::string text = "3\nrest of the file\n";
    ASSERT_EQ(pwrite(descriptor, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    {
        DescriptorInput input(descriptor);
        std::istream in(&input);
        int N = 0;
        in >> N;
        EXPECT_EQ(N, 3);
        EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), static_cast<off_t>(text.size()));
        in.rdbuf()->pubsync();
    }
    EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 1);
    std::fclose(file);
}

} // namespace
