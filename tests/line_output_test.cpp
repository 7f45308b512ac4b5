#include "line_output.hpp"

#include "descriptor_streams.hpp"
#include "test_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Text before a line end waits in the stream's buffer and reaches the device with it, in one
// flush; a line written whole goes in one flush of its own.
TEST(LineOutput, FlushesAtEveryLineEnd)
{
    FlushRecorder device;
    std::ostream out(&device);
    out << "Reference Values for N = " << 5;
    endLine(out);
    writeLine(out, "1, 2, \n");
    writeLine(out, { "3, ", "4, \n" });
    endLine(out);
    EXPECT_EQ(device.device(), "Reference Values for N = 5\n1, 2, \n3, 4, \n\n");
    EXPECT_EQ(device.flushEnds(), (std::vector<std::size_t> { 27, 34, 41, 42 }));
    EXPECT_EQ(device.pending(), 0U);
}

TEST(LineOutput, FailedLinePassesOnTheDevicesError)
{
    FullDevice device(3);
    std::ostream out(&device);
    out.exceptions(std::ios::badbit);
    out << "N? ";
    try {
        writeLine(out, "Bubble Sort Optimizations\n");
        ADD_FAILURE() << "the line went out";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_space_on_device);
    }
    EXPECT_EQ(device.written(), "N? ");
}

// Each write(2) on a packet socket arrives as one message, so the messages show how the text
// reached the system: a line in two pieces goes out in one call, with what waited before it.
TEST(LineOutput, LineInTwoPiecesIsOneWrite)
{
    std::array<int, 2> ends { -1, -1 };
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends.data()), 0);
    const std::string front = "End of Pass #3: " + std::string(descriptorBufferSize, '1');
    const std::string back = std::string(descriptorBufferSize, '2') + "compares =3\n";
    {
        DescriptorOutput buffer(ends[1]);
        std::ostream out(&buffer);
        out.exceptions(std::ios::badbit);
        out << "N? ";
        writeLine(out, { front, back });
        writeLine(out, "3, \n");
    }
    close(ends[1]);
    std::vector<std::string> messages;
    std::string message(4 * descriptorBufferSize, '\0');
    for (ssize_t got; (got = recv(ends[0], message.data(), message.size(), 0)) > 0;) {
        messages.push_back(message.substr(0, static_cast<std::size_t>(got)));
    }
    close(ends[0]);
    EXPECT_EQ(messages, (std::vector<std::string> { "N? " + front + back, "3, \n" }));
}

// A refused two-piece line marks the stream bad and throws the system's reason only where the
// stream is set to, as the stream's own output does.
TEST(LineOutput, RefusedLineInTwoPiecesMarksTheStream)
{
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    {
        DescriptorOutput buffer(full);
        std::ostream out(&buffer);
        writeLine(out, { "1, ", "2, \n" });
        EXPECT_TRUE(out.bad());
        out.clear();
        out.exceptions(std::ios::badbit);
        try {
            writeLine(out, { "1, ", "2, \n" });
            ADD_FAILURE() << "the line went out";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::no_space_on_device);
        }
        EXPECT_TRUE(out.bad());
    }
    close(full);
}

} // namespace
