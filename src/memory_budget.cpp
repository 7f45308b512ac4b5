#include "memory_budget.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

namespace {

constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();

// The number that `text` begins with after any blanks, saturated at `unknown`; `unknown` where
// no digit comes first ("max").
std::uint64_t leadingNumber(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    constexpr std::uint64_t radix = 10;
    std::uint64_t number = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; digits++) {
        const auto digit = static_cast<std::uint64_t>(text[digits] - '0');
        number = number > (unknown - digit) / radix ? unknown : number * radix + digit;
    }
    return digits == 0 ? unknown : number;
}

// The kernel's own refusal for want of memory is a failure to allocate, like any other.
[[noreturn]] void refusedForMemory() { throw std::bad_alloc(); }

// A file read line by line with read(2) into a buffer of fixed size, so that reading it needs no
// memory that could be refused. A line longer than the buffer is cut to it.
class LineReader {
public:
    // A file that cannot be opened reads as empty: that is how a missing file shows, or a
    // controller that is not there.
    explicit LineReader(const std::string& path)
    {
        do {
            descriptor_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (descriptor_ < 0 && errno == EINTR);
        if (descriptor_ < 0 && errno == ENOMEM) {
            refusedForMemory();
        }
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    LineReader(LineReader&&) = delete;
    LineReader& operator=(LineReader&&) = delete;
    ~LineReader()
    {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }

    // The next line, without its newline, valid until the next call; false at the end.
    bool next(std::string_view& line)
    {
        for (;;) {
            const std::string_view held(buffer_.data() + start_, end_ - start_);
            const std::size_t newline = held.find('\n');
            const bool full = start_ == 0 && end_ == buffer_.size();
            if (newline != std::string_view::npos || full || (ended_ && !held.empty())) {
                const std::size_t length = std::min(newline, held.size());
                start_ += std::min(length + 1, held.size());
                const bool cut
                    = std::exchange(passingOver_, full && newline == std::string_view::npos);
                if (!cut) {
                    line = held.substr(0, length);
                    return true;
                }
            } else if (ended_) {
                return false;
            } else {
                fill();
            }
        }
    }

private:
    // Moves what is left to the front of the buffer and reads after it.
    void fill()
    {
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(start_),
            buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
        end_ -= start_;
        start_ = 0;
        ssize_t got = -1;
        do {
            got = descriptor_ < 0 ? 0
                                  : read(descriptor_, buffer_.data() + end_, buffer_.size() - end_);
        } while (got < 0 && errno == EINTR);
        if (got < 0 && errno == ENOMEM) {
            refusedForMemory();
        }
        ended_ = got <= 0;
        end_ += ended_ ? 0 : static_cast<std::size_t>(got);
    }

    static constexpr std::size_t bufferSize = 4096;
    int descriptor_ = -1;
    std::array<char, bufferSize> buffer_ {};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool passingOver_ = false; // the rest of a line that was cut is not a line
};

// Hands `onLine` each line of the file at `path`.
template <typename OnLine> void forEachLine(const std::string& path, OnLine onLine)
{
    LineReader file(path);
    for (std::string_view line; file.next(line);) {
        onLine(line);
    }
}

// The first number in the file, or `unknown` where there is none ("max", or no such file).
std::uint64_t numberIn(const std::string& path)
{
    LineReader file(path);
    std::string_view line;
    return file.next(line) ? leadingNumber(line) : unknown;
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
            values.at(at) = leadingNumber(line.substr(nameEnd));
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
