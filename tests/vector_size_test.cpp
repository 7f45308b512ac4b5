#include "vector_size.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace {

TEST(VectorSize, GivesEveryCountAVectorCanHold)
{
    const std::uint64_t largest = std::vector<std::int32_t>().max_size();
    EXPECT_EQ(vectorSize<std::int32_t>(0), 0U);
    EXPECT_EQ(vectorSize<std::int32_t>(largest), largest);
}

// Refused as memory that cannot be had: past max_size(), and past what size_t holds, where a
// 32-bit size_t would make 2^32 bytes into none.
TEST(VectorSize, RefusesWhatThisPlatformCannotHold)
{
    const std::uint64_t largest = std::vector<std::int32_t>().max_size();
    EXPECT_THROW(vectorSize<std::int32_t>(largest + 1), std::bad_alloc);
    EXPECT_THROW(vectorSize<char>(std::numeric_limits<std::uint64_t>::max()), std::bad_alloc);
    const std::uint64_t beyond32Bits = std::uint64_t { 1 } << 32;
    if (sizeof(std::size_t) < sizeof(std::uint64_t)) {
        EXPECT_THROW(vectorSize<char>(beyond32Bits), std::bad_alloc);
    } else {
        EXPECT_EQ(vectorSize<char>(beyond32Bits), beyond32Bits);
    }
}

} // namespace
