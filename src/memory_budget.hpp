#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What a run asks, once it knows N, for the bytes the process can still get.
using MemoryProbe = std::function<std::uint64_t()>;

// The memory that the system and the process's control groups leave this process, read from a
// proc file system and a control-group file system mounted at the given roots.
class SystemMemory {
public:
    explicit SystemMemory(
        std::string procRoot = "/proc", std::string cgroupRoot = "/sys/fs/cgroup");

    // What the system reports available, or less where a control group of the process or one
    // above it sets a lower limit; the largest value when nothing is known.
    [[nodiscard]] std::uint64_t available() const;

private:
    std::string procRoot_;
    std::string cgroupRoot_;
};
