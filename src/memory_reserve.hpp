#pragma once

#include <new>

// The runtime allocates every exception it throws, std::bad_alloc too, and libstdc++ ends the
// program when neither the heap nor the pool it tries to make at start-up has room for it. So a
// run holds a little memory from the start, whatever the library, and a new-handler hands it
// back the moment an allocation fails, just before that allocation's std::bad_alloc is thrown
// and needs it. Only one reserve is held at a time.
class MemoryReserve {
public:
    // Takes the reserve and puts in the new-handler that hands it back.
    MemoryReserve();
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;
    MemoryReserve(MemoryReserve&&) = delete;
    MemoryReserve& operator=(MemoryReserve&&) = delete;
    // Frees what is left of the reserve and puts back the new-handler that was there before.
    ~MemoryReserve();

    // False when there was not even the reserve's memory to take.
    [[nodiscard]] static bool held();

private:
    std::new_handler previousHandler_;
};
