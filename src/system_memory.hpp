#pragma once

#include <cstdint>

// The bytes of memory that this process can still get, for the run's memory check: what the
// system reports available, or less where a limit that the process runs under leaves less room;
// the largest value where nothing is known. Each platform's implementation provides this one
// function, asking its own system (Linux's reads /proc and the control groups). It throws
// std::system_error where a figure that the system gives cannot be read or is not to be
// trusted, its what() naming the figure and why, and std::bad_alloc where the system has not
// the memory to answer.
std::uint64_t systemMemoryAvailable();
