/*
 * Tests bubbleSort on two results together: the report it writes to a stream and the order it
 * leaves in the caller's array. One helper sorts a vector in place and hands back the text, which
 * is compared whole with a literal, split into lines, or parsed back into numbers. Small random
 * lists are judged by properties of bubble sort, with inversion counts predicting the swaps, while
 * long lists are compared byte for byte with a second, simple implementation. Checks that index
 * lines rely on a fixed layout: five lines before the pass lines and nine after them.
 */
#include "traced_sort.hpp"

#include "report_fixtures.hpp"
#include "test_streams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Values = std::vector<std::int32_t>;

// Sorts the caller's vector in place as a side effect, so a test that still needs the unsorted
// input must keep its own copy.
std::string report(const std::string& title, Values& values)
{
    std::ostringstream out;
    bubbleSort(title, values.data(), static_cast<std::int32_t>(values.size()), out);
    return out.str();
}

// Counts the pairs that stand in the wrong order by comparing each value with all later ones.
// Equal values do not count: { 2, 1, 2 } has one inversion. The cost is quadratic, which suits the
// short random lists.
std::int64_t inversions(const Values& values)
{
    std::int64_t count = 0;
    for (std::size_t k = 0; k < values.size(); k++) {
        for (std::size_t l = k + 1; l < values.size(); l++) {
            count += values[k] > values[l] ? 1 : 0;
        }
    }
    return count;
}

// Blank lines inside the text are kept as empty strings, while the final newline adds no extra
// entry, so a report without passes gives exactly 14 lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// Reads "v0, v1, ..., " back into values; the text after the list is returned in `rest`.
// Text that is not such a list fails the test where it stops being one.
Values parseList(const std::string& text, std::string& rest)
{
    Values values;
    std::size_t at = 0;
    // Only a digit or a minus sign can start a value, so on a pass line the loop ends at the "c"
    // of "compares" and leaves that tail for the caller.
    while (at < text.size() && (text[at] == '-' || (text[at] >= '0' && text[at] <= '9'))) {
        const std::size_t comma = text.find(", ", at);
        std::size_t parsed = 0;
        const std::string number = text.substr(at, comma - at);
        const long value = comma == std::string::npos ? 0 : std::stol(number, &parsed);
        // A missing separator leaves parsed at 0, and a piece such as "12x" parses 2 of its 3
        // characters; both are rejected. ADD_FAILURE is used because the ASSERT macros cannot
        // return from a function that has a result.
        if (parsed == 0 || parsed != number.size()) {
            ADD_FAILURE() << "not a list of values from offset " << at << ": " << text;
            break;
        }
        values.push_back(static_cast<std::int32_t>(value));
        at = comma + 2;
    }
    rest = text.substr(at);
    return values;
}

// One exact case: the input, the complete report expected for it, and the array contents expected
// afterwards. The name serves both as the test's suffix and as its printed form.
struct Golden {
    const char* name;
    std::string title;
    Values values;
    std::string expected;
    Values sorted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Golden;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const Golden& golden, std::ostream* out) { *out << golden.name; }

class BubbleSortGolden : public testing::TestWithParam<Golden> { };

TEST_P(BubbleSortGolden, WritesTheWholeReport)
{
    // The parameter is const and the sort works in place, hence the copy.
    Values values = GetParam().values;
    EXPECT_EQ(report(GetParam().title, values), GetParam().expected);
    EXPECT_EQ(values, GetParam().sorted);
}

// The compares and swaps on the pass lines are running totals, not counts per pass: four
// descending values take 3, then 2, then 1 compares, shown as 3, 5 and 6. Each list also keeps its
// trailing comma and space.
INSTANTIATE_TEST_SUITE_P(BubbleSortReport, BubbleSortGolden,
    testing::Values(Golden { "DescendingFourValues", "worst Case:", { 4, 3, 2, 1 },
                        "\n"
                        "worst Case:\n"
                        "**********************************\n"
                        "Our original list of 4 numbers (unsorted):\n"
                        "4, 3, 2, 1, \n"
                        "End of Pass #0: 3, 2, 1, 4, compares =3, swaps = 3\n"
                        "End of Pass #1: 2, 1, 3, 4, compares =5, swaps = 5\n"
                        "End of Pass #2: 1, 2, 3, 4, compares =6, swaps = 6\n"
                        "\n"
                        "Our Bubblesort of 4 numbers:\n"
                        "1, 2, 3, 4, \n"
                        "\n"
                        "Number of elements (N) = 4\n"
                        "Number of compares = 6\n"
                        "Number of swaps = 6\n"
                        "What behavior in terms of N does your # of compares imply????\n"
                        "What behavior in terms of N does your # of swaps imply????\n",
                        { 1, 2, 3, 4 } },
        Golden {
            "EmptyList", "worst Case:", {}, std::string("\nworst Case:\n") + emptyReportBody, {} },
        Golden { "SingleValueHasNoPasses", "Best Case:", { -7 },
            "\n"
            "Best Case:\n"
            "**********************************\n"
            "Our original list of 1 numbers (unsorted):\n"
            "-7, \n"
            "\n"
            "Our Bubblesort of 1 numbers:\n"
            "-7, \n"
            "\n"
            "Number of elements (N) = 1\n"
            "Number of compares = 0\n"
            "Number of swaps = 0\n"
            "What behavior in terms of N does your # of compares imply????\n"
            "What behavior in terms of N does your # of swaps imply????\n",
            { -7 } }),
    [](const testing::TestParamInfo<Golden>& param) { return std::string(param.param.name); });

TEST(BubbleSortReport, EqualNeighboursStayInPlace)
{
    Values values { 2, 1, 2 };
    const auto text = lines(report("Random Case:", values));
    ASSERT_GE(text.size(), 7U);
    // Pass 0 swaps 2 and 1, then meets 2 and 2; exchanging those equal values would raise the swap
    // count to 2 though the list would look the same.
    EXPECT_EQ(text[5], "End of Pass #0: 1, 2, 2, compares =2, swaps = 1");
    EXPECT_EQ(text[6], "End of Pass #1: 1, 2, 2, compares =3, swaps = 1");
}

TEST(BubbleSortReport, NegativeCountTouchesNothing)
{
    std::int32_t sentinel = 42;
    std::ostringstream out;
    bubbleSort("worst Case:", &sentinel, -3, out);
    EXPECT_EQ(sentinel, 42);
    const auto text = lines(out.str());
    ASSERT_EQ(text.size(), 14U);
    EXPECT_EQ(text[3], "Our original list of -3 numbers (unsorted):");
    EXPECT_EQ(text[4], "");
    EXPECT_EQ(text[6], "Our Bubblesort of -3 numbers:");
    EXPECT_EQ(text[9], "Number of elements (N) = -3");
    EXPECT_EQ(text[10], "Number of compares = 0");
    EXPECT_EQ(text[11], "Number of swaps = 0");
}

// The sort goes no further than the line that could not be written: the list stays as that
// pass left it.
TEST(BubbleSortReport, FailedPassLineEndsTheSort)
{
    Values values { 5, 4, 3, 2, 1 };
    Values copy = values;
    const std::string whole = report("worst Case:", copy);
    const std::size_t failingLine = whole.find("End of Pass #1: ");
    ASSERT_NE(failingLine, std::string::npos);

    // The limit falls just inside the line of pass 1, after pass 0 has been reported in full.
    FullDevice device(failingLine + 1);
    std::ostream out(&device);
    // With badbit in the mask, the stream rethrows what the buffer throws instead of only
    // recording a bad state.
    out.exceptions(std::ios::badbit);
    EXPECT_THROW(bubbleSort("worst Case:", values.data(), 5, out), std::system_error);
    // Pass 0 gives 4, 3, 2, 1, 5 and pass 1 gives 3, 2, 1, 4, 5, so the exchanges of pass 1 are
    // complete before its line fails.
    EXPECT_EQ(values, (Values { 3, 2, 1, 4, 5 }));
    EXPECT_EQ(device.written(), whole.substr(0, failingLine));
    EXPECT_EQ(device.writesAfterFailure(), 0);
}

// A list of up to 39 values, with duplicates, negatives and the extremes of the type.
Values randomList(std::mt19937& random)
{
    constexpr std::array<std::int32_t, 4> extremes { std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max(), 0, -1 };
    // A spread as small as 1 leaves only -1, 0 and 1 to draw from, which makes duplicates common.
    const auto spread = static_cast<std::int32_t>(1 + random() % 30);
    std::uniform_int_distribution<std::int32_t> value(-spread, spread);
    Values values(random() % 40);
    for (auto& v : values) {
        v = random() % 10 == 0 ? extremes.at(random() % extremes.size()) : value(random);
    }
    return values;
}

// Pass `pass` must show a rearrangement of the input whose largest pass + 1 values are
// settled at the end, and counts that match it: each exchange removes exactly one inversion.
void expectPassLine(const std::string& line, std::size_t pass, const Values& input,
    const Values& sorted, std::int64_t compares)
{
    const std::string prefix = "End of Pass #" + std::to_string(pass) + ": ";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    std::string rest;
    const Values after = parseList(line.substr(prefix.size()), rest);
    // For 4, 3, 2, 1 the input has 6 inversions and the list after pass 0, which is 3, 2, 1, 4,
    // has 3, so the line must report 3 swaps.
    const std::int64_t swaps = inversions(input) - inversions(after);
    EXPECT_EQ(rest, "compares =" + std::to_string(compares) + ", swaps = " + std::to_string(swaps));

    Values settled = after;
    std::sort(settled.begin(), settled.end());
    EXPECT_EQ(settled, sorted);
    const auto done = static_cast<std::ptrdiff_t>(pass + 1);
    EXPECT_TRUE(std::equal(after.end() - done, after.end(), sorted.end() - done));
}

void expectReportAgrees(const Values& input)
{
    Values values = input;
    const auto text = lines(report("Random Case:", values));
    Values sorted = input;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(values, sorted);

    const auto n = static_cast<std::int64_t>(input.size());
    // The size is unsigned, so subtracting 1 from an empty list would wrap to a huge pass count.
    const std::size_t passes = input.empty() ? 0 : input.size() - 1;
    // Must stop here on a mismatch, because the indexes below assume this many lines.
    ASSERT_EQ(text.size(), 14 + passes);
    std::string rest;
    EXPECT_EQ(parseList(text[4], rest), input);
    EXPECT_EQ(rest, "");

    std::int64_t compares = 0;
    for (std::size_t i = 0; i < passes; i++) {
        // Pass i compares n - 1 - i pairs, since the last i values are already settled.
        compares += n - 1 - static_cast<std::int64_t>(i);
        expectPassLine(text[5 + i], i, input, sorted, compares);
    }
    EXPECT_EQ(parseList(text[7 + passes], rest), sorted);
    EXPECT_EQ(text[10 + passes], "Number of compares = " + std::to_string(n * (n - 1) / 2));
    EXPECT_EQ(text[11 + passes], "Number of swaps = " + std::to_string(inversions(input)));
}

// The same report from a plain bubble sort of its own that formats every line anew.
std::string shadowReport(const std::string& title, Values values)
{
    std::ostringstream out;
    const auto list = [&out, &values] {
        for (const std::int32_t value : values) {
            out << value << ", ";
        }
    };
    const auto N = static_cast<std::int64_t>(values.size());
    out << "\n"
        << title << "\n**********************************\nOur original list of " << N
        << " numbers (unsorted):\n";
    list();
    out << "\n";
    std::int64_t compares = 0;
    std::int64_t swaps = 0;
    for (std::int64_t i = 0; i + 1 < N; i++) {
        // Leaves out the i settled values at the end: with four values, j runs to 2 in pass 0 and
        // to 1 in pass 1.
        for (std::size_t j = 0; j + 1 < values.size() - static_cast<std::size_t>(i); j++) {
            compares++;
            if (values[j] > values[j + 1]) {
                swaps++;
                std::swap(values[j], values[j + 1]);
            }
        }
        out << "End of Pass #" << i << ": ";
        list();
        out << "compares =" << compares << ", swaps = " << swaps << "\n";
    }
    out << "\nOur Bubblesort of " << N << " numbers:\n";
    list();
    out << "\n\nNumber of elements (N) = " << N << "\nNumber of compares = " << compares
        << "\nNumber of swaps = " << swaps
        << "\nWhat behavior in terms of N does your # of compares imply????\n"
           "What behavior in terms of N does your # of swaps imply????\n";
    return out.str();
}

// Long lists, whose text drifts, is moved back and carries runs of every length, against the
// plain sort: every byte of the report must agree.
TEST(BubbleSortReport, LongListsAgreeWithAPlainSort)
{
    std::mt19937 random(20261221);
    const auto randomList = [&random](std::size_t count, std::int32_t spread) {
        std::uniform_int_distribution<std::int32_t> value(-spread, spread);
        Values values(count);
        for (auto& v : values) {
            v = value(random);
        }
        return values;
    };
    Values descending(1500);
    for (std::size_t i = 0; i < descending.size(); i++) {
        // Falls in steps of 1999 from 1998500 to -998001, so every pair is inverted and the
        // printed numbers vary in sign and width.
        descending[i] = static_cast<std::int32_t>(descending.size() - i) * 1999 - 1000000;
    }
    Values ascending = descending;
    std::reverse(ascending.begin(), ascending.end());
    Values nearlySorted = ascending;
    for (std::size_t i = 0; i + 7 < nearlySorted.size(); i += 97) {
        // Each exchange puts a small value seven places too far right. Bubble sort moves it left
        // one place per pass, so the early passes swap and the later ones find nothing to do.
        std::swap(nearlySorted[i], nearlySorted[i + 7]);
    }
    const std::vector<Values> lists { descending, ascending, nearlySorted, randomList(1500, 1500),
        randomList(1499, std::numeric_limits<std::int32_t>::max()) };
    for (const Values& input : lists) {
        Values values = input;
        const std::string traced = report("Random Case:", values);
        const std::string shadow = shadowReport("Random Case:", input);
        // The three-iterator mismatch below reads as many bytes from shadow as traced has, so
        // equal sizes must be established first.
        ASSERT_EQ(traced.size(), shadow.size());
        const auto differs = std::mismatch(traced.begin(), traced.end(), shadow.begin()).first;
        EXPECT_EQ(differs, traced.end())
            << "first difference at byte " << differs - traced.begin() << " of a list of "
            << input.size() << ", starting " << input.front();
    }
}

// Over many lists: the report's own numbers must agree with what bubble sort does to them.
TEST(BubbleSortReport, EveryPassAgreesWithTheList)
{
    std::mt19937 random(20261220);
    for (int round = 0; round < 400; round++) {
        const Values input = randomList(random);
        // Attaches the input list to any failure reported during this round, including those
        // raised inside the helpers.
        SCOPED_TRACE(testing::PrintToString(input));
        expectReportAgrees(input);
    }
}

} // namespace
