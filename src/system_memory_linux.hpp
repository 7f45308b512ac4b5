#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The Linux probe's interface between its units and for its tests. Its reasons of its own:
enum class FigureError { notANumber = 1, notARegularFile, tooLong, notInKiB, notKernelLayout };
std::error_code make_error_code(FigureError error);
template <> struct std::is_error_code_enum<FigureError> : std::true_type {
};

// open(2) and read(2) for the probe: the system's, whose open waits for no writer, or a test's.
struct FileCalls {
    std::function<int(const char* path)> open
        = [](const char* path) { return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); };
    std::function<ssize_t(int descriptor, char* buffer, std::size_t size)> read = ::read;
};

// figure_file.cpp: a file's text, none where it is not there, and the path a refusal names.
struct FigureFile {
    std::optional<std::string> text;
    std::string path;
};
// The number then `unit` after the first `key` that a blank ends (the first line for no key).
std::optional<std::uint64_t> figureIn(
    const FigureFile& file, std::string_view key = "", std::string_view unit = "");
// The regular file at `path`, whole, up to 64 KiB; no text where it is missing, unless `required`.
FigureFile readFigureFile(const FileCalls& calls, std::string path, bool required = false);
// What a figure too large to count saturates to, and the room where nothing is known.
constexpr std::uint64_t largest = UINT64_MAX;

// control_groups.cpp: the room under the tightest limit of the process's groups, v2 and v1.
std::uint64_t groupsAvailable(
    const FileCalls& calls, const std::string& procRoot, const std::string& cgroupRoot);
// system_memory.cpp: what /proc/meminfo says is available, or less where a group leaves less.
std::uint64_t linuxMemoryAvailable(
    const FileCalls& calls, const std::string& procRoot, const std::string& cgroupRoot);
