#include "cases.hpp"

#include "vector_size.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

Cases buildCases(std::int32_t N)
{
    // A negative N gets empty lists; the reports still show N as it was read.
    const std::size_t size = vectorSize<std::int32_t>(static_cast<std::uint64_t>(std::max(N, 0)));
    Cases cases { std::vector<std::int32_t>(size), std::vector<std::int32_t>(size),
        std::vector<std::int32_t>(size) };
    for (std::size_t i = 0; i < size; i++) {
        cases.randomCase[i] = std::rand() % N + 1;
    }
    for (std::size_t i = 0; i < size; i++) {
        cases.worstCase[i] = N - static_cast<std::int32_t>(i);
        cases.bestCase[i] = static_cast<std::int32_t>(i) + 1;
    }
    return cases;
}
