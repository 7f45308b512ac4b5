#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <type_traits>

// Why a figure that the system gives cannot be taken, where the system itself has no reason for
// it: the file is there and was read whole.
enum class FigureError { notANumber = 1 };

std::error_code make_error_code(FigureError error);

namespace std {
template <> struct is_error_code_enum<FigureError> : true_type {
};
} // namespace std

// How the probe opens a file for reading and reads it, failing as open(2) and read(2) do, with
// -1 and errno: the system's own calls, or a test's that fail where it says.
struct FileCalls {
    std::function<int(const char* path)> open;
    std::function<ssize_t(int descriptor, char* buffer, std::size_t size)> read;
};

// open(2) for reading, with O_CLOEXEC, and read(2).
FileCalls systemFileCalls();

// The memory that the system and the process's control groups leave this process, read from a
// proc file system and a control-group file system mounted at the given roots.
class SystemMemory {
public:
    explicit SystemMemory(std::string procRoot = "/proc", std::string cgroupRoot = "/sys/fs/cgroup",
        FileCalls calls = systemFileCalls());

    // What the system reports available, or less where a control group of the process or one
    // above it sets a lower limit; the largest value when nothing is known. Only what the
    // kernel does not give is not known: a file that does not exist, or a limit of "max".
    // Throws std::system_error naming the file where one that is there cannot be opened or
    // read (errno's reason), where its figure is no number (FigureError::notANumber), or where
    // a limit's usage is missing, since a limit cannot be kept to without it; std::bad_alloc
    // where the system has not the memory to answer.
    [[nodiscard]] std::uint64_t available() const;

private:
    std::string procRoot_;
    std::string cgroupRoot_;
    FileCalls calls_;
};
