/*
 * Takes the available figure from /proc/meminfo, turns its KiB into bytes and lowers it to the
 * room that the control groups leave. A meminfo that is not there sets no limit of its own.
 */
#include "system_memory.hpp"
#include "system_memory_linux.hpp"

#include <algorithm>

std::uint64_t linuxMemoryAvailable(
    const FileCalls& calls, const std::string& procRoot, const std::string& cgroupRoot)
{
    const FigureFile meminfo = readFigureFile(calls, procRoot + "/meminfo");
    const auto kibibytes = [&](std::string_view key) { return figureIn(meminfo, key, "kB"); };
    std::optional<std::uint64_t> available = meminfo.text ? kibibytes("MemAvailable:") : largest;
    if (!available) {
        // Before Linux 3.14: the old "-/+ buffers/cache", less Shmem, which cannot be dropped.
        available = kibibytes("MemFree:");
        if (!available) {
            throw std::system_error(FigureError::notKernelLayout, meminfo.path);
        }
        for (const std::string_view cache : { "Buffers:", "Cached:" }) {
            // A missing cache line counts as 0, and the sum stops at largest rather than wrapping.
            const std::uint64_t kib = kibibytes(cache).value_or(0);
            available = std::min(*available, largest - kib) + kib;
        }
        // With 100 KiB summed and 150 in Shmem, this takes off 100 and gives 0.
        available = *available - std::min(*available, kibibytes("Shmem:").value_or(0));
    }
    constexpr std::uint64_t KiB = 1024;
    // Compared before multiplying, so a figure of largest stays largest.
    const std::uint64_t system = *available > largest / KiB ? largest : *available * KiB;
    return std::min(system, groupsAvailable(calls, procRoot, cgroupRoot));
}

std::uint64_t systemMemoryAvailable()
{
    return linuxMemoryAvailable(FileCalls {}, "/proc", "/sys/fs/cgroup");
}
