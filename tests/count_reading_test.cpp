/*
 * Runs one table of inputs through two readers, readCount and the standard stream extraction, and
 * holds both to the same number and the same leftover text. Each row therefore checks readCount
 * and also proves that its own expectation matches the library. The stream's error flags are not
 * compared, only the value and what stays unread.
 */
#include "count_reading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace {

struct CountCase {
    const char* name;
    std::string input;
    std::int32_t expected;
    std::string unread; // what the read leaves in the stream
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const CountCase& count, std::ostream* out) { *out << count.name; }

class ReadCount : public testing::TestWithParam<CountCase> { };

// Empties the stream, so it must come after the read under test. It goes to the buffer directly
// because a read that ended at "5" or failed at "abc" has set eofbit or failbit, and extraction
// through the stream itself would then give nothing.
std::string unreadIn(std::istream& in)
{
    return { std::istreambuf_iterator<char>(in.rdbuf()), std::istreambuf_iterator<char>() };
}

TEST_P(ReadCount, TakesTheFirstNumber)
{
    std::istringstream in(GetParam().input);
    EXPECT_EQ(readCount(in), GetParam().expected);
    EXPECT_EQ(unreadIn(in), GetParam().unread);
}

// The count is read as the standard library's own extraction of an int reads it, and leaves the
// same behind, with every standard library.
TEST_P(ReadCount, AgreesWithTheStandardExtraction)
{
    std::istringstream in(GetParam().input);
    // The starting value matters only when no character is left after the blanks: the extraction
    // then stops before it stores anything, and N keeps it, 16 in the table. Once parsing starts,
    // a failure overwrites N: "abc" gives 0, and "2147483648," gives the largest int32.
    std::int32_t N = countWithoutInput;
    in >> N;
    EXPECT_EQ(N, GetParam().expected);
    EXPECT_EQ(unreadIn(in), GetParam().unread);
}

// Many digits but a small value: with "5\n" added it must still read as 5, so the length of the
// digits alone must not count as overflow.
const std::string longRunOfZeros(100000, '0');

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, ReadCount,
    testing::Values(CountCase { "Nothing", "", 16, "" },
        CountCase { "OnlyBlanks", "  \n\t ", 16, "" },
        CountCase { "EveryKindOfBlank", " \t\n\v\f\r9", 9, "" }, CountCase { "Digits", "5", 5, "" },
        CountCase { "LeadingBlanks", "  42\n", 42, "\n" },
        CountCase { "WhatFollows", "5 7\n", 5, " 7\n" }, CountCase { "PlusSign", "+8", 8, "" },
        CountCase { "MinusSign", "-3", -3, "" }, CountCase { "MinusZero", "-0", 0, "" },
        CountCase { "LeadingZeros", "007 ", 7, " " },
        CountCase { "LongRunOfZeros", longRunOfZeros + "5\n", 5, "\n" },
        CountCase { "Letters", "abc", 0, "abc" }, CountCase { "LoneSign", "-", 0, "" },
        CountCase { "SignThenBlank", "- 4", 0, " 4" }, CountCase { "TwoSigns", "+-3", 0, "-3" },
        CountCase { "LetterFirst", "x12", 0, "x12" },
        CountCase { "LettersAfter", "12abc", 12, "abc" },
        CountCase { "HexadecimalPrefix", "0x1F", 0, "x1F" },
        CountCase { "DecimalPoint", "5.9", 5, ".9" },
        CountCase { "Largest", "2147483647", std::numeric_limits<std::int32_t>::max(), "" },
        CountCase { "JustTooLarge", "2147483648,", std::numeric_limits<std::int32_t>::max(), "," },
        CountCase {
            "TooLarge", "99999999999999999999999", std::numeric_limits<std::int32_t>::max(), "" },
        // 2^64 and -(2^64 + 1): a value that wrapped at 64 bits would read as 0 and -1.
        CountCase { "TwoToTheSixtyFour", "18446744073709551616",
            std::numeric_limits<std::int32_t>::max(), "" },
        CountCase { "MinusTwoToTheSixtyFourLessOne", "-18446744073709551617",
            std::numeric_limits<std::int32_t>::min(), "" },
        CountCase { "Smallest", "-2147483648", std::numeric_limits<std::int32_t>::min(), "" },
        CountCase { "JustTooSmall", "-2147483649", std::numeric_limits<std::int32_t>::min(), "" },
        CountCase { "TooSmall", "-99999999999", std::numeric_limits<std::int32_t>::min(), "" }),
    [](const testing::TestParamInfo<CountCase>& param) { return std::string(param.param.name); });

} // namespace
