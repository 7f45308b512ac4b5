#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// The size of a vector of `count` elements of T. A count that such a vector cannot hold on this
// platform, past its max_size() or past what a 32-bit size_t holds, throws std::bad_alloc: it is
// memory that cannot be had, not a size to cut short or a fault of the caller's.
template <typename T> std::size_t vectorSize(std::uint64_t count)
{
    if (count > std::vector<T>().max_size()) {
        throw std::bad_alloc();
    }
    return static_cast<std::size_t>(count);
}
