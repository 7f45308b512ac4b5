#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdint>
#include <functional>

// How the Windows probe asks the system, each call failing as Windows' own does, with false
// and the reason in GetLastError: Windows' own calls, or a test's that answer as it says.
struct WindowsMemoryCalls {
    std::function<bool(MEMORYSTATUSEX& status)> memoryStatus; // GlobalMemoryStatusEx
    std::function<bool(bool& inJob)> inJob; // IsProcessInJob, for this process
    // QueryInformationJobObject's JobObjectExtendedLimitInformation, for this process's job.
    std::function<bool(JOBOBJECT_EXTENDED_LIMIT_INFORMATION& limits)> jobLimits;
    std::function<bool(PROCESS_MEMORY_COUNTERS_EX& counters)>
        processCounters; // GetProcessMemoryInfo
};

WindowsMemoryCalls windowsMemoryCalls();

// The memory that Windows leaves this process: the physical memory available, or less where
// the process runs in a job with a memory limit, the job's limit less what the job has used at
// its highest, or the limit on each of the job's processes less this one's commit. The largest
// value when nothing is known. Throws std::system_error naming the call where one fails, with
// Windows' reason.
std::uint64_t windowsMemoryAvailable(const WindowsMemoryCalls& calls);
