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
    line << "a run of " << std::int64_t { -2147483648 } << " numbers needs " << amount(1536, true);
    EXPECT_EQ(lineOf(line), "bubble-trace: a run of -2147483648 numbers needs 2 KiB\n");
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

struct AmountCase {
    std::uint64_t bytes;
    bool roundUp;
    const char* expected;
};

void PrintTo(const AmountCase& amountCase, std::ostream* out)
{
    *out << amountCase.bytes << (amountCase.roundUp ? " rounded up" : " rounded down");
}

class Amounts : public testing::TestWithParam<AmountCase> { };

// Each unit starts exactly where the amount fills it once.
TEST_P(Amounts, TakeTheLargestUnitTheyFill)
{
    ErrorLine line;
    line << amount(GetParam().bytes, GetParam().roundUp);
    EXPECT_EQ(lineOf(line), std::string("bubble-trace: ") + GetParam().expected + "\n");
}

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = KiB * KiB;
constexpr std::uint64_t GiB = KiB * MiB;

INSTANTIATE_TEST_SUITE_P(ErrorLine, Amounts,
    testing::Values(AmountCase { 0, false, "0 bytes" }, AmountCase { 1, false, "1 byte" },
        AmountCase { KiB - 1, true, "1023 bytes" }, AmountCase { KiB, false, "1 KiB" },
        AmountCase { KiB + 1, true, "2 KiB" }, AmountCase { 2 * KiB - 1, false, "1 KiB" },
        AmountCase { MiB - 1, false, "1023 KiB" }, AmountCase { MiB - 1, true, "1024 KiB" },
        AmountCase { MiB, true, "1 MiB" }, AmountCase { GiB - 1, false, "1023 MiB" },
        AmountCase { GiB, false, "1 GiB" }, AmountCase { GiB, true, "1 GiB" },
        AmountCase { 2048 * GiB + 1, true, "2049 GiB" }));

} // namespace
