// A malloc to preload into the program, for its process tests: it refuses every block of 64 KiB
// or more, as a heap does that can still grow a little but not by that much, and once the
// program has made BUBBLE_TRACE_ALLOCATIONS allocations, it has nothing left to give but what
// has been freed since. The runtime's exception pool is such a large block.
#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

// glibc's own allocator, which this one passes what it grants on to.
extern "C" void* __libc_malloc(std::size_t size); // NOLINT(bugprone-reserved-identifier)
extern "C" void __libc_free(void* block); // NOLINT(bugprone-reserved-identifier)

namespace {

constexpr std::size_t largeBlock = std::size_t { 64 } << 10;

struct Budget {
    bool read = false;
    long allocationsLeft = -1; // -1: never exhausted
    std::size_t freedSinceExhaustion = 0;
};
Budget budget;

// Read at the first allocation, from an environment that getenv reads without allocating.
Budget& theBudget()
{
    if (!budget.read) {
        budget.read = true;
        const char* const allowed = std::getenv("BUBBLE_TRACE_ALLOCATIONS");
        budget.allocationsLeft = allowed != nullptr ? std::strtol(allowed, nullptr, 10) : -1;
    }
    return budget;
}

void* refused()
{
    errno = ENOMEM;
    return nullptr;
}

} // namespace

extern "C" void* malloc(std::size_t size)
{
    Budget& left = theBudget();
    if (size >= largeBlock) {
        return refused();
    }
    if (left.allocationsLeft != 0) {
        left.allocationsLeft -= left.allocationsLeft > 0 ? 1 : 0;
        return __libc_malloc(size);
    }
    if (size > left.freedSinceExhaustion) {
        return refused();
    }
    left.freedSinceExhaustion -= size;
    return __libc_malloc(size);
}

// glibc names the parameter with a name reserved to it.
extern "C" void free(void* block) // NOLINT(readability-inconsistent-declaration-parameter-name)
{
    if (block != nullptr && theBudget().allocationsLeft == 0) {
        budget.freedSinceExhaustion += malloc_usable_size(block);
    }
    __libc_free(block);
}
