#include "error_line.hpp"

#include "test_streams.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

namespace {

std::string lineOf(ErrorLine& line)
{
    std::ostringstream err;
    line.writeTo(err);
    return err.str();
}

TEST(ErrorLine, ComposesTextAndNumbers)
{
    ErrorLine line;
    line << "a run of " << std::int64_t { -2147483648 } << " numbers needs "
         << std::int64_t { 9223372036854775807 } << " bytes";
    EXPECT_EQ(lineOf(line),
        "bubble-trace: a run of -2147483648 numbers needs 9223372036854775807 bytes\n");
}

// A system's reason too long for the line is cut short, and the line still ends in its newline
// and reaches the stream in one write.
TEST(ErrorLine, CutsALongReasonShortBeforeItsNewline)
{
    const std::string reason(300, 'r');
    ErrorLine line;
    line << "read error: " << reason << std::int64_t { 42 };
    WriteCounter errors;
    std::ostream err(&errors);
    line.writeTo(err);

    const std::string prefix = "bubble-trace: read error: ";
    const std::string expected
        = prefix + reason.substr(0, ErrorLine::longestLine - 1 - prefix.size()) + "\n";
    EXPECT_EQ(errors.written(), expected);
    EXPECT_EQ(errors.writes(), 1);
}

} // namespace
