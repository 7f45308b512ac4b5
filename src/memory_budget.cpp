#include "memory_budget.hpp"

#include "list_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

// The rest of the machine goes on growing while the run fills its lists, and an estimate that
// took it all would leave the kernel to end this run, or another program. Three quarters of
// 4q + r is 3q and three quarters of r, which cannot overflow.
std::uint64_t runsShare(std::uint64_t available)
{
    return available / 4 * 3 + available % 4 * 3 / 4;
}

std::uint64_t memoryNeeded(std::int32_t N)
{
    const std::uint64_t lists
        = 3 * static_cast<std::uint64_t>(std::max(N, 0)) * sizeof(std::int32_t);
    // What else the run allocates while its lists live: small, and the same for every N. The
    // program's code and the runtime's own pools are there before any run and are not counted.
    constexpr std::uint64_t fixed = 32 << 10;
    return lists + ListText::storageNeeded(N, N) + fixed;
}

Amount amount(std::uint64_t bytes, bool roundUp)
{
    constexpr std::array<const char*, 4> units { "bytes", "KiB", "MiB", "GiB" };
    constexpr std::uint64_t step = 1024;
    std::size_t unit = 0;
    std::uint64_t size = 1;
    while (unit + 1 < units.size() && bytes >= size * step) {
        size *= step;
        unit++;
    }
    const std::uint64_t whole = roundUp ? bytes / size + (bytes % size != 0 ? 1 : 0) : bytes / size;
    return { whole, whole == 1 && unit == 0 ? "byte" : units.at(unit) };
}

ErrorLine& operator<<(ErrorLine& line, const Amount& amount)
{
    return line << static_cast<std::int64_t>(amount.whole) << " " << amount.unit;
}
