#pragma once

#include <cstdint>
#include <vector>

// The three lists a run sorts, each of N values (none for N <= 0).
struct Cases {
    std::vector<std::int32_t> randomCase; // drawn with rand() from 1 to N
    std::vector<std::int32_t> worstCase; // N, N - 1, ..., 1
    std::vector<std::int32_t> bestCase; // 1, 2, ..., N
};

// Draws the random case from the generator as srand last seeded it. Lists longer than this
// platform can hold throw std::bad_alloc, as lists that do not fit in memory do.
Cases buildCases(std::int32_t N);
