#include "system_memory.hpp"

#include "system_memory_linux.hpp"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();

// What /proc/meminfo says is available, in bytes; the largest value where it is not there.
std::uint64_t meminfoAvailable(const FileCalls& calls, const std::string& procRoot)
{
    const std::string path = procRoot + "/meminfo";
    const std::optional<std::string> text = readFigureFile(calls, path);
    const auto kibibytes
        = [&](std::string_view key) { return figureAfter(*text, key, "kB", path); };
    std::optional<std::uint64_t> available = text ? kibibytes("MemAvailable:") : largest;
    if (!available) {
        // Before Linux 3.14: the old "-/+ buffers/cache" figure, less the shared memory, which
        // cannot be dropped. A meminfo without even MemFree is none that a kernel writes.
        available = kibibytes("MemFree:");
        if (!available) {
            throw std::system_error(FigureError::notKernelLayout, path);
        }
        for (const std::string_view cache : { "Buffers:", "Cached:" }) {
            const std::uint64_t kib = kibibytes(cache).value_or(0);
            available = std::min(*available, largest - kib) + kib;
        }
        const std::uint64_t shared = kibibytes("Shmem:").value_or(0);
        available = *available > shared ? *available - shared : 0;
    }
    constexpr std::uint64_t bytesPerKiB = 1024;
    return *available > largest / bytesPerKiB ? largest : *available * bytesPerKiB;
}

} // namespace

std::uint64_t linuxMemoryAvailable(
    const FileCalls& calls, const std::string& procRoot, const std::string& cgroupRoot)
{
    const std::uint64_t system = meminfoAvailable(calls, procRoot);
    return std::min(system, groupsAvailable(calls, procRoot, cgroupRoot));
}

std::uint64_t systemMemoryAvailable()
{
    return linuxMemoryAvailable(systemFileCalls(), "/proc", "/sys/fs/cgroup");
}
