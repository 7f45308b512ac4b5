#include "driver.hpp"

#include "line_output.hpp"
#include "traced_sort.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

std::int32_t readCount(std::istream& in)
{
    std::int32_t N = 16;
    const std::ios::iostate thrown = in.exceptions();
    // A stream rethrows what its buffer threw only when told to: a failed read then ends the
    // run instead of passing for the end of the input.
    in.exceptions(std::ios::badbit);
    in >> N;
    in.exceptions(thrown);
    in.rdbuf()->pubsync();
    return N;
}

void writeReferenceTable(std::ostream& out, std::int32_t N)
{
    // 64-bit products stay exact for every 32-bit N.
    const std::int64_t n = N;
    const double logN = std::log2(static_cast<double>(N));
    // log2 reports a pole or domain error through errno, which is no write's reason.
    errno = 0;

    out << "Bubble Sort Optimizations\n"
        << "----------------------------------------";
    endLine(out);
    out << "Reference Values for N = " << N;
    endLine(out);
    out << "Log(N) = logarithmic =" << logN;
    endLine(out);
    out << "NLog(N) = linearithmic = " << static_cast<double>(N) * logN;
    endLine(out);
    out << "(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = " << n * (n - 1) / 2;
    endLine(out);
    out << "N^2 = N-squared = quadratic = " << n * n;
    endLine(out);
    out << "(N-1)^2 = (N-1) squared = quadratic =  " << (n - 1) * (n - 1);
    endLine(out);
    endLine(out);
}

std::uint64_t memoryNeeded(std::int32_t N)
{
    const std::uint64_t count = static_cast<std::uint64_t>(std::max(N, 0));
    const std::uint64_t digits = std::to_string(count).size();
    const std::uint64_t lists = 3 * count * sizeof(std::int32_t);
    // Each value is at most N, so its text is at most N's digits and ", "; each has an offset.
    const std::uint64_t text = count * (digits + 2) + (count + 1) * sizeof(std::size_t);
    constexpr std::uint64_t fixed = 64 << 10;
    return lists + text + fixed;
}

namespace {

constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();

// The first number in the file, or `unknown` where there is none ("max", or no such file).
std::uint64_t numberIn(const std::string& path)
{
    std::ifstream file(path);
    std::uint64_t number = 0;
    return file >> number ? number : unknown;
}

std::uint64_t systemAvailable()
{
    std::ifstream meminfo("/proc/meminfo");
    for (std::string key; meminfo >> key;) {
        std::uint64_t kibibytes = 0;
        meminfo >> kibibytes;
        if (key == "MemAvailable:") {
            return kibibytes * 1024;
        }
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return unknown;
}

// Where a control group's memory limit and use are kept: cgroup v2, or v1's memory controller.
struct Hierarchy {
    const char* membership; // how /proc/self/cgroup names the group's line
    const char* root;
    const char* limit;
    const char* usage;
    // The statistics of file pages, which count as used but are given back under pressure.
    std::array<const char*, 2> filePages;
};
constexpr std::array<Hierarchy, 2> hierarchies { Hierarchy { "0::", "/sys/fs/cgroup", "memory.max",
                                                     "memory.current",
                                                     { "active_file", "inactive_file" } },
    Hierarchy { ":memory:", "/sys/fs/cgroup/memory", "memory.limit_in_bytes",
        "memory.usage_in_bytes", { "total_active_file", "total_inactive_file" } } };

// The bytes of file pages that a group's memory.stat counts.
std::uint64_t filePagesIn(const std::string& path, const Hierarchy& hierarchy)
{
    std::ifstream stat(path);
    std::uint64_t bytes = 0;
    for (std::string key; stat >> key;) {
        std::uint64_t value = 0;
        stat >> value;
        for (const char* filePages : hierarchy.filePages) {
            bytes += key == filePages ? value : 0;
        }
    }
    return bytes;
}

// The room left under the tightest limit of the process's control group and those above it,
// counting the group's file cache as room, since the kernel reclaims it before it refuses.
std::uint64_t groupAvailable(const Hierarchy& hierarchy, const std::vector<std::string>& membership)
{
    std::string group;
    for (const std::string& line : membership) {
        const std::size_t at = line.find(hierarchy.membership);
        if (at != std::string::npos) {
            group = line.substr(at + std::string_view(hierarchy.membership).size());
        }
    }
    std::uint64_t available = unknown;
    while (!group.empty()) {
        const std::string directory = hierarchy.root + (group == "/" ? "" : group);
        const std::uint64_t limit = numberIn(directory + "/" + hierarchy.limit);
        const std::uint64_t used = numberIn(directory + "/" + hierarchy.usage);
        if (limit != unknown && used != unknown) {
            const std::uint64_t cache = filePagesIn(directory + "/memory.stat", hierarchy);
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

// "41 KiB": whole units, the largest that the amount fills at least once; rounded up for what
// is needed and down for what is available, so that the two never look alike when refused.
std::string amount(std::uint64_t bytes, bool roundUp)
{
    constexpr std::array<const char*, 4> units { "bytes", "KiB", "MiB", "GiB" };
    std::size_t unit = 0;
    std::uint64_t size = 1;
    while (unit + 1 < units.size() && bytes >= size * 1024) {
        size *= 1024;
        unit++;
    }
    const std::uint64_t whole = roundUp ? bytes / size + (bytes % size != 0 ? 1 : 0) : bytes / size;
    return std::to_string(whole) + " " + units.at(unit);
}

void runCases(std::int32_t N, std::ostream& out)
{
    // A negative N gets empty lists; the reports still show N as it was read.
    const auto size = static_cast<std::size_t>(std::max(N, 0));
    std::vector<std::int32_t> randomCase(size);
    std::vector<std::int32_t> worstCase(size);
    std::vector<std::int32_t> bestCase(size);
    for (std::int32_t i = 0; i < N; i++) {
        randomCase[static_cast<std::size_t>(i)] = std::rand() % N + 1;
    }
    for (std::int32_t i = 0; i < N; i++) {
        worstCase[static_cast<std::size_t>(i)] = N - i;
        bestCase[static_cast<std::size_t>(i)] = i + 1;
    }

    bubbleSort("worst Case:", worstCase.data(), N, out);
    bubbleSort("Random Case:", randomCase.data(), N, out);
    bubbleSort("Best Case:", bestCase.data(), N, out);
}

// The whole line goes to `err` in one write, so that runs sharing one error stream do not
// interleave their messages.
void reportError(std::ostream& err, const std::string& reason)
{
    const std::string line = "bubble-trace: " + reason + "\n";
    err.write(line.data(), static_cast<std::streamsize>(line.size()));
    err.flush();
}

} // namespace

std::uint64_t memoryAvailable()
{
    std::ifstream cgroup("/proc/self/cgroup");
    std::vector<std::string> membership;
    for (std::string line; std::getline(cgroup, line);) {
        membership.push_back(line);
    }
    std::uint64_t available = systemAvailable();
    for (const Hierarchy& hierarchy : hierarchies) {
        available = std::min(available, groupAvailable(hierarchy, membership));
    }
    return available;
}

int run(std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed,
    std::uint64_t availableMemory)
{
    std::srand(seed);
    std::int32_t N = 16;
    // Whatever errno holds from before the run is no write's reason.
    errno = 0;
    try {
        out << "N? ";
        flushOrThrow(out);
        N = readCount(in);
        writeReferenceTable(out, N);
        // Refused before any of it is touched: an allocation the system grants without the
        // memory to back it would end in the kernel's out-of-memory killer, not here.
        const std::uint64_t needed = memoryNeeded(N);
        if (needed > availableMemory) {
            reportError(err,
                "a run of " + std::to_string(N) + " numbers needs " + amount(needed, true) + "; "
                    + amount(availableMemory, false) + " is available");
            return 1;
        }
        runCases(N, out);
        return 0;
    } catch (const std::bad_alloc&) {
        reportError(err, "not enough memory for lists of " + std::to_string(N) + " numbers");
    } catch (const std::runtime_error& error) {
        reportError(err, error.what());
    }
    return 1;
}

DescriptorInput::DescriptorInput(int descriptor)
    : descriptor_(descriptor)
{
    setg(buffer_.data(), buffer_.data(), buffer_.data());
}

DescriptorInput::int_type DescriptorInput::underflow()
{
    for (;;) {
        const ssize_t got = read(descriptor_, buffer_.data(), buffer_.size());
        if (got > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(buffer_[0]);
        }
        if (got == 0) {
            return traits_type::eof();
        }
        // On a non-blocking input the answer is still to come, so it is waited for.
        if (readyToRetry(descriptor_, POLLIN)) {
            continue;
        }
        throw std::system_error(errno, std::generic_category(), "read error");
    }
}

int DescriptorInput::sync()
{
    const off_t unread = egptr() - gptr();
    if (unread > 0 && lseek(descriptor_, -unread, SEEK_CUR) >= 0) {
        setg(buffer_.data(), buffer_.data(), buffer_.data());
    }
    return 0;
}
