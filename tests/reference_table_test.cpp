/*
 * Checks the table of reference values, character for character, for counts from 0 to the largest
 * 32-bit number, and in part for the smallest. Each case pairs a count with the expected text,
 * which one helper assembles from figures given as strings, so number formatting is tested along
 * with the arithmetic.
 */
#include "reference_table.hpp"

#include "report_fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

namespace {

std::string table(std::int32_t N)
{
    std::ostringstream out;
    writeReferenceTable(out, N);
    return out.str();
}

// The figures come as text so that nothing is computed or formatted here as the tested code does
// it. The uneven spacing around the equals signs is part of the expected output.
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

// Prints just the count in failure messages, since the comparison already shows the table.
void PrintTo(const TableCase& table, std::ostream* out) { *out << "N = " << table.N; }

class ReferenceTable : public testing::TestWithParam<TableCase> { };

TEST_P(ReferenceTable, WritesEveryValue) { EXPECT_EQ(table(GetParam().N), GetParam().expected); }

// For 65536, N(N-1) is 4294901760, too large for a signed 32-bit product though its half would
// fit. For the largest count the logarithm falls just short of 31 and rounds to it at six
// significant digits.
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
        // A minus sign is not allowed in a test name, so counts in this list must not be negative.
        return "N" + std::to_string(param.param.N);
    });

// N - 1 does not fit in 32 bits here, so the count must be widened before the subtraction: (2^31 +
// 1)^2 = 2^62 + 2^32 + 1. The logarithm rows are not compared.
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

} // namespace
