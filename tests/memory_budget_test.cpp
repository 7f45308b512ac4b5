/*
 * Checks the arithmetic that decides whether a run fits in memory, and the wording of byte amounts
 * in error messages. The estimate and the share are compared directly with worked figures, while
 * amounts are streamed into an ErrorLine whose finished text is captured as a string.
 */
#include "memory_budget.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The memory a run needs covers its three lists and, for each value, its text at its widest
// ("1000, ", "2147483647, ") and where that text begins.
TEST(MemoryNeeded, CoversTheListsAndTheirText)
{
    constexpr std::uint64_t perValue = 3 * sizeof(std::int32_t) + sizeof(char*);
    // Subtracting the figure for an empty run cancels any fixed overhead. With 8-byte pointers
    // perValue is 20, so 1000 values must add at least 26000 bytes.
    EXPECT_GE(memoryNeeded(1000) - memoryNeeded(0), 1000U * (perValue + 6));
    const std::uint64_t largest = std::numeric_limits<std::int32_t>::max();
    EXPECT_GE(memoryNeeded(std::numeric_limits<std::int32_t>::max()), largest * (perValue + 12));
    EXPECT_EQ(memoryNeeded(-5), memoryNeeded(0));
}

// Three quarters exactly, rounded down, up to the largest figure without wrapping.
TEST(RunsShare, IsThreeQuartersRoundedDown)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    // Tripling either of the two largest figures would overflow 64 bits, so those rows catch a
    // formula that multiplies first. For 7 the exact share is 5.25, hence 5.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> shares { { 0, 0 }, { 1, 0 },
        { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 3 }, { 6, 4 }, { 7, 5 }, { 1001, 750 },
        { largest - 1, 13835058055282163710U }, { largest, 13835058055282163711U } };
    for (const auto& [available, share] : shares) {
        EXPECT_EQ(runsShare(available), share) << available;
    }
}

std::string lineOf(ErrorLine& line)
{
    std::ostringstream err;
    line.writeTo(err);
    return err.str();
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

// The unit is picked before rounding: MiB - 1 still counts in KiB, so rounding up gives 1024 KiB,
// not 1 MiB. Nothing larger than GiB is used, so one byte past 2048 GiB becomes 2049 GiB.
INSTANTIATE_TEST_SUITE_P(ErrorLine, Amounts,
    testing::Values(AmountCase { 0, false, "0 bytes" }, AmountCase { 1, false, "1 byte" },
        AmountCase { KiB - 1, true, "1023 bytes" }, AmountCase { KiB, false, "1 KiB" },
        AmountCase { KiB + 1, true, "2 KiB" }, AmountCase { 2 * KiB - 1, false, "1 KiB" },
        AmountCase { MiB - 1, false, "1023 KiB" }, AmountCase { MiB - 1, true, "1024 KiB" },
        AmountCase { MiB, true, "1 MiB" }, AmountCase { GiB - 1, false, "1023 MiB" },
        AmountCase { GiB, false, "1 GiB" }, AmountCase { GiB, true, "1 GiB" },
        AmountCase { 2048 * GiB + 1, true, "2049 GiB" }));

} // namespace
