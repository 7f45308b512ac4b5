// The memory probe on Windows: GlobalMemoryStatusEx, and the limits of the process's job.
#include "system_memory_windows.hpp"
#include "system_memory.hpp"

#include <algorithm>
#include <system_error>

namespace {

// Call it straight after the call that failed: another Windows call in between may replace the
// last error.
[[noreturn]] void failed(const char* call)
{
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), call);
}

// The room under `limit` once `used` is taken, none when it is all taken.
std::uint64_t roomUnder(std::uint64_t limit, std::uint64_t used)
{
    // The difference is unsigned: a limit of 100 with 120 used must give 0, not wrap to a huge
    // room.
    return used < limit ? limit - used : 0;
}

} // namespace

WindowsMemoryCalls windowsMemoryCalls()
{
    // The lambdas are matched to the struct's members by position, so both must keep the same
    // order.
    return {
        [](MEMORYSTATUSEX& status) {
            // The call fails unless dwLength already holds the structure's size.
            status.dwLength = sizeof(status);
            return GlobalMemoryStatusEx(&status) != 0;
        },
        [](bool& inJob) {
            BOOL answer = FALSE;
            // A null job handle asks about any job, not one in particular.
            const bool asked = IsProcessInJob(GetCurrentProcess(), nullptr, &answer) != 0;
            inJob = answer != FALSE;
            return asked;
        },
        [](JOBOBJECT_EXTENDED_LIMIT_INFORMATION& limits) {
            return QueryInformationJobObject(
                       nullptr, JobObjectExtendedLimitInformation, &limits, sizeof(limits), nullptr)
                != 0;
        },
        [](PROCESS_MEMORY_COUNTERS_EX& counters) {
            // The size passed is what tells the call to fill the extended structure, PrivateUsage
            // included, behind the base type's pointer.
            return GetProcessMemoryInfo(GetCurrentProcess(),
                       reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters))
                != 0;
        },
    };
}

// Starts from the free physical memory; each job limit that is set can only lower it.
std::uint64_t windowsMemoryAvailable(const WindowsMemoryCalls& calls)
{
    MEMORYSTATUSEX status {};
    if (!calls.memoryStatus(status)) {
        failed("GlobalMemoryStatusEx");
    }
    std::uint64_t available = status.ullAvailPhys;
    bool inJob = false;
    if (!calls.inJob(inJob)) {
        failed("IsProcessInJob");
    }
    // Must come before the limits are queried, as that query's null handle stands for the job this
    // process is in.
    if (!inJob) {
        return available;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    if (!calls.jobLimits(limits)) {
        failed("QueryInformationJobObject");
    }
    const DWORD flags = limits.BasicLimitInformation.LimitFlags;
    // The limits say what the job has used only at its highest, which bounds what it uses now.
    if ((flags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0) {
        // With a limit of 1000 MiB and a peak of 700, the room is 300 even if use has since fallen
        // to 400.
        available = std::min(available, roomUnder(limits.JobMemoryLimit, limits.PeakJobMemoryUsed));
    }
    if ((flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0) {
        PROCESS_MEMORY_COUNTERS_EX counters {};
        if (!calls.processCounters(counters)) {
            failed("GetProcessMemoryInfo");
        }
        available
            = std::min(available, roomUnder(limits.ProcessMemoryLimit, counters.PrivateUsage));
    }
    return available;
}

std::uint64_t systemMemoryAvailable() { return windowsMemoryAvailable(windowsMemoryCalls()); }
