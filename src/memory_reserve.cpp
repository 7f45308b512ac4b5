#include "memory_reserve.hpp"

#include <cstddef>
#include <cstdlib>
#include <utility>

namespace {

// Larger than the blocks that glibc keeps for reuse by their own size alone, so that any small
// request, such as an exception's, can have it once it is freed.
constexpr std::size_t reserveSize = 4096;

// A new-handler has no argument and no object of its own: the reserve it frees is this one.
void* reservedBlock = nullptr;

[[noreturn]] void handBackTheReserve()
{
    std::free(std::exchange(reservedBlock, nullptr));
    throw std::bad_alloc();
}

} // namespace

MemoryReserve::MemoryReserve()
    : previousHandler_(std::set_new_handler(handBackTheReserve))
{
    std::free(std::exchange(reservedBlock, std::malloc(reserveSize)));
}

MemoryReserve::~MemoryReserve()
{
    std::free(std::exchange(reservedBlock, nullptr));
    std::set_new_handler(previousHandler_);
}

bool MemoryReserve::held() { return reservedBlock != nullptr; }
