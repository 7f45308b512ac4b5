#include "memory_budget.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

namespace {

constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();

// The number that `text` begins with, saturated at `unknown`; `unknown` where it begins with no
// digit ("max").
std::uint64_t leadingNumber(std::string_view text)
{
    constexpr std::uint64_t radix = 10;
    std::uint64_t number = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; digits++) {
        const auto digit = static_cast<std::uint64_t>(text[digits] - '0');
        number = number > (unknown - digit) / radix ? unknown : number * radix + digit;
    }
    return digits == 0 ? unknown : number;
}

std::string_view withoutLeadingBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// The kernel's own refusal for want of memory is a failure to allocate, like any other.
[[noreturn]] void refusedForMemory() { throw std::bad_alloc(); }

// Hands `onLine` each line of the file at `path`, without its newline; a line longer than the
// buffer is cut to it. The file is read with read(2) into a buffer of fixed size, so that
// reading it needs no memory that could be refused. False where the file cannot be opened,
// which is how a missing file shows, or a controller that is not there.
template <typename OnLine> bool forEachLine(const std::string& path, OnLine onLine)
{
    int descriptor = -1;
    do {
        descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        if (errno == ENOMEM) {
            refusedForMemory();
        }
        return false;
    }
    std::array<char, 4096> buffer {};
    std::size_t held = 0;
    bool cutShort = false; // the rest of a line that did not fit is passed over
    for (;;) {
        const ssize_t got = read(descriptor, buffer.data() + held, buffer.size() - held);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == ENOMEM) {
            close(descriptor);
            refusedForMemory();
        }
        const bool ended = got <= 0;
        held += ended ? 0 : static_cast<std::size_t>(got);
        std::string_view unread(buffer.data(), held);
        for (std::size_t end = unread.find('\n'); end != std::string_view::npos;
             end = unread.find('\n')) {
            if (!cutShort) {
                onLine(unread.substr(0, end));
            }
            cutShort = false;
            unread.remove_prefix(end + 1);
        }
        if (ended || unread.size() == buffer.size()) {
            if (!unread.empty() && !cutShort) {
                onLine(unread);
            }
            cutShort = !ended;
            unread = {};
        }
        std::memmove(buffer.data(), unread.data(), unread.size());
        held = unread.size();
        if (ended) {
            break;
        }
    }
    close(descriptor);
    return true;
}

// The first number in the file, or `unknown` where there is none ("max", or no such file).
std::uint64_t numberIn(const std::string& path)
{
    std::uint64_t number = unknown;
    bool first = true;
    forEachLine(path, [&](std::string_view line) {
        number = first ? leadingNumber(withoutLeadingBlanks(line)) : number;
        first = false;
    });
    return number;
}

// The numbers after `keys` on their lines, in a file of "key number [unit]" lines such as
// meminfo or memory.stat, read once; `unknown` for a key that no line has.
template <std::size_t count>
std::array<std::uint64_t, count> valuesOf(
    const std::string& path, const std::array<std::string_view, count>& keys)
{
    std::array<std::uint64_t, count> values {};
    values.fill(unknown);
    forEachLine(path, [&](std::string_view line) {
        const std::size_t nameEnd = line.find_first_of(" \t");
        if (nameEnd == std::string_view::npos) {
            return;
        }
        const std::string_view name = line.substr(0, nameEnd);
        const auto at
            = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), name) - keys.begin());
        if (at < count && values.at(at) == unknown) {
            values.at(at) = leadingNumber(withoutLeadingBlanks(line.substr(nameEnd)));
        }
    });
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
                cache += pages == unknown ? 0 : std::min(pages, unknown - cache);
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
    std::uint64_t available = kibibytes > unknown / bytesPerKiB ? unknown : kibibytes * bytesPerKiB;

    // The group that /proc/self/cgroup names for each hierarchy, or "" where it names none.
    std::array<std::string, hierarchies.size()> groups {};
    forEachLine(procRoot_ + "/self/cgroup", [&](std::string_view line) {
        for (std::size_t h = 0; h < hierarchies.size(); h++) {
            const std::size_t at = line.find(hierarchies.at(h).membership);
            if (at != std::string_view::npos && groups.at(h).empty()) {
                groups.at(h) = line.substr(at + hierarchies.at(h).membership.size());
            }
        }
    });
    for (std::size_t h = 0; h < hierarchies.size(); h++) {
        const Hierarchy& hierarchy = hierarchies.at(h);
        available = std::min(available,
            groupAvailable(cgroupRoot_ + std::string(hierarchy.mount), groups.at(h), hierarchy));
    }
    return available;
}
