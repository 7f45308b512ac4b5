#include "list_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::int32_t>;

std::string plainList(const Values& values)
{
    std::ostringstream text;
    for (const std::int32_t value : values) {
        text << value << ", ";
    }
    return text.str();
}

std::string plainPassLine(std::int32_t pass, const Values& values, std::int64_t compares,
                          std::int64_t swaps)
{
    std::ostringstream text;
    text << "End of Pass #" << pass << ": " << plainList(values) << "compares =" << compares
         << ", swaps = " << swaps << '\n';
    return text.str();
}

ListText textOf(const Values& values)
{
    return ListText(values.data(), static_cast<std::int32_t>(values.size()));
}

TEST(ListText, FormatsEveryValue)
{
    const Values values{0, -1, 7, std::numeric_limits<std::int32_t>::min(), 42,
                        std::numeric_limits<std::int32_t>::max()};
    EXPECT_EQ(textOf(values).listLine(), plainList(values) + "\n");
}

TEST(ListText, EmptyAndNegativeCountsGiveAnEmptyList)
{
    std::int32_t untouched = 5;
    EXPECT_EQ(ListText(&untouched, 0).listLine(), "\n");
    EXPECT_EQ(ListText(&untouched, -4).listLine(), "\n");
    EXPECT_EQ(ListText(&untouched, 0).passLine(0, 0, 0), "End of Pass #0: compares =0, swaps = 0\n");
}

TEST(ListText, PassLineCarriesWidestNumbers)
{
    const Values values{3, 1};
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const std::int32_t lastPass = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(textOf(values).passLine(lastPass, most, most),
              plainPassLine(lastPass, values, most, most));
}

TEST(ListText, RunAcrossTheWholeList)
{
    Values values{std::numeric_limits<std::int32_t>::min(), 5, 10, -300, 7};
    ListText text = textOf(values);
    for (std::int32_t j = 0; j + 1 < static_cast<std::int32_t>(values.size()); j++) {
        std::swap(values[static_cast<std::size_t>(j)], values[static_cast<std::size_t>(j) + 1]);
        text.exchanged(j);
    }
    EXPECT_EQ(text.passLine(0, 4, 4), plainPassLine(0, values, 4, 4));
}

// Exchanges in any order must give the same text as formatting the list anew; bubble
// passes give long ascending runs, random neighbours give runs of one, both are mixed.
TEST(ListText, AgreesWithPlainFormattingUnderAnyExchanges)
{
    std::mt19937 random(7);
    const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max(), 0, -9, 1000000};
    for (int round = 0; round < 300; round++) {
        const auto count = static_cast<std::int32_t>(2 + random() % 60);
        const auto spread = static_cast<std::int32_t>(1 + random() % 100000);
        std::uniform_int_distribution<std::int32_t> value(-spread, spread);
        Values values(static_cast<std::size_t>(count));
        for (auto& v : values) {
            v = random() % 8 == 0 ? extremes[random() % 5] : value(random);
        }
        ListText text = textOf(values);
        ASSERT_EQ(text.listLine(), plainList(values) + "\n");

        std::int64_t exchanges = 0;
        for (std::int32_t step = 0; step < 40; step++) {
            const auto steps = static_cast<std::int32_t>(random() % 3 == 0 ? random() % 4 : random() % 50);
            std::int32_t j = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count - 1));
            for (std::int32_t s = 0; s < steps; s++) {
                std::swap(values[static_cast<std::size_t>(j)], values[static_cast<std::size_t>(j) + 1]);
                text.exchanged(j);
                exchanges++;
                const auto pick = random() % 4;
                if (pick == 0) {
                    j = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count - 1));
                } else if (pick == 1 && j > 0) {
                    j--;
                } else if (j + 2 < count) {
                    j++;
                }
            }
            if (random() % 2 == 0) {
                ASSERT_EQ(text.passLine(step, step * 3, exchanges),
                          plainPassLine(step, values, step * 3, exchanges));
            } else {
                ASSERT_EQ(text.listLine(), plainList(values) + "\n");
            }
        }
    }
}

} // namespace
