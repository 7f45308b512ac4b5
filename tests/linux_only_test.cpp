// The suites that test what only Linux has, each skipped on Windows by name, with the reason,
// so that the Windows run shows what it leaves out.
#include <gtest/gtest.h>

namespace {

TEST(LinuxOnly, Program)
{
    GTEST_SKIP() << "main_test.cpp starts the program with fork and exec, preloads libraries "
                    "into it with LD_PRELOAD, reads its memory in /proc and gives it a "
                    "pseudo-terminal: windows_program_test.cpp runs it on Windows";
}

TEST(LinuxOnly, DescriptorStreams)
{
    GTEST_SKIP() << "descriptor_streams_test.cpp needs POSIX pipes, signals, a pseudo-terminal "
                    "and /dev/full: descriptor_streams_windows_test.cpp tests the Windows twin";
}

TEST(LinuxOnly, LineOutput)
{
    GTEST_SKIP() << "line_output_test.cpp counts writes on a POSIX packet socket and fails them "
                    "on /dev/full";
}

TEST(LinuxOnly, SystemMemory)
{
    GTEST_SKIP() << "system_memory_test.cpp reads a fake /proc and control-group tree: "
                    "system_memory_windows_test.cpp tests the Windows twin";
}

TEST(LinuxOnly, Run)
{
    GTEST_SKIP() << "run_test.cpp refuses runs through the Linux probe over a fake /proc: "
                    "windows_program_test.cpp checks the whole runs on Windows";
}

TEST(LinuxOnly, Allocation)
{
    GTEST_SKIP() << "allocation_test.cpp refuses the probe's memory over a fake /proc";
}

} // namespace
