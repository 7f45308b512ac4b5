#include "system_memory_linux.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <limits>
#include <new>

namespace {

constexpr std::size_t longestFile = std::size_t { 64 } << 10;

class FigureCategory : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "figure"; }
    [[nodiscard]] std::string message(int error) const override
    {
        constexpr std::array<const char*, 6> reasons { "unknown figure error", "not a number",
            "not a regular file", "longer than 64 KiB", "not in kB", "not in the kernel's layout" };
        return reasons.at(static_cast<std::size_t>(std::clamp(error, 0, 5)));
    }
};

// Where a figure or its key may end: at a blank or at the end of the line.
bool atBlankOrEnd(std::string_view rest) { return rest.substr(0, 1).find_first_not_of(" \t") != 0; }

std::string_view withoutBlanks(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    return text.substr(0, text.find_last_not_of(" \t") + 1);
}

using FileBuffer = std::array<char, longestFile + 1>;

// Reads the file open at `descriptor` into `buffer`, one byte longer than any file taken, and
// says how much it holds; or why it cannot.
std::error_code readWhole(
    const FileCalls& calls, int descriptor, FileBuffer& buffer, std::size_t& size)
{
    struct stat status { };
    if (fstat(descriptor, &status) != 0) {
        return { errno, std::generic_category() };
    }
    if (!S_ISREG(status.st_mode)) {
        return FigureError::notARegularFile;
    }
    for (ssize_t got = -1;
         got != 0 && size<buffer.size(); size += got> 0 ? static_cast<std::size_t>(got) : 0) {
        got = calls.read(descriptor, buffer.data() + size, buffer.size() - size);
        if (got < 0 && errno != EINTR) {
            return { errno, std::generic_category() };
        }
    }
    return size > longestFile ? FigureError::tooLong : std::error_code();
}

} // namespace

std::error_code make_error_code(FigureError error)
{
    static const FigureCategory category;
    return { static_cast<int>(error), category };
}

FileCalls systemFileCalls()
{
    return { [](const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); },
        [](int descriptor, char* buffer, std::size_t size) {
            return read(descriptor, buffer, size);
        } };
}

std::optional<std::string> readFigureFile(
    const FileCalls& calls, const std::string& path, bool required)
{
    const int descriptor = calls.open(path.c_str());
    if (descriptor < 0 && !required && (errno == ENOENT || errno == ENOTDIR)) {
        return std::nullopt;
    }
    // On the stack, since a heap may refuse a block this large while it grants small ones.
    FileBuffer buffer;
    std::size_t size = 0;
    const std::error_code failure = descriptor < 0 ? std::error_code(errno, std::generic_category())
                                                   : readWhole(calls, descriptor, buffer, size);
    if (descriptor >= 0) {
        close(descriptor);
    }
    // The kernel's own refusal for want of memory is a failure to allocate, like any other.
    if (failure == std::errc::not_enough_memory) {
        throw std::bad_alloc();
    }
    if (failure) {
        throw std::system_error(failure, path);
    }
    return std::string(buffer.data(), size);
}

std::string_view takeLine(std::string_view& text)
{
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    return line;
}

std::uint64_t figureIn(std::string_view line, std::string_view unit, const std::string& path)
{
    const std::string_view text = withoutBlanks(line);
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const std::string_view rest = text.substr(static_cast<std::size_t>(end - text.data()));
    const bool aNumber = error != std::errc::invalid_argument && atBlankOrEnd(rest);
    if (!aNumber || withoutBlanks(rest) != unit) {
        throw std::system_error(
            aNumber && !unit.empty() ? FigureError::notInKiB : FigureError::notANumber, path);
    }
    return error == std::errc() ? number : std::numeric_limits<std::uint64_t>::max();
}

std::optional<std::uint64_t> figureAfter(
    std::string_view text, std::string_view key, std::string_view unit, const std::string& path)
{
    while (!text.empty()) {
        const std::string_view line = takeLine(text);
        const bool keyed = line.substr(0, key.size()) == key;
        if (keyed && atBlankOrEnd(line.substr(std::min(key.size(), line.size())))) {
            return figureIn(line.substr(key.size()), unit, path);
        }
        // As "MemAvailable:40 kB": a key with its colon begins no other.
        if (keyed && key.back() == ':') {
            throw std::system_error(FigureError::notKernelLayout, path);
        }
    }
    return std::nullopt;
}
