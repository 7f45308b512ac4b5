#include "list_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

std::string plainPassLine(
    std::int32_t pass, const Values& values, std::int64_t compares, std::int64_t swaps)
{
    std::ostringstream text;
    text << "End of Pass #" << pass << ": " << plainList(values) << "compares =" << compares
         << ", swaps = " << swaps << '\n';
    return text.str();
}

std::string joined(LinePieces line) { return std::string(line.front) + std::string(line.back); }

ListText textOf(const Values& values)
{
    return { values.data(), static_cast<std::int32_t>(values.size()) };
}

TEST(ListText, FormatsEveryValue)
{
    const Values values { 0, -1, 7, std::numeric_limits<std::int32_t>::min(), 42,
        std::numeric_limits<std::int32_t>::max() };
    EXPECT_EQ(joined(textOf(values).listLine()), plainList(values) + "\n");
}

TEST(ListText, EmptyAndNegativeCountsGiveAnEmptyList)
{
    std::int32_t untouched = 5;
    EXPECT_EQ(joined(ListText(&untouched, 0).listLine()), "\n");
    EXPECT_EQ(joined(ListText(&untouched, -4).listLine()), "\n");
    EXPECT_EQ(joined(ListText(&untouched, 0).passLine(0, 0, 0)),
        "End of Pass #0: compares =0, swaps = 0\n");
}

TEST(ListText, PassLineCarriesWidestNumbers)
{
    const Values values { 3, 1 };
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const std::int32_t lastPass = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(joined(textOf(values).passLine(lastPass, most, most)),
        plainPassLine(lastPass, values, most, most));
}

// Values of every width from 1 to 11 characters, both signs, in no order.
Values mixedWidths(std::size_t count)
{
    constexpr std::array<std::int64_t, 10> scales { 1, 10, 100, 1000, 10000, 100000, 1000000,
        10000000, 100000000, 1000000000 };
    Values values(count);
    for (std::size_t x = 0; x < values.size(); x++) {
        const std::int64_t magnitude = static_cast<std::int64_t>(x * 7919 + 3) % scales.at(x % 10);
        values[x] = static_cast<std::int32_t>(x % 2 == 0 ? magnitude : -magnitude);
    }
    values[0] = 123456789;
    return values;
}

// One run that carries the first value to the end: over a few values, moved chunk by chunk,
// and over hundreds, moved in one piece.
TEST(ListText, RunAcrossTheWholeList)
{
    for (Values values :
        { Values { std::numeric_limits<std::int32_t>::min(), 5, 10, -300, 7 }, mixedWidths(300) }) {
        ListText text = textOf(values);
        for (std::int32_t j = 0; j + 1 < static_cast<std::int32_t>(values.size()); j++) {
            std::swap(values[static_cast<std::size_t>(j)], values[static_cast<std::size_t>(j) + 1]);
            text.exchanged(j);
        }
        const auto exchanges = static_cast<std::int64_t>(values.size()) - 1;
        EXPECT_EQ(joined(text.passLine(0, exchanges, exchanges)),
            plainPassLine(0, values, exchanges, exchanges));
    }
}

// Every pass over a descending list carries its first value to the end, so the front keeps
// moving right and is moved back whenever it has gone too far.
TEST(ListText, DescendingListPassByPass)
{
    Values values = mixedWidths(1500);
    std::sort(values.rbegin(), values.rend());
    ListText text = textOf(values);
    std::int64_t exchanges = 0;
    for (std::int32_t pass = 0; pass + 1 < static_cast<std::int32_t>(values.size()); pass++) {
        for (std::int32_t j = 0; j + pass + 1 < static_cast<std::int32_t>(values.size()); j++) {
            std::swap(values[static_cast<std::size_t>(j)], values[static_cast<std::size_t>(j) + 1]);
            text.exchanged(j);
            exchanges++;
        }
        ASSERT_EQ(joined(text.passLine(pass, exchanges, exchanges)),
            plainPassLine(pass, values, exchanges, exchanges));
    }
    EXPECT_EQ(joined(text.listLine()), plainList(values) + "\n");
}

// The storage is taken once, at the size that the bound allows for values as wide as the
// largest: exactly that for such values, less for narrower ones.
TEST(ListText, HoldsWhatItsBoundAllows)
{
    struct Case {
        Values values;
        std::int32_t largest;
    };
    const std::vector<Case> cases { { {}, 0 }, { Values(1500, 1000), 1000 },
        { Values(3, std::numeric_limits<std::int32_t>::min()),
            std::numeric_limits<std::int32_t>::min() },
        { mixedWidths(1500), std::numeric_limits<std::int32_t>::min() } };
    for (const Case& list : cases) {
        const ListText text = textOf(list.values);
        const auto count = static_cast<std::int32_t>(list.values.size());
        EXPECT_LE(text.storageHeld(), ListText::storageNeeded(count, list.largest)) << count;
    }
    EXPECT_EQ(textOf(cases[1].values).storageHeld(), ListText::storageNeeded(1500, 1000));
    EXPECT_EQ(textOf(cases[2].values).storageHeld(), ListText::storageNeeded(3, cases[2].largest));
}

Values randomValues(std::mt19937& random)
{
    constexpr std::array<std::int32_t, 5> extremes { std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max(), 0, -9, 1000000 };
    const auto spread = static_cast<std::int32_t>(1 + random() % 100000);
    std::uniform_int_distribution<std::int32_t> value(-spread, spread);
    Values values(2 + random() % 60);
    for (auto& v : values) {
        v = random() % 8 == 0 ? extremes.at(random() % extremes.size()) : value(random);
    }
    return values;
}

// A list and its text, exchanged in step. Positions from `unsorted` on are settled.
struct Exchanged {
    Values values;
    ListText text;
    std::size_t unsorted = values.size();
    std::int64_t exchanges = 0;
};

void exchange(Exchanged& list, std::size_t j)
{
    std::swap(list.values.at(j), list.values.at(j + 1));
    list.text.exchanged(static_cast<std::int32_t>(j));
    list.exchanges++;
}

// A walk of exchanges among the unsorted values that mostly moves one place right, as a
// carried value does, but also steps back, jumps anywhere, or stops after a few. A third of
// the walks end by carrying a value to the last unsorted place, from wherever they stand.
void exchangeWalk(Exchanged& list, std::mt19937& random)
{
    if (list.unsorted < 2) {
        return;
    }
    const std::size_t pairs = list.unsorted - 1;
    const std::size_t steps = random() % 3 == 0 ? random() % 4 : random() % 50;
    std::size_t j = random() % pairs;
    for (std::size_t step = 0; step < steps; step++) {
        exchange(list, j);
        const auto move = random() % 4;
        if (move == 0) {
            j = random() % pairs;
        } else if (move == 1 && j > 0) {
            j--;
        } else if (j + 1 < pairs) {
            j++;
        }
    }
    if (random() % 3 == 0) {
        for (; j < pairs; j++) {
            exchange(list, j);
        }
    }
}

// Exchanges in any order among the unsorted values must give the same text as formatting the
// list anew, with each pass line settling one more value at the end.
TEST(ListText, AgreesWithPlainFormattingUnderAnyExchanges)
{
    std::mt19937 random(7);
    for (int round = 0; round < 600; round++) {
        const Values start = randomValues(random);
        Exchanged list { start, textOf(start) };
        ASSERT_EQ(joined(list.text.listLine()), plainList(list.values) + "\n");
        for (std::int32_t pass = 0; pass < 40; pass++) {
            exchangeWalk(list, random);
            const std::int64_t compares = std::int64_t { pass } * 3;
            if (random() % 2 == 0) {
                ASSERT_EQ(joined(list.text.passLine(pass, compares, list.exchanges)),
                    plainPassLine(pass, list.values, compares, list.exchanges));
                list.unsorted -= list.unsorted > 0 ? 1 : 0;
            } else {
                ASSERT_EQ(joined(list.text.listLine()), plainList(list.values) + "\n");
            }
        }
    }
}

} // namespace
