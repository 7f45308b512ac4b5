#include "system_memory_linux.hpp"

#include <algorithm>
#include <array>
#include <sstream>

namespace {

// Each hierarchy's mount, its files of a group's limit and use, and its prefix in memory.stat.
struct Hierarchy {
    const char *mount, *limit, *usage, *statistics;
};
constexpr std::array<Hierarchy, 2> hierarchies {
    Hierarchy { "", "memory.max", "memory.current", "" },
    Hierarchy { "/memory", "memory.limit_in_bytes", "memory.usage_in_bytes", "total_" },
};

// The room under the limit in `directory`, where the file cache, which the kernel reclaims before
// it refuses, counts as room. A limit whose usage is not known cannot be kept to.
std::uint64_t roomIn(const FileCalls& calls, const std::string& directory, const Hierarchy& files)
{
    const FigureFile limitFile = readFigureFile(calls, directory + files.limit);
    if (limitFile.text.value_or("max\n") == "max\n") {
        return largest;
    }
    const std::uint64_t limit = *figureIn(limitFile);
    std::uint64_t held = *figureIn(readFigureFile(calls, directory + files.usage, true));
    const FigureFile stat = readFigureFile(calls, directory + "memory.stat");
    for (const char* const pages : { "active_file", "inactive_file" }) {
        held -= std::min(held, figureIn(stat, files.statistics + std::string(pages)).value_or(0));
    }
    return limit - std::min(limit, held);
}

} // namespace

std::uint64_t groupsAvailable(
    const FileCalls& calls, const std::string& procRoot, const std::string& cgroupRoot)
{
    // Lines as "0::/a" (v2) or "4:cpu,memory:/a" (v1): each hierarchy once, each group from "/".
    const FigureFile membership = readFigureFile(calls, procRoot + "/self/cgroup");
    std::istringstream lines(membership.text.value_or(""));
    std::array<std::string, hierarchies.size()> groups {};
    for (std::string line; std::getline(lines, line);) {
        const std::size_t idEnd = line.find(':');
        const std::size_t groupAt = line.find(':', idEnd + 1) + 1; // 0 without a second colon
        const std::string controllers = "," + line.substr(idEnd + 1, groupAt - idEnd - 2) + ",";
        const bool v2 = line.rfind("0::", 0) == 0;
        if (groupAt == 0 || (!v2 && controllers.find(",memory,") == std::string::npos)) {
            continue;
        }
        std::string& group = groups.at(v2 ? 0 : 1);
        if (!group.empty() || line.substr(groupAt, 1) != "/") {
            throw std::system_error(FigureError::notKernelLayout, membership.path);
        }
        group = line.substr(groupAt);
    }
    std::uint64_t available = largest;
    for (std::size_t h = 0; h < hierarchies.size(); h++) {
        // From the group up to the top of the mount, where a container's own limit sits.
        for (std::string group = groups.at(h); !group.empty(); group
             = group == "/" ? "" : group.substr(0, std::max<std::size_t>(group.rfind('/'), 1))) {
            const std::string directory
                = cgroupRoot + hierarchies.at(h).mount + (group == "/" ? "" : group) + "/";
            available = std::min(available, roomIn(calls, directory, hierarchies.at(h)));
        }
    }
    return available;
}
