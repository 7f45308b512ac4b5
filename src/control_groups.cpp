#include "system_memory_linux.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <sstream>

namespace {

constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();

// Where a group's memory limit and use are kept, in cgroup v2 and in v1's memory controller, and
// the prefix of the statistics of its file pages, which the kernel reclaims before it refuses.
struct Hierarchy {
    const char* mount; // below the control-group root
    const char* limit;
    const char* usage;
    const char* statistics;
};
constexpr std::array<Hierarchy, 2> hierarchies {
    Hierarchy { "", "memory.max", "memory.current", "" },
    Hierarchy { "/memory", "memory.limit_in_bytes", "memory.usage_in_bytes", "total_" },
};

// The room under the limit of the group whose files are in `directory`, `none` where it sets
// none, counting its file cache as room. A limit whose usage is not known cannot be kept to.
std::uint64_t roomIn(const FileCalls& calls, const std::string& directory, const Hierarchy& files)
{
    const std::string limitPath = directory + files.limit;
    const std::string limitText = readFigureFile(calls, limitPath).value_or("max\n");
    if (limitText == "max\n") {
        return none;
    }
    const std::uint64_t limit = *figureAfter(limitText, "", "", limitPath);
    const std::string usagePath = directory + files.usage;
    const std::uint64_t used
        = *figureAfter(*readFigureFile(calls, usagePath, true), "", "", usagePath);
    std::uint64_t cache = 0;
    const std::string statPath = directory + "memory.stat";
    const std::string stat = readFigureFile(calls, statPath).value_or("");
    for (const char* const pages : { "active_file", "inactive_file" }) {
        const std::uint64_t bytes
            = figureAfter(stat, files.statistics + std::string(pages), "", statPath).value_or(0);
        cache = std::min(cache, none - bytes) + bytes;
    }
    const std::uint64_t held = used > cache ? used - cache : 0;
    return held < limit ? limit - held : 0;
}

} // namespace

std::uint64_t groupsAvailable(
    const FileCalls& calls, const std::string& procRoot, const std::string& cgroupRoot)
{
    // Each line is "id:controllers:group": v2's has id 0 and no controllers, and in v1 memory may
    // share a line with others ("4:cpu,memory:/a"). The kernel names each hierarchy once, and
    // each group by its path from the top.
    const std::string path = procRoot + "/self/cgroup";
    std::istringstream lines(readFigureFile(calls, path).value_or(""));
    std::array<std::optional<std::string>, hierarchies.size()> groups {};
    for (std::string line; std::getline(lines, line);) {
        const std::size_t idEnd = line.find(':');
        const std::size_t groupAt = idEnd == std::string::npos ? 0 : line.find(':', idEnd + 1) + 1;
        const std::string controllers
            = "," + std::string(line.substr(idEnd + 1, groupAt - idEnd - 2)) + ",";
        const bool v2 = groupAt != 0 && line.substr(0, idEnd) == "0" && controllers == ",,";
        if (!v2 && (groupAt == 0 || controllers.find(",memory,") == std::string::npos)) {
            continue;
        }
        std::optional<std::string>& group = groups.at(v2 ? 0 : 1);
        if (group || line.substr(groupAt, 1) != "/") {
            throw std::system_error(FigureError::notKernelLayout, path);
        }
        group = line.substr(groupAt);
    }
    std::uint64_t available = none;
    for (std::size_t h = 0; h < hierarchies.size(); h++) {
        // From the group up to the top of the mount, where a container's own limit sits.
        for (std::string group = groups.at(h).value_or(""); !group.empty(); group
             = group == "/" ? "" : group.substr(0, std::max<std::size_t>(group.rfind('/'), 1))) {
            const std::string directory
                = cgroupRoot + hierarchies.at(h).mount + (group == "/" ? "" : group) + "/";
            available = std::min(available, roomIn(calls, directory, hierarchies.at(h)));
        }
    }
    return available;
}
