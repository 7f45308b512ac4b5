#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The Linux probe's own interface, between its units and for its tests. Why a figure file cannot
// be taken, where the system has no reason of its own:
enum class FigureError { notANumber = 1, notARegularFile, tooLong, notInKiB, notKernelLayout };
std::error_code make_error_code(FigureError error);
template <> struct std::is_error_code_enum<FigureError> : std::true_type {
};

// How the probe opens and reads a file, failing as open(2) and read(2) do: the system's own
// calls, whose open does not wait for a writer, or a test's that fail where it says.
struct FileCalls {
    std::function<int(const char* path)> open;
    std::function<ssize_t(int descriptor, char* buffer, std::size_t size)> read;
};
FileCalls systemFileCalls();

// figure_file.cpp: the regular file at `path`, whole, up to 64 KiB; none where it does not exist
// or lies below a file, unless `required`. Throws std::system_error naming the file where it
// cannot be opened or read, is not a regular file or is longer; std::bad_alloc for ENOMEM.
std::optional<std::string> readFigureFile(
    const FileCalls& calls, const std::string& path, bool required = false);
// The figure on the first line of `text` that begins with `key` and a blank (any first line for
// no key), a number then `unit`, blanks around each; none where no line has it. Throws as above.
std::optional<std::uint64_t> figureAfter(
    std::string_view text, std::string_view key, std::string_view unit, const std::string& path);

// control_groups.cpp: the room under the tightest memory limit of the process's groups, v2 and
// v1, and of those above them up to the top of each mount.
std::uint64_t groupsAvailable(
    const FileCalls& calls, const std::string& procRoot, const std::string& cgroupRoot);

// system_memory.cpp: what /proc/meminfo says is available, or less where a group leaves less.
std::uint64_t linuxMemoryAvailable(
    const FileCalls& calls, const std::string& procRoot, const std::string& cgroupRoot);
