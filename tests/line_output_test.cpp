#include "line_output.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>

namespace {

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

// A non-blocking pipe takes a long line a piece at a time and refuses the rest until it has
// room: the line must still arrive whole and in order, after the short text that waited.
TEST(DescriptorOutput, DeliversALongLineThroughANonBlockingPipe)
{
    std::array<int, 2> pipeEnds {};
    ASSERT_EQ(pipe(pipeEnds.data()), 0);
    ASSERT_EQ(fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK), 0);
    std::string received;
    // The reader starts late, so that the pipe fills and refuses the writer for a while.
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        received = drain(pipeEnds[0]);
    });

    std::string line;
    for (int value = 0; line.size() < (std::size_t { 1 } << 20); value++) {
        line += std::to_string(value) + ", ";
    }
    line += '\n';
    {
        DescriptorOutput output(pipeEnds[1]);
        std::ostream out(&output);
        out << "End of Pass #" << 7 << ": ";
        EXPECT_NO_THROW(writeLine(out, line));
        out << "last";
        EXPECT_NO_THROW(endLine(out));
    }
    close(pipeEnds[1]);
    reader.join();
    close(pipeEnds[0]);
    EXPECT_EQ(received, "End of Pass #7: " + line + "last\n");
}

TEST(DescriptorOutput, FailedWriteGivesTheSystemsReason)
{
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    DescriptorOutput output(full);
    std::ostream out(&output);
    out << "N? ";
    try {
        flushOrThrow(out);
        ADD_FAILURE() << "the write to /dev/full did not fail";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_space_on_device);
        EXPECT_EQ(std::string(error.what()), "write error: No space left on device");
    }
    close(full);
}

} // namespace
