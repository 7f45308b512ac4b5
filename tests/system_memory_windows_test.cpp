#include "system_memory_windows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <system_error>

namespace {

constexpr std::uint64_t MiB = std::uint64_t { 1 } << 20;

// What a fake Windows answers: its figures, and the call that fails, if any, with its reason.
struct Answers {
    std::uint64_t physical = 8192 * MiB;
    bool inJob = false;
    DWORD limitFlags = 0;
    std::uint64_t jobLimit = 0;
    std::uint64_t jobPeak = 0;
    std::uint64_t processLimit = 0;
    std::uint64_t privateUsage = 0;
    std::string failing {}; // the name of the call that fails
    DWORD error = ERROR_ACCESS_DENIED;
};

// Windows' calls as the probe makes them, answering as `answers` says.
WindowsMemoryCalls fakeWindows(const Answers& answers)
{
    const auto fails = [answers](const char* call) {
        if (answers.failing == call) {
            SetLastError(answers.error);
            return true;
        }
        return false;
    };
    return {
        [answers, fails](MEMORYSTATUSEX& status) {
            status.ullAvailPhys = answers.physical;
            return !fails("GlobalMemoryStatusEx");
        },
        [answers, fails](bool& inJob) {
            inJob = answers.inJob;
            return !fails("IsProcessInJob");
        },
        [answers, fails](JOBOBJECT_EXTENDED_LIMIT_INFORMATION& limits) {
            limits.BasicLimitInformation.LimitFlags = answers.limitFlags;
            limits.JobMemoryLimit = answers.jobLimit;
            limits.PeakJobMemoryUsed = answers.jobPeak;
            limits.ProcessMemoryLimit = answers.processLimit;
            return !fails("QueryInformationJobObject");
        },
        [answers, fails](PROCESS_MEMORY_COUNTERS_EX& counters) {
            counters.PrivateUsage = answers.privateUsage;
            return !fails("GetProcessMemoryInfo");
        },
    };
}

struct LimitCase {
    const char* name;
    Answers answers;
    std::uint64_t available;
};

void PrintTo(const LimitCase& limit, std::ostream* out) { *out << limit.name; }

class WindowsMemory : public testing::TestWithParam<LimitCase> { };

// The least of the physical memory available and the room under the job's limits counts.
TEST_P(WindowsMemory, IsTheLeastRoomLeft)
{
    EXPECT_EQ(windowsMemoryAvailable(fakeWindows(GetParam().answers)), GetParam().available);
}

constexpr DWORD jobMemory = JOB_OBJECT_LIMIT_JOB_MEMORY;
constexpr DWORD processMemory = JOB_OBJECT_LIMIT_PROCESS_MEMORY;

INSTANTIATE_TEST_SUITE_P(Job, WindowsMemory,
    testing::Values(LimitCase { "NoJob", {}, 8192 * MiB },
        // As under Wine, which answers zeros for every limit.
        LimitCase { "JobWithoutLimits", { 8192 * MiB, true }, 8192 * MiB },
        // A limit whose flag is not set is no limit.
        LimitCase {
            "LimitWithoutItsFlag", { 8192 * MiB, true, 0, 100 * MiB, 0, 100 * MiB }, 8192 * MiB },
        LimitCase { "JobLimit", { 8192 * MiB, true, jobMemory, 1024 * MiB, 300 * MiB }, 724 * MiB },
        LimitCase { "JobLimitAllUsed", { 8192 * MiB, true, jobMemory, 1024 * MiB, 2048 * MiB }, 0 },
        LimitCase { "ProcessLimit", { 8192 * MiB, true, processMemory, 0, 0, 512 * MiB, 12 * MiB },
            500 * MiB },
        LimitCase { "BothLimitsTheJobsLess",
            { 8192 * MiB, true, jobMemory | processMemory, 1024 * MiB, 900 * MiB, 512 * MiB,
                12 * MiB },
            124 * MiB },
        LimitCase { "BothLimitsTheProcesssLess",
            { 8192 * MiB, true, jobMemory | processMemory, 4096 * MiB, 900 * MiB, 512 * MiB,
                12 * MiB },
            500 * MiB },
        LimitCase { "PhysicalMemoryLessThanTheLimits",
            { 64 * MiB, true, jobMemory | processMemory, 4096 * MiB, 0, 512 * MiB, 0 }, 64 * MiB },
        LimitCase { "LimitsBeyondAnyMemory",
            { std::numeric_limits<std::uint64_t>::max(), true, jobMemory | processMemory,
                std::numeric_limits<std::uint64_t>::max(), 1,
                std::numeric_limits<std::uint64_t>::max(), 1 },
            std::numeric_limits<std::uint64_t>::max() - 1 }),
    [](const testing::TestParamInfo<LimitCase>& param) { return std::string(param.param.name); });

struct FailureCase {
    const char* call;
    Answers answers;
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.call; }

class WindowsMemoryUnknown : public testing::TestWithParam<FailureCase> { };

// A call that fails leaves the figure unknown, and an unknown figure is no figure to go by: the
// probe throws, naming the call, with Windows' reason.
TEST_P(WindowsMemoryUnknown, ThrowsNamingTheCall)
{
    Answers answers = GetParam().answers;
    answers.failing = GetParam().call;
    try {
        const std::uint64_t available = windowsMemoryAvailable(fakeWindows(answers));
        ADD_FAILURE() << "the probe found " << available;
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
        EXPECT_EQ(std::string(error.what()),
            std::string(GetParam().call) + ": "
                + std::error_code(ERROR_ACCESS_DENIED, std::system_category()).message());
    }
}

INSTANTIATE_TEST_SUITE_P(Job, WindowsMemoryUnknown,
    testing::Values(FailureCase { "GlobalMemoryStatusEx", {} },
        FailureCase { "IsProcessInJob", {} },
        FailureCase { "QueryInformationJobObject", { 8192 * MiB, true } },
        FailureCase { "GetProcessMemoryInfo", { 8192 * MiB, true, processMemory, 0, 0, MiB } }),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.call); });

// Windows' own answers, as far as Wine gives them: the physical memory, and no job limit.
TEST(WindowsMemory, WindowsAnswers) { EXPECT_GT(windowsMemoryAvailable(windowsMemoryCalls()), 0U); }

} // namespace
