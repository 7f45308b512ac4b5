#pragma once

#include "memory_budget.hpp"

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <vector>

// The banner and the growth values for N that the sort totals are set against.
void writeReferenceTable(std::ostream& out, std::int32_t N);

// The bytes a run of N numbers takes at most: the three lists, one list's text at a time, and
// the run's small allocations.
std::uint64_t memoryNeeded(std::int32_t N);

// What a run may take of the memory that the system and its control groups leave: three
// quarters, rounded down. A run of N numbers goes ahead only where memoryNeeded(N) is no more.
std::uint64_t runsShare(std::uint64_t available);

// The three lists a run sorts, each of N values (none for N <= 0).
struct Cases {
    std::vector<std::int32_t> randomCase; // drawn with rand() from 1 to N
    std::vector<std::int32_t> worstCase; // N, N - 1, ..., 1
    std::vector<std::int32_t> bestCase; // 1, 2, ..., N
};

// Draws the random case from the generator as srand last seeded it. Lists longer than this
// platform can hold throw std::bad_alloc, as lists that do not fit in memory do.
Cases buildCases(std::int32_t N);

// One whole run: prompt, read N, table, then the worst, random and best cases sorted and
// reported, and `closeOutput`, where given, called to end the output. The random case is drawn
// with srand(seed). Returns the exit status: 0, or 1 after one line on `err` when the input
// cannot be read, when a run of N numbers needs more than three quarters of what
// `memoryAvailable` says the process can get, when `memoryAvailable` throws std::system_error
// (a figure it could not read) or std::bad_alloc, or the run's memory is refused, or when the
// output cannot be written or closed; also, before the prompt, when there is not even the
// little memory that a run keeps back to report a refused allocation. Sets badbit in the
// exceptions mask of `out`, and replaces the new-handler while it runs.
int run(std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed,
    const MemoryProbe& memoryAvailable, const std::function<void()>& closeOutput = {});
