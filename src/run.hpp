#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>

// What a run asks, once it knows N, for the bytes the process can still get.
using MemoryProbe = std::function<std::uint64_t()>;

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
