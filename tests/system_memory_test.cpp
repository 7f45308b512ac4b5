/*
 * Checks the Linux memory probe against small trees of proc and cgroup files, which FakeSystem
 * takes as a map from relative path to content. Helper functions build those maps, from one
 * meminfo text up to a whole group with a limit. Each MemoryCase joins a map with an optional
 * fault and either the room expected or the file and reason of a refusal, and one parameterised
 * test runs them all. A separate test watches the real file through inotify to count how often the
 * probe opens it.
 */
#include "system_memory_linux.hpp"

#include "fake_system.hpp"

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
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = KiB << 10;
// The largest 64-bit number is expected in two situations: no file gives a bound, or the system's
// figure is too large to hold. A test that sees it cannot tell the two apart.
constexpr std::uint64_t nothingKnown = std::numeric_limits<std::uint64_t>::max();

std::string meminfo(std::uint64_t availableBytes)
{
    // The division drops any part of a KiB, so pass whole KiB if the same number is to come back:
    // 8000 MiB is written as 8192000 kB. MemFree and Buffers hold other amounts, so that a probe
    // adding them in or taking the wrong line would give a different result.
    return "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:   "
        + std::to_string(availableBytes / 1024) + " kB\nBuffers:          100000 kB\n";
}

std::string bytes(std::uint64_t count) { return std::to_string(count) + "\n"; }

// memory.stat with `file` bytes of file cache, half active and half not.
std::string stat(const std::string& prefix, std::uint64_t file)
{
    // The inactive line takes what is left after halving, so an odd count still adds up: 5 gives 2
    // and 3. The anon and unevictable lines are there to be passed over. The prefix goes on all
    // four lines; "total_" gives the form that cgroup v1 uses for a whole subtree.
    return prefix + "anon 1000000\n" + prefix + "active_file " + std::to_string(file / 2) + "\n"
        + prefix + "inactive_file " + std::to_string(file - file / 2) + "\n" + prefix
        + "unevictable 0\n";
}

// Three hundred lines of no interest, each named with `prefix`.
std::string longStat(const std::string& prefix)
{
    std::string lines;
    for (int line = 0; line < 300; line++) {
        // With the prefix "Filler" this comes to 5590 bytes: 300 times 16 characters, and 790
        // digits for the line numbers. Cases put it ahead of the figures, so that a read after the
        // first is needed to reach them.
        lines += prefix + std::to_string(line) + " 12345678\n";
    }
    return lines;
}

// The single line of a system with cgroup v2 alone: number 0, no controllers, then the group's
// path.
const std::string v2Membership = "0::/machine/job\n";
// The memory line is neither first nor last, and the other lines name the top group, so a probe
// that took the wrong line would miss the limit set in /machine/job. The closing "0::/" is a v2
// entry beside the v1 ones, which sends the probe to look at the top of the mount as well.
const std::string v1Membership = "12:pids:/\n4:memory:/machine/job\n1:cpu:/\n0::/\n";

using Files = std::map<std::string, std::string>;

// The system's 8000 MiB, with the process in /machine/job under cgroup v2 and these files of
// that group.
Files inV2Job(const Files& groupFiles)
{
    Files files { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership } };
    for (const auto& [name, content] : groupFiles) {
        // Callers give bare names such as "memory.max"; the group's directory is put in front
        // here. With no memory.max among them the group has no limit, and the system's 8000 MiB
        // are expected.
        files["cgroup/machine/job/" + name] = content;
    }
    return files;
}

// A limit of 1024 MiB with 256 MiB of it used, where these files do not say otherwise.
Files inV2JobWithALimit(const Files& groupFiles)
{
    Files files = inV2Job(groupFiles);
    // insert leaves an existing entry alone, which is what lets a caller's own memory.max or
    // memory.current win over these defaults. Assigning with [] here would wipe out the content
    // under test. Left as they are, the defaults give 1024 - 256 = 768 MiB of room.
    files.insert({ "cgroup/machine/job/memory.max", bytes(1024 * MiB) });
    files.insert({ "cgroup/machine/job/memory.current", bytes(256 * MiB) });
    return files;
}

// The same under cgroup v1, in a hierarchy that /proc/self/cgroup names in `membership`.
Files inV1JobWithALimit(const std::string& membership, const Files& groupFiles = {})
{
    Files files { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", membership } };
    for (const auto& [name, content] : groupFiles) {
        // The files always go below /machine/job in the memory hierarchy, whatever `membership`
        // says. A case that expects the limit to apply must therefore name /machine/job on its
        // memory line.
        files["cgroup/memory/machine/job/" + name] = content;
    }
    // As for v2, insert keeps what the caller supplied and fills in the rest.
    files.insert({ "cgroup/memory/machine/job/memory.limit_in_bytes", bytes(1024 * MiB) });
    files.insert({ "cgroup/memory/machine/job/memory.usage_in_bytes", bytes(256 * MiB) });
    return files;
}

// `files` with the file at `path` holding `content` instead.
Files with(Files files, const std::string& path, const std::string& content)
{
    // `files` is taken by value, so the caller's map stays as it was. Unlike insert, [] replaces
    // an entry that is there already, such as the membership that inV2JobWithALimit() has set.
    files[path] = content;
    return files;
}

// Two std::error_code values are equal only if their categories match as well as their numbers.
// The probe's errors must therefore carry the generic category; EACCES in the system category
// would not compare equal to this.
std::error_code because(int error) { return { error, std::generic_category() }; }

// Held as std::error_code, the probe's own reasons fit the same field of a MemoryCase as the errno
// values from because(), and the test can compare both in one way.
const std::error_code notANumber = FigureError::notANumber;
const std::error_code notARegularFile = FigureError::notARegularFile;
const std::error_code tooLong = FigureError::tooLong;
const std::error_code notInKiB = FigureError::notInKiB;
const std::error_code notKernelLayout = FigureError::notKernelLayout;

// A meminfo of exactly `size` bytes, its figure last.
std::string meminfoOfSize(std::size_t size)
{
    const std::string figure = "MemAvailable:   8192000 kB\n";
    // The figure's line is 27 characters and the filler's newline one more, so 65536 bytes take
    // 65508 times 'x'. A size below 28 would wrap the subtraction round to a huge count. With the
    // figure at the very end, the probe has to take in the whole file to find it.
    return std::string(size - figure.size() - 1, 'x') + "\n" + figure;
}

// The cases fill these members by position, so a new member belongs at the end with a default, or
// each case below has to change.
struct MemoryCase {
    // Becomes part of the test's name, so GoogleTest needs it to be unique in the suite and made
    // of letters, digits and underscores.
    const char* name;
    // Paths are relative to the fake system's root, and a path that is absent here is a file the
    // probe will not find.
    Files files;
    // Not looked at when `refusedFor` is set; such cases write 0 to fill the place.
    std::uint64_t expected; // where the figures can be taken
    // Names a file, the step that fails and the errno it fails with. A fault does not always mean
    // a refusal: ENOENT or ENOTDIR on opening meminfo or a limit counts as a file that is not
    // there, and those cases expect a figure.
    Fault fault {};
    // Null chooses the comparison with `expected`. Otherwise this is the relative path that the
    // message must name, which may differ from the file with the odd content: a parent's limit
    // without its usage is refused for the usage file.
    const char* refusedFor = nullptr; // the file whose figure cannot be taken, if one cannot
    std::error_code reason {}; // why, where ENOMEM stands for std::bad_alloc
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MemoryCase. Without it a failure would print the parameter as raw bytes instead of the case's
// name.
void PrintTo(const MemoryCase& memory, std::ostream* out) { *out << memory.name; }

class SystemMemoryAvailable : public testing::TestWithParam<MemoryCase> { };

// The room found, or a refusal that names the file and the reason, where a figure that the
// system gives cannot be read or is no number.
TEST_P(SystemMemoryAvailable, IsTheTightestRoomOrRefused)
{
    const MemoryCase& memory = GetParam();
    // Each case gets a fake system of its own, so no file or fault carries over from one case to
    // the next.
    const FakeSystem system(memory.files);
    // Three outcomes are told apart: a figure, std::bad_alloc for ENOMEM, and std::system_error
    // for the other reasons. The ENOMEM branch has to come before the last one, whose handler does
    // not catch std::bad_alloc.
    if (memory.refusedFor == nullptr) {
        EXPECT_EQ(system.available(memory.fault), memory.expected);
    } else if (memory.reason == because(ENOMEM)) {
        // std::bad_alloc carries no path, so for ENOMEM `refusedFor` serves only to choose this
        // branch and the file it names is not checked.
        EXPECT_THROW(static_cast<void>(system.available(memory.fault)), std::bad_alloc);
    } else {
        try {
            // The call sits inside the failure message: if it throws, as it should, the message is
            // never finished and no failure is recorded. If it returns, the failure is reported
            // along with the figure that was wrongly found. An exception of another type leaves
            // the test and fails it.
            ADD_FAILURE() << "found " << system.available(memory.fault) << " bytes";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), memory.reason);
            // std::system_error puts ": " and the reason's message after the text it is given, so
            // this holds only if the probe passes the full path of the file and nothing more.
            EXPECT_EQ(std::string(error.what()),
                (system / memory.refusedFor).string() + ": " + memory.reason.message());
        }
    }
}

// Expected figures follow limit - (usage - file cache), the least over all groups up to the
// mount's top. In V2TighterParent the parent leaves 512 - 300 = 212 MiB and the leaf 1024 - 100 =
// 924, so 212 wins. In V1FileCacheCountsAsRoom, 1024 - (600 - 300) = 724; the unprefixed 100 MiB
// would give 524 instead. V1Unlimited has a limit so large that the system's 8000 MiB is the
// smaller bound. The closing lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(SystemMemory, SystemMemoryAvailable,
    testing::Values(MemoryCase { "NothingToRead", {}, nothingKnown },
        MemoryCase { "SystemOnly", { { "proc/meminfo", meminfo(8000 * MiB) } }, 8000 * MiB },
        // 2^54 KiB is 2^64 bytes: the figure saturates rather than wrapping to nothing.
        MemoryCase { "SystemTooLargeToCount",
            { { "proc/meminfo", "MemAvailable:   18014398509481984 kB\n" } }, nothingKnown },
        MemoryCase { "SystemTooLargeToCountUnderALimit",
            { { "proc/meminfo", "MemAvailable:   18014398509481984 kB\n" },
                { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/job/memory.max", bytes(1024 * MiB) },
                { "cgroup/machine/job/memory.current", bytes(256 * MiB) } },
            768 * MiB },
        // Files longer than the reader's buffer, with a line longer than all of it.
        MemoryCase { "LongFiles",
            { { "proc/meminfo",
                  std::string(5000, 'x') + "\n" + longStat("Filler") + meminfo(8000 * MiB) },
                { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/job/memory.max", bytes(1024 * MiB) },
                { "cgroup/machine/job/memory.current", bytes(600 * MiB) },
                { "cgroup/machine/job/memory.stat",
                    longStat("filler_") + std::string(9000, 'y') + " 1\n" + stat("", 300 * MiB) } },
            724 * MiB },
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
        // The walk climbs to the top of the mount, where a container's own limit sits.
        MemoryCase { "V2LimitAtTheTopOfTheMount",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/memory.max", bytes(2048 * MiB) },
                { "cgroup/memory.current", bytes(1536 * MiB) } },
            512 * MiB },
        // A limit whose usage is not known cannot be kept to.
        MemoryCase { "V2UsageMissing",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/job/memory.max", bytes(1024 * MiB) } },
            0, {}, "cgroup/machine/job/memory.current", because(ENOENT) },
        MemoryCase { "V2UsageMissingWithoutALimit",
            inV2Job({ { "memory.max", "max\n" }, { "memory.stat", "active_file x\n" } }),
            8000 * MiB },
        MemoryCase {
            "V2LimitMissing", inV2Job({ { "memory.current", bytes(100 * MiB) } }), 8000 * MiB },
        MemoryCase { "V2ParentUsageMissing",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
                { "cgroup/machine/memory.max", bytes(512 * MiB) },
                { "cgroup/machine/job/memory.max", bytes(1024 * MiB) },
                { "cgroup/machine/job/memory.current", bytes(100 * MiB) } },
            0, {}, "cgroup/machine/memory.current", because(ENOENT) },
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
        MemoryCase { "V1LimitAtTheTopOfTheMount",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v1Membership },
                { "cgroup/memory/memory.limit_in_bytes", bytes(2048 * MiB) },
                { "cgroup/memory/memory.usage_in_bytes", bytes(1536 * MiB) } },
            512 * MiB },
        MemoryCase { "V1Unlimited",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v1Membership },
                { "cgroup/memory/machine/job/memory.limit_in_bytes", "9223372036854771712\n" },
                { "cgroup/memory/machine/job/memory.usage_in_bytes", bytes(100 * MiB) } },
            8000 * MiB },
        MemoryCase { "V1FilesMissing",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v1Membership } },
            8000 * MiB },
        // Memory may share a v1 hierarchy with other controllers, in either order.
        MemoryCase { "V1CoMounted",
            inV1JobWithALimit("12:pids:/\n3:cpuset,cpu:/other\n4:cpu,memory:/machine/job\n"),
            768 * MiB },
        MemoryCase { "V1CoMountedFirst",
            inV1JobWithALimit("4:memory,cpu,cpuacct:/machine/job\n0::/\n"), 768 * MiB },
        MemoryCase { "V1UsageMissing",
            { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v1Membership },
                { "cgroup/memory/machine/job/memory.limit_in_bytes", bytes(1024 * MiB) } },
            0, {}, "cgroup/memory/machine/job/memory.usage_in_bytes", because(ENOENT) },
        MemoryCase { "V1LimitNotPermitted", inV1JobWithALimit(v1Membership), 0,
            { "cgroup/memory/machine/job/memory.limit_in_bytes", FailsAt::Open, EACCES },
            "cgroup/memory/machine/job/memory.limit_in_bytes", because(EACCES) },

        // The system's figure: only a file that is not there is not known.
        MemoryCase { "MeminfoNotPermitted", { { "proc/meminfo", meminfo(8000 * MiB) } }, 0,
            { "proc/meminfo", FailsAt::Open, EACCES }, "proc/meminfo", because(EACCES) },
        MemoryCase { "MeminfoOpenFailsForTheDevice", { { "proc/meminfo", meminfo(8000 * MiB) } }, 0,
            { "proc/meminfo", FailsAt::Open, EIO }, "proc/meminfo", because(EIO) },
        MemoryCase { "MeminfoOpenFailsForTooManyFiles", { { "proc/meminfo", meminfo(8000 * MiB) } },
            0, { "proc/meminfo", FailsAt::Open, EMFILE }, "proc/meminfo", because(EMFILE) },
        MemoryCase { "MeminfoOpenFailsForMemory", { { "proc/meminfo", meminfo(8000 * MiB) } }, 0,
            { "proc/meminfo", FailsAt::Open, ENOMEM }, "proc/meminfo", because(ENOMEM) },
        MemoryCase { "MeminfoFirstReadFails", { { "proc/meminfo", meminfo(8000 * MiB) } }, 0,
            { "proc/meminfo", FailsAt::FirstRead, EIO }, "proc/meminfo", because(EIO) },
        // The first read fills the buffer with lines that come before the figure.
        MemoryCase { "MeminfoReadFailsBeforeTheFigure",
            { { "proc/meminfo", longStat("Filler") + meminfo(8000 * MiB) } }, 0,
            { "proc/meminfo", FailsAt::SecondRead, EIO }, "proc/meminfo", because(EIO) },
        MemoryCase { "MeminfoMissing", inV2JobWithALimit({}), 768 * MiB,
            { "proc/meminfo", FailsAt::Open, ENOENT } },
        MemoryCase { "MeminfoBelowAFile", inV2JobWithALimit({}), 768 * MiB,
            { "proc/meminfo", FailsAt::Open, ENOTDIR } },
        // Before Linux 3.14: what is free, with the buffers and the page cache, less the shared
        // memory; any of the three may be missing, but not MemFree.
        MemoryCase { "NoMemAvailableLine",
            { { "proc/meminfo", "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n" } },
            1000000 * KiB },
        MemoryCase { "NoMemAvailableCountsBuffersAndCache",
            { { "proc/meminfo",
                "MemTotal: 16000 kB\nMemFree: 1000 kB\nBuffers: 200 kB\nCached: 3000 kB\n"
                "SwapCached: 7 kB\nShmem: 500 kB\n" } },
            3700 * KiB },
        MemoryCase { "NoMemAvailableNorShmem",
            { { "proc/meminfo", "MemFree: 1000 kB\nBuffers: 200 kB\nCached: 3000 kB\n" } },
            4200 * KiB },
        MemoryCase { "NoMemAvailableNorMemFree",
            { { "proc/meminfo", "MemTotal: 16000 kB\nBuffers: 200 kB\nCached: 3000 kB\n" } }, 0, {},
            "proc/meminfo", notKernelLayout },
        MemoryCase {
            "MeminfoEmpty", { { "proc/meminfo", "" } }, 0, {}, "proc/meminfo", notKernelLayout },
        MemoryCase { "NoMemAvailableWithMemFreeNotInKiB",
            { { "proc/meminfo", "MemFree: 1000 MB\nBuffers: 200 kB\n" } }, 0, {}, "proc/meminfo",
            notInKiB },

        // Layouts and units that no kernel writes, in the lines the probe uses, and only there.
        MemoryCase { "MemAvailableInBytes", { { "proc/meminfo", "MemAvailable:   40000 B\n" } }, 0,
            {}, "proc/meminfo", notInKiB },
        MemoryCase { "MemAvailableWithoutItsUnit",
            { { "proc/meminfo", "MemAvailable:   40000\n" } }, 0, {}, "proc/meminfo", notInKiB },
        MemoryCase { "MemAvailableWithoutItsBlank",
            { { "proc/meminfo", "MemFree: 1000 kB\nMemAvailable:40 kB\n" } }, 0, {}, "proc/meminfo",
            notKernelLayout },
        MemoryCase { "UnusedLinesAreNotJudged",
            { { "proc/meminfo",
                "MemFree:1 MB\nHugePages_Total:       0\nMemAvailable:   8192000 kB\n" } },
            8000 * MiB },
        MemoryCase { "GroupsWithTwoV2Lines",
            with(inV2JobWithALimit({}), "proc/self/cgroup", "0::/machine/job\n0::/other\n"), 0, {},
            "proc/self/cgroup", notKernelLayout },
        MemoryCase { "GroupsWithTwoMemoryLines",
            inV1JobWithALimit("4:memory:/machine/job\n5:cpu,memory:/other\n"), 0, {},
            "proc/self/cgroup", notKernelLayout },
        MemoryCase { "GroupThatIsNoPath", inV1JobWithALimit("4:memory:machine/job\n"), 0, {},
            "proc/self/cgroup", notKernelLayout },
        MemoryCase { "V2UsageWithAUnit", inV2JobWithALimit({ { "memory.current", "1024 kB\n" } }),
            0, {}, "cgroup/machine/job/memory.current", notANumber },

        // Files that are no regular file, which would never end or never open, and files longer
        // than any a kernel writes.
        MemoryCase { "MeminfoEndless", { { "proc/meminfo", aLinkTo("/dev/zero") } }, 0, {},
            "proc/meminfo", notARegularFile },
        MemoryCase { "MeminfoNamedPipe", { { "proc/meminfo", aNamedPipe } }, 0, {}, "proc/meminfo",
            notARegularFile },
        MemoryCase { "MeminfoADirectory", { { "proc/meminfo/MemAvailable", "1 kB\n" } }, 0, {},
            "proc/meminfo", notARegularFile },
        MemoryCase { "GroupsEndless",
            with(inV2JobWithALimit({}), "proc/self/cgroup", aLinkTo("/dev/urandom")), 0, {},
            "proc/self/cgroup", notARegularFile },
        MemoryCase { "GroupsNamedPipe", with(inV2JobWithALimit({}), "proc/self/cgroup", aNamedPipe),
            0, {}, "proc/self/cgroup", notARegularFile },
        MemoryCase { "V2LimitNamedPipe", inV2Job({ { "memory.max", aNamedPipe } }), 0, {},
            "cgroup/machine/job/memory.max", notARegularFile },
        MemoryCase { "V2StatEndless",
            inV2JobWithALimit({ { "memory.stat", aLinkTo("/dev/zero") } }), 0, {},
            "cgroup/machine/job/memory.stat", notARegularFile },
        MemoryCase {
            "MeminfoOfTheLongestLength", { { "proc/meminfo", meminfoOfSize(65536) } }, 8000 * MiB },
        MemoryCase { "MeminfoTooLong", { { "proc/meminfo", meminfoOfSize(65537) } }, 0, {},
            "proc/meminfo", tooLong },
        MemoryCase { "V2StatTooLong",
            inV2JobWithALimit({ { "memory.stat", longStat("filler_") + std::string(70000, 'y') } }),
            0, {}, "cgroup/machine/job/memory.stat", tooLong },
        MemoryCase { "MemAvailableNegative", { { "proc/meminfo", "MemAvailable:   -43 kB\n" } }, 0,
            {}, "proc/meminfo", notANumber },
        MemoryCase { "MemAvailableWithoutANumber", { { "proc/meminfo", "MemAvailable:\n" } }, 0, {},
            "proc/meminfo", notANumber },
        MemoryCase { "MemAvailableWithOnlyItsUnit",
            { { "proc/meminfo", "MemTotal: 1 kB\nMemAvailable:    kB\n" } }, 0, {}, "proc/meminfo",
            notANumber },
        MemoryCase { "MemAvailableRunOnIntoLetters",
            { { "proc/meminfo", "MemAvailable:   12x kB\n" } }, 0, {}, "proc/meminfo", notANumber },

        // Which groups the process is in.
        MemoryCase { "GroupsNotPermitted", inV2JobWithALimit({}), 0,
            { "proc/self/cgroup", FailsAt::Open, EACCES }, "proc/self/cgroup", because(EACCES) },
        MemoryCase { "GroupsReadFails", inV2JobWithALimit({}), 0,
            { "proc/self/cgroup", FailsAt::FirstRead, EIO }, "proc/self/cgroup", because(EIO) },
        MemoryCase { "GroupsMissing", inV2JobWithALimit({}), 8000 * MiB,
            { "proc/self/cgroup", FailsAt::Open, ENOENT } },

        // A group's limit, its usage and its file cache.
        MemoryCase { "V2LimitNotPermitted", inV2JobWithALimit({}), 0,
            { "cgroup/machine/job/memory.max", FailsAt::Open, EACCES },
            "cgroup/machine/job/memory.max", because(EACCES) },
        MemoryCase { "V2LimitReadFails", inV2JobWithALimit({}), 0,
            { "cgroup/machine/job/memory.max", FailsAt::FirstRead, EIO },
            "cgroup/machine/job/memory.max", because(EIO) },
        MemoryCase { "V2LimitBelowAFile", inV2JobWithALimit({}), 8000 * MiB,
            { "cgroup/machine/job/memory.max", FailsAt::Open, ENOTDIR } },
        MemoryCase { "V2LimitNotANumber", inV2JobWithALimit({ { "memory.max", "lots\n" } }), 0, {},
            "cgroup/machine/job/memory.max", notANumber },
        MemoryCase { "V2LimitEmpty", inV2JobWithALimit({ { "memory.max", "" } }), 0, {},
            "cgroup/machine/job/memory.max", notANumber },
        MemoryCase { "V2UsageNotPermitted", inV2JobWithALimit({}), 0,
            { "cgroup/machine/job/memory.current", FailsAt::Open, EACCES },
            "cgroup/machine/job/memory.current", because(EACCES) },
        MemoryCase { "V2UsageReadFails", inV2JobWithALimit({}), 0,
            { "cgroup/machine/job/memory.current", FailsAt::FirstRead, EIO },
            "cgroup/machine/job/memory.current", because(EIO) },
        MemoryCase { "V2UsageReadFailsForMemory", inV2JobWithALimit({}), 0,
            { "cgroup/machine/job/memory.current", FailsAt::FirstRead, ENOMEM },
            "cgroup/machine/job/memory.current", because(ENOMEM) },
        MemoryCase { "V2UsageNotANumber", inV2JobWithALimit({ { "memory.current", "max\n" } }), 0,
            {}, "cgroup/machine/job/memory.current", notANumber },
        MemoryCase { "V2StatNotPermitted", inV2JobWithALimit({ { "memory.stat", stat("", 0) } }), 0,
            { "cgroup/machine/job/memory.stat", FailsAt::Open, EACCES },
            "cgroup/machine/job/memory.stat", because(EACCES) },
        MemoryCase { "V2StatReadFailsBeforeItsFigures",
            inV2JobWithALimit({ { "memory.stat", longStat("filler_") + stat("", 0) } }), 0,
            { "cgroup/machine/job/memory.stat", FailsAt::SecondRead, EIO },
            "cgroup/machine/job/memory.stat", because(EIO) },
        MemoryCase { "V2StatNotANumber",
            inV2JobWithALimit({ { "memory.stat", "active_file -1\ninactive_file 0\n" } }), 0, {},
            "cgroup/machine/job/memory.stat", notANumber },
        MemoryCase { "V2StatWithoutFilePages",
            inV2JobWithALimit({ { "memory.stat", "anon 1000000\n" } }), 768 * MiB }),
    [](const testing::TestParamInfo<MemoryCase>& param) { return std::string(param.param.name); });

// A group's memory.stat is read once, however many of its lines count: the kernel notes each
// opening of the file as it happens, and each closing, without which it would merge two
// openings in a row into one.
TEST(SystemMemory, ReadsEachStatisticsFileOnce)
{
    // The limit, usage and cache all have to be present, since memory.stat matters only for a
    // group with a limit. The files are complete before the watch is set, so writing them is not
    // counted.
    const FakeSystem system(
        { { "proc/meminfo", meminfo(8000 * MiB) }, { "proc/self/cgroup", v2Membership },
            { "cgroup/machine/job/memory.max", bytes(1024 * MiB) },
            { "cgroup/machine/job/memory.current", bytes(600 * MiB) },
            { "cgroup/machine/job/memory.stat", stat("", 300 * MiB) } });
    // Without IN_NONBLOCK the last read below would wait for ever once the events are used up;
    // with it, that read fails and the loop ends.
    const int openings = inotify_init1(IN_NONBLOCK);
    // Fatal, unlike the EXPECT checks further on: with no valid descriptor, neither the watch nor
    // the count would mean anything.
    ASSERT_GE(openings, 0);
    // The watch must be in place before available() runs, because inotify reports nothing that
    // happened earlier.
    ASSERT_GE(inotify_add_watch(openings, (system / "cgroup/machine/job/memory.stat").c_str(),
                  IN_OPEN | IN_CLOSE_NOWRITE),
        0);
    // 1024 - (600 - 300) = 724 MiB needs both the active and the inactive line. This shows that
    // the one opening counted below served for the two figures, and that the probe did not simply
    // leave one out.
    EXPECT_EQ(system.available(), 724 * MiB);
    int opened = 0;
    // The buffer must hold at least one whole event, or read would fail and the loop would end
    // with nothing counted. One read may bring several events at once.
    std::array<char, 4096> events {};
    for (ssize_t got = 0; (got = read(openings, events.data(), events.size())) > 0;) {
        for (ssize_t at = 0; at < got;) {
            inotify_event event {};
            // The buffer is an array of char with no promise of alignment for inotify_event, so
            // the fixed part is copied out rather than read through a cast pointer.
            std::memcpy(&event, events.data() + at, sizeof event);
            // Closings arrive through the same watch but do not count; they are asked for only to
            // keep openings apart.
            opened += (event.mask & IN_OPEN) != 0 ? 1 : 0;
            // An event is followed by `len` bytes of name, which have to be skipped too, or the
            // next header would be read from the wrong place.
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    close(openings);
    // 0 would mean that the statistics were never opened, and 2 that the file was opened again,
    // for instance once for each figure.
    EXPECT_EQ(opened, 1);
}

} // namespace
