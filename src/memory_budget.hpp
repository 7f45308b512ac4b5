#pragma once

#include "error_line.hpp"

#include <cstdint>

// The bytes a run of N numbers takes at most: the three lists, one list's text at a time, and
// the run's small allocations.
std::uint64_t memoryNeeded(std::int32_t N);

// What a run may take of the memory that the system and its control groups leave: three
// quarters, rounded down. A run of N numbers goes ahead only where memoryNeeded(N) is no more.
std::uint64_t runsShare(std::uint64_t available);

// An amount of memory in whole units of the largest size, up to GiB, that it fills at least
// once: "1023 bytes", "1 KiB".
struct Amount {
    std::uint64_t whole;
    const char* unit;
};

// Rounded up for what is needed and down for what is available, so that the two never look
// alike when a run is refused.
Amount amount(std::uint64_t bytes, bool roundUp);

ErrorLine& operator<<(ErrorLine& line, const Amount& amount);
