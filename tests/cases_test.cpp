/*
 * Checks the lists built for a count: exact contents for the ordered cases, and for the random
 * case the draws it takes from the shared std::rand sequence.
 */
#include "cases.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Expected {
    std::int32_t N;
    std::vector<std::int32_t> worstCase;
    std::vector<std::int32_t> bestCase;
};

class OrderedCases : public testing::TestWithParam<Expected> { };

TEST_P(OrderedCases, AreDescendingAndAscending)
{
    const Cases cases = buildCases(GetParam().N);
    EXPECT_EQ(cases.worstCase, GetParam().worstCase);
    EXPECT_EQ(cases.bestCase, GetParam().bestCase);
    // Only the size is checked here, since the random values depend on the generator's state.
    EXPECT_EQ(cases.randomCase.size(), GetParam().bestCase.size());
}

INSTANTIATE_TEST_SUITE_P(Counts, OrderedCases,
    testing::Values(Expected { 5, { 5, 4, 3, 2, 1 }, { 1, 2, 3, 4, 5 } },
        Expected { 1, { 1 }, { 1 } }, Expected { 0, {}, {} }, Expected { -3, {}, {} }),
    [](const testing::TestParamInfo<Expected>& param) {
        // Test names cannot contain a minus sign, so -3 becomes "Negative".
        return param.param.N < 0 ? "Negative" : "N" + std::to_string(param.param.N);
    });

// The random case takes the generator's first N draws, one per value in order, each folded into
// 1 to N; a run with no values draws nothing.
TEST(RandomCase, TakesOneDrawPerValueInOrder)
{
    constexpr std::int32_t N = 1000;
    std::srand(7);
    std::vector<std::int32_t> draws(N);
    for (std::int32_t& draw : draws) {
        draw = std::rand() % N + 1;
    }
    // The draw after the first N shows whether buildCases took exactly N.
    const int next = std::rand();

    std::srand(7);
    EXPECT_EQ(buildCases(N).randomCase, draws);
    EXPECT_EQ(std::rand(), next);

    std::srand(7);
    const int first = std::rand();
    std::srand(7);
    // Had either call drawn a number, the next draw would no longer be the seed's first.
    buildCases(0);
    buildCases(-3);
    EXPECT_EQ(std::rand(), first);
}

} // namespace
