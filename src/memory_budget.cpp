#include "memory_budget.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();

// The first number in the file, or `unknown` where there is none ("max", or no such file).
std::uint64_t numberIn(const std::string& path)
{
    std::ifstream file(path);
    std::uint64_t number = 0;
    return file >> number ? number : unknown;
}

// The numbers after `keys` on their lines, in a file of "key number [unit]" lines such as
// meminfo or memory.stat, read once; `unknown` for a key that no line has.
template <std::size_t count>
std::array<std::uint64_t, count> valuesOf(
    const std::string& path, const std::array<std::string_view, count>& keys)
{
    std::array<std::uint64_t, count> values {};
    values.fill(unknown);
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t value = 0;
        if (!(fields >> name >> value)) {
            continue;
        }
        const auto at
            = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), name) - keys.begin());
        if (at < count && values.at(at) == unknown) {
            values.at(at) = value;
        }
    }
    return values;
}

// Where a control group's memory limit and use are kept: cgroup v2, or v1's memory controller.
struct Hierarchy {
    std::string_view membership; // how /proc/self/cgroup names the group's line
    std::string_view mount; // below the control-group root
    std::string_view limit;
    std::string_view usage;
    // The statistics of file pages, which count as used but are given back under pressure.
    std::array<std::string_view, 2> filePages;
};
constexpr std::array<Hierarchy, 2> hierarchies {
    Hierarchy { "0::", "", "memory.max", "memory.current", { "active_file", "inactive_file" } },
    Hierarchy { ":memory:", "/memory", "memory.limit_in_bytes", "memory.usage_in_bytes",
        { "total_active_file", "total_inactive_file" } },
};

// The group that /proc/self/cgroup names for the hierarchy, or "" where it names none.
std::string groupIn(const std::vector<std::string>& membership, const Hierarchy& hierarchy)
{
    for (const std::string& line : membership) {
        const std::size_t at = line.find(hierarchy.membership);
        if (at != std::string::npos) {
            return line.substr(at + hierarchy.membership.size());
        }
    }
    return "";
}

// The room left under the tightest limit of the group and those above it, counting each
// group's file cache as room, since the kernel reclaims it before it refuses.
std::uint64_t groupAvailable(const std::string& root, std::string group, const Hierarchy& hierarchy)
{
    std::uint64_t available = unknown;
    while (!group.empty()) {
        const std::string directory = root + (group == "/" ? "" : group) + "/";
        const std::uint64_t limit = numberIn(directory + std::string(hierarchy.limit));
        const std::uint64_t used = numberIn(directory + std::string(hierarchy.usage));
        if (limit != unknown && used != unknown) {
            std::uint64_t cache = 0;
            for (const std::uint64_t pages :
                valuesOf(directory + "memory.stat", hierarchy.filePages)) {
                cache += pages == unknown ? 0 : pages;
            }
            const std::uint64_t held = used > cache ? used - cache : 0;
            available = std::min(available, held < limit ? limit - held : 0);
        }
        const std::size_t parent = group.find_last_of('/');
        group = parent == std::string::npos || group == "/"
            ? ""
            : group.substr(0, std::max<std::size_t>(parent, 1));
    }
    return available;
}

} // namespace

SystemMemory::SystemMemory(std::string procRoot, std::string cgroupRoot)
    : procRoot_(std::move(procRoot))
    , cgroupRoot_(std::move(cgroupRoot))
{
}

std::uint64_t SystemMemory::available() const
{
    const std::uint64_t kibibytes
        = valuesOf<1>(procRoot_ + "/meminfo", { "MemAvailable:" }).front();
    constexpr std::uint64_t bytesPerKiB = 1024;
    std::uint64_t available = kibibytes == unknown ? unknown : kibibytes * bytesPerKiB;

    std::ifstream cgroup(procRoot_ + "/self/cgroup");
    std::vector<std::string> membership;
    for (std::string line; std::getline(cgroup, line);) {
        membership.push_back(line);
    }
    for (const Hierarchy& hierarchy : hierarchies) {
        const std::string group = groupIn(membership, hierarchy);
        available = std::min(available,
            groupAvailable(cgroupRoot_ + std::string(hierarchy.mount), group, hierarchy));
    }
    return available;
}
