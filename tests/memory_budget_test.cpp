#include "memory_budget.hpp"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t MiB = std::uint64_t { 1 } << 20;
constexpr std::uint64_t nothingKnown = std::numeric_limits<std::uint64_t>::max();

// The memory a run needs covers its three lists and, for each value, its text at its widest
// ("1000, ", "2147483647, ") and where that text begins.
TEST(MemoryNeeded, CoversTheListsAndTheirText)
{
    constexpr std::uint64_t perValue = 3 * sizeof(std::int32_t) + sizeof(char*);
    EXPECT_GE(memoryNeeded(1000) - memoryNeeded(0), 1000U * (perValue + 6));
    const std::uint64_t largest = std::numeric_limits<std::int32_t>::max();
    EXPECT_GE(memoryNeeded(std::numeric_limits<std::int32_t>::max()), largest * (perValue + 12));
    EXPECT_EQ(memoryNeeded(-5), memoryNeeded(0));
}

// A proc and a control-group file system in miniature, made in a fresh directory and removed
// when done.
class FakeSystem {
public:
    explicit FakeSystem(const std::map<std::string, std::string>& files)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "memory-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
        for (const auto& [path, content] : files) {
            const std::filesystem::path file = root_ / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << content;
        }
        std::filesystem::create_directories(root_ / "proc");
        std::filesystem::create_directories(root_ / "cgroup");
    }
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;
    FakeSystem(FakeSystem&&) = delete;
    FakeSystem& operator=(FakeSystem&&) = delete;
    ~FakeSystem() { std::filesystem::remove_all(root_); }

    [[nodiscard]] std::filesystem::path operator/(const std::string& path) const
    {
        return root_ / path;
    }

    [[nodiscard]] std::uint64_t available() const
    {
        return SystemMemory((root_ / "proc").string(), (root_ / "cgroup").string()).available();
    }

private:
    std::filesystem::path root_;
};

std::string meminfo(std::uint64_t availableBytes)
{
    return "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:   "
        + std::to_string(availableBytes / 1024) + " kB\nBuffers:          100000 kB\n";
}

std::string bytes(std::uint64_t count) { return std::to_string(count) + "\n"; }

// memory.stat with `file` bytes of file cache, half active and half not.
std::string stat(const std::string& prefix, std::uint64_t file)
{
    return prefix + "anon 1000000\n" + prefix + "active_file " + std::to_string(file / 2) + "\n"
        + prefix + "inactive_file " + std::to_string(file - file / 2) + "\n" + prefix
        + "unevictable 0\n";
}

const std::string v2Membership = "0::/machine/job\n";
const std::string v1Membership = "12:pids:/\n4:memory:/machine/job\n1:cpu:/\n0::/\n";

struct MemoryCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::uint64_t expected;
};

void PrintTo(const MemoryCase& memory, std::ostream* out) { *out << memory.name; }

class SystemMemoryAvailable : public testing::TestWithParam<MemoryCase> { };

TEST_P(SystemMemoryAvailable, IsTheTightestRoom)
{
    const FakeSystem system(GetParam().files);
    EXPECT_EQ(system.available(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(SystemMemory, SystemMemoryAvailable,
    testing::Values(MemoryCase { "NothingToRead", {}, nothingKnown },
        MemoryCase { "SystemOnly", { { "proc/meminfo", meminfo(8000 * MiB) } }, 8000 * MiB },
        MemoryCase { "V2LeafLimit",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/job/memory.max", bytes(1024 * MiB) },
                { "cgroup/machine/job/memory.current", bytes(256 * MiB) },
                { "cgroup/machine/job/memory.stat", stat("", 0) } },
            768 * MiB },
        MemoryCase { "V2TighterParent",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/memory.max", bytes(512 * MiB) },
                { "cgroup/machine/memory.current", bytes(300 * MiB) },
                { "cgroup/machine/job/memory.max", bytes(1024 * MiB) },
                { "cgroup/machine/job/memory.current", bytes(100 * MiB) } },
            212 * MiB },
        MemoryCase { "V2FileCacheCountsAsRoom",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/job/memory.max", bytes(1024 * MiB) },
                { "cgroup/machine/job/memory.current", bytes(600 * MiB) },
                { "cgroup/machine/job/memory.stat", stat("", 300 * MiB) } },
            724 * MiB },
        MemoryCase { "V2UsageOverTheLimit",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/job/memory.max", bytes(100 * MiB) },
                { "cgroup/machine/job/memory.current", bytes(150 * MiB) } },
            0 },
        MemoryCase { "V2NoLimit",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/job/memory.max", "max\n" },
                { "cgroup/machine/job/memory.current", bytes(100 * MiB) } },
            8000 * MiB },
        MemoryCase { "V2GroupRootInANamespace",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", "0::/\n" },
                { "cgroup/memory.max", bytes(2048 * MiB) },
                { "cgroup/memory.current", bytes(1024 * MiB) } },
            1024 * MiB },
        MemoryCase { "V2FilesMissing",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/job/memory.max", bytes(1024 * MiB) } },
            8000 * MiB },
        MemoryCase { "SystemTighterThanTheGroup",
            { { "proc/meminfo", meminfo(100 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/job/memory.max", bytes(1024 * MiB) },
                { "cgroup/machine/job/memory.current", bytes(100 * MiB) } },
            100 * MiB },
        MemoryCase { "V1LeafLimit",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v1Membership },
                { "cgroup/memory/machine/job/memory.limit_in_bytes", bytes(1024 * MiB) },
                { "cgroup/memory/machine/job/memory.usage_in_bytes", bytes(256 * MiB) },
                { "cgroup/memory/machine/job/memory.stat", stat("total_", 0) } },
            768 * MiB },
        MemoryCase { "V1TighterParent",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v1Membership },
                { "cgroup/memory/machine/memory.limit_in_bytes", bytes(512 * MiB) },
                { "cgroup/memory/machine/memory.usage_in_bytes", bytes(300 * MiB) },
                { "cgroup/memory/machine/job/memory.limit_in_bytes", bytes(1024 * MiB) },
                { "cgroup/memory/machine/job/memory.usage_in_bytes", bytes(100 * MiB) } },
            212 * MiB },
        // v1 counts the whole subtree's cache under total_; the group's own lines do not count.
        MemoryCase { "V1FileCacheCountsAsRoom",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v1Membership },
                { "cgroup/memory/machine/job/memory.limit_in_bytes", bytes(1024 * MiB) },
                { "cgroup/memory/machine/job/memory.usage_in_bytes", bytes(600 * MiB) },
                { "cgroup/memory/machine/job/memory.stat",
                    stat("", 100 * MiB) + stat("total_", 300 * MiB) } },
            724 * MiB },
        MemoryCase { "V1Unlimited",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v1Membership },
                { "cgroup/memory/machine/job/memory.limit_in_bytes", "9223372036854771712\n" },
                { "cgroup/memory/machine/job/memory.usage_in_bytes", bytes(100 * MiB) } },
            8000 * MiB },
        MemoryCase { "V1FilesMissing",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v1Membership } },
            8000 * MiB }),
    [](const testing::TestParamInfo<MemoryCase>& param) { return std::string(param.param.name); });

// A group's memory.stat is read once, however many of its lines count: the kernel notes each
// opening of the file as it happens, and each closing, without which it would merge two
// openings in a row into one.
TEST(SystemMemory, ReadsEachStatisticsFileOnce)
{
    const FakeSystem system(
        { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
            { "cgroup/machine/job/memory.max", bytes(1024 * MiB) },
            { "cgroup/machine/job/memory.current", bytes(600 * MiB) },
            { "cgroup/machine/job/memory.stat", stat("", 300 * MiB) } });
    const int openings = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(openings, 0);
    ASSERT_GE(inotify_add_watch(openings, (system / "cgroup/machine/job/memory.stat").c_str(),
                  IN_OPEN | IN_CLOSE_NOWRITE),
        0);
    EXPECT_EQ(system.available(), 724 * MiB);
    int opened = 0;
    std::array<char, 4096> events {};
    for (ssize_t got = 0; (got = read(openings, events.data(), events.size())) > 0;) {
        for (ssize_t at = 0; at < got;) {
            inotify_event event {};
            std::memcpy(&event, events.data() + at, sizeof event);
            opened += (event.mask & IN_OPEN) != 0 ? 1 : 0;
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    close(openings);
    EXPECT_EQ(opened, 1);
}

} // namespace
