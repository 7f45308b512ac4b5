#include "system_memory.hpp"
#include "system_memory_linux.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();

class FigureCategory : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "figure"; }
    [[nodiscard]] std::string message(int error) const override
    {
        return error == static_cast<int>(FigureError::notANumber) ? "not a number"
                                                                  : "unknown figure error";
    }
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view withoutBlanks(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    text.remove_suffix(text.size() - std::min(text.find_last_not_of(" \t") + 1, text.size()));
    return text;
}

// The number that `text` begins with after any blanks, up to a blank or the end, saturated at
// `unknown`; none where anything else comes first or follows its digits ("-43", "12x", "").
std::optional<std::uint64_t> leadingNumber(std::string_view text)
{
    text = withoutBlanks(text);
    constexpr std::uint64_t radix = 10;
    std::uint64_t number = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; digits++) {
        const auto digit = static_cast<std::uint64_t>(text[digits] - '0');
        number = number > (unknown - digit) / radix ? unknown : number * radix + digit;
    }
    if (digits == 0 || (digits < text.size() && !isBlank(text[digits]))) {
        return std::nullopt;
    }
    return number;
}

// The kernel's own refusal for want of memory is a failure to allocate, like any other.
[[noreturn]] void refusedForMemory() { throw std::bad_alloc(); }

// A file that is there but cannot be opened or read: a figure not known is no figure to go by.
[[noreturn]] void unreadable(int error, const std::string& path)
{
    if (error == ENOMEM) {
        refusedForMemory();
    }
    throw std::system_error(error, std::generic_category(), path);
}

[[noreturn]] void notANumber(const std::string& path)
{
    throw std::system_error(FigureError::notANumber, path);
}

// A file read line by line with read(2) into a buffer of fixed size, so that reading it needs no
// memory that could be refused. A line longer than the buffer is cut to it.
class LineReader {
public:
    // A file that does not exist, or lies below one that is not a directory, reads as empty:
    // that is how a figure that the kernel does not give shows, or a controller that is not
    // there. Any other failure to open it throws.
    LineReader(const FileCalls& calls, const std::string& path)
        : calls_(calls)
        , path_(path)
    {
        do {
            descriptor_ = calls.open(path.c_str());
            openError_ = descriptor_ < 0 ? errno : 0;
        } while (openError_ == EINTR);
        if (openError_ != 0 && openError_ != ENOENT && openError_ != ENOTDIR) {
            unreadable(openError_, path);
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

    // Why the file could not be opened (ENOENT or ENOTDIR), or 0 where it was.
    [[nodiscard]] int openError() const { return openError_; }

    // The next line, without its newline, valid until the next call; false at the end. A read
    // that fails throws: what it would have read is not known.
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
        ssize_t got = 0;
        if (descriptor_ >= 0) {
            int error = 0;
            do {
                got = calls_.read(descriptor_, buffer_.data() + end_, buffer_.size() - end_);
                error = got < 0 ? errno : 0;
            } while (error == EINTR);
            if (error != 0) {
                unreadable(error, path_);
            }
        }
        ended_ = got == 0;
        end_ += static_cast<std::size_t>(got);
    }

    static constexpr std::size_t bufferSize = 4096;
    const FileCalls& calls_;
    const std::string& path_;
    int descriptor_ = -1;
    int openError_ = 0;
    std::array<char, bufferSize> buffer_ {};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool passingOver_ = false; // the rest of a line that was cut is not a line
};

// Hands `onLine` each line of the file at `path` for as long as it returns true.
template <typename OnLine>
void forEachLine(const FileCalls& calls, const std::string& path, OnLine onLine)
{
    LineReader file(calls, path);
    for (std::string_view line; file.next(line) && onLine(line);) { }
}

// The number on the first line of an open file of one number, where "max", if it may stand
// there, means none.
std::uint64_t onlyNumberOf(LineReader& file, const std::string& path, bool maxMeansNone)
{
    std::string_view line;
    if (!file.next(line)) {
        notANumber(path);
    }
    if (maxMeansNone && withoutBlanks(line) == "max") {
        return unknown;
    }
    const std::optional<std::uint64_t> number = leadingNumber(line);
    if (!number) {
        notANumber(path);
    }
    return *number;
}

// A group's limit, `unknown` where it sets none: no such file, or "max".
std::uint64_t limitIn(const FileCalls& calls, const std::string& path)
{
    LineReader file(calls, path);
    return file.openError() != 0 ? unknown : onlyNumberOf(file, path, true);
}

// A group's usage, which a limit needs: a missing file is as much a failure as any.
std::uint64_t usageIn(const FileCalls& calls, const std::string& path)
{
    LineReader file(calls, path);
    if (file.openError() != 0) {
        unreadable(file.openError(), path);
    }
    return onlyNumberOf(file, path, false);
}

// The numbers after `keys` on their lines, in a file of "key number [unit]" lines such as
// meminfo or memory.stat, read once and up to the last of them; `unknown` for a key that no
// line has.
template <std::size_t count>
std::array<std::uint64_t, count> valuesOf(const FileCalls& calls, const std::string& path,
    const std::array<std::string_view, count>& keys)
{
    std::array<std::uint64_t, count> values {};
    values.fill(unknown);
    std::array<bool, count> seen {};
    std::size_t left = count;
    forEachLine(calls, path, [&](std::string_view line) {
        const std::size_t nameEnd = line.find_first_of(" \t");
        const std::string_view name = line.substr(0, nameEnd);
        const auto at
            = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), name) - keys.begin());
        if (at < count && !seen.at(at)) {
            const std::optional<std::uint64_t> number
                = leadingNumber(line.substr(std::min(nameEnd, line.size())));
            if (!number) {
                notANumber(path);
            }
            values.at(at) = *number;
            seen.at(at) = true;
            left--;
        }
        return left > 0;
    });
    return values;
}

// Where a control group's memory limit and use are kept: cgroup v2, or v1's memory controller.
struct Hierarchy {
    std::string_view mount; // below the control-group root
    std::string_view limit;
    std::string_view usage;
    // The statistics of file pages, which count as used but are given back under pressure.
    std::array<std::string_view, 2> filePages;
};
constexpr std::size_t v2 = 0;
constexpr std::size_t v1 = 1;
constexpr std::array<Hierarchy, 2> hierarchies {
    Hierarchy { "", "memory.max", "memory.current", { "active_file", "inactive_file" } },
    Hierarchy { "/memory", "memory.limit_in_bytes", "memory.usage_in_bytes",
        { "total_active_file", "total_inactive_file" } },
};

// Which hierarchy a line "id:controllers:group" of /proc/self/cgroup names, or none: v2's line
// has id 0 and no controllers, and in v1 memory may share a line with other controllers
// ("4:cpu,memory:/a").
std::optional<std::size_t> hierarchyOf(std::string_view id, std::string_view controllers)
{
    if (id == "0" && controllers.empty()) {
        return v2;
    }
    while (!controllers.empty()) {
        const std::size_t comma = std::min(controllers.find(','), controllers.size());
        if (controllers.substr(0, comma) == "memory") {
            return v1;
        }
        controllers.remove_prefix(std::min(comma + 1, controllers.size()));
    }
    return std::nullopt;
}

// The room left under the tightest limit of the group and those above it, counting each
// group's file cache as room, since the kernel reclaims it before it refuses.
std::uint64_t groupAvailable(
    const FileCalls& calls, const std::string& root, std::string group, const Hierarchy& hierarchy)
{
    std::uint64_t available = unknown;
    while (!group.empty()) {
        const std::string directory = root + (group == "/" ? "" : group) + "/";
        const std::uint64_t limit = limitIn(calls, directory + std::string(hierarchy.limit));
        if (limit != unknown) {
            const std::uint64_t used = usageIn(calls, directory + std::string(hierarchy.usage));
            std::uint64_t cache = 0;
            for (const std::uint64_t pages :
                valuesOf(calls, directory + "memory.stat", hierarchy.filePages)) {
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

std::error_code make_error_code(FigureError error)
{
    static const FigureCategory category;
    return { static_cast<int>(error), category };
}

FileCalls systemFileCalls()
{
    return { [](const char* path) { return open(path, O_RDONLY | O_CLOEXEC); },
        [](int descriptor, char* buffer, std::size_t size) {
            return read(descriptor, buffer, size);
        } };
}

SystemMemory::SystemMemory(std::string procRoot, std::string cgroupRoot, FileCalls calls)
    : procRoot_(std::move(procRoot))
    , cgroupRoot_(std::move(cgroupRoot))
    , calls_(std::move(calls))
{
}

std::uint64_t SystemMemory::available() const
{
    const std::uint64_t kibibytes
        = valuesOf<1>(calls_, procRoot_ + "/meminfo", { "MemAvailable:" }).front();
    constexpr std::uint64_t bytesPerKiB = 1024;
    std::uint64_t available = kibibytes > unknown / bytesPerKiB ? unknown : kibibytes * bytesPerKiB;

    // The group that /proc/self/cgroup names for each hierarchy, or "" where it names none.
    std::array<std::string, hierarchies.size()> groups {};
    forEachLine(calls_, procRoot_ + "/self/cgroup", [&](std::string_view line) {
        const std::size_t idEnd = line.find(':');
        const std::size_t controllersEnd
            = idEnd == std::string_view::npos ? idEnd : line.find(':', idEnd + 1);
        if (controllersEnd != std::string_view::npos) {
            const std::optional<std::size_t> h = hierarchyOf(
                line.substr(0, idEnd), line.substr(idEnd + 1, controllersEnd - idEnd - 1));
            if (h && groups.at(*h).empty()) {
                groups.at(*h) = line.substr(controllersEnd + 1);
            }
        }
        return true;
    });
    for (std::size_t h = 0; h < hierarchies.size(); h++) {
        const Hierarchy& hierarchy = hierarchies.at(h);
        available = std::min(available,
            groupAvailable(
                calls_, cgroupRoot_ + std::string(hierarchy.mount), groups.at(h), hierarchy));
    }
    return available;
}

std::uint64_t systemMemoryAvailable() { return SystemMemory().available(); }
