#include "line_output.hpp"

#include "test_streams.hpp"

#include <gtest/gtest.h>

#include <ostream>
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
    endLine(out);
    EXPECT_EQ(device.device(), "Reference Values for N = 5\n1, 2, \n\n");
    EXPECT_EQ(device.flushEnds(), (std::vector<std::size_t> { 27, 34, 35 }));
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

} // namespace
