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

constexpr std::array<const char*, 6> reasons { "unknown figure error", "not a number",
    "not a regular file", "longer than 64 KiB", "not in kB", "not in the kernel's layout" };

class FigureCategory : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "figure"; }
    [[nodiscard]] std::string message(int error) const override
    {
        return reasons.at(
            static_cast<std::size_t>(std::clamp(error, 0, int { reasons.size() } - 1)));
    }
};

// Where a number or a key may end: at a blank or at the end of the line.
bool atBlankOrEnd(std::string_view rest) { return rest.substr(0, 1).find_first_not_of(" \t") != 0; }

std::string_view withoutBlanks(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    return text.substr(0, text.find_last_not_of(" \t") + 1);
}

// A whole number, saturated at the largest value, then `unit`, blanks around each.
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

} // namespace

std::error_code make_error_code(FigureError error)
{
    static const FigureCategory category;
    return { static_cast<int>(error), category };
}

FileCalls systemFileCalls()
{
    return { [](const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }, read };
}

std::optional<std::string> readFigureFile(
    const FileCalls& calls, const std::string& path, bool required)
{
    const int descriptor = calls.open(path.c_str());
    if (descriptor < 0 && !required && (errno == ENOENT || errno == ENOTDIR)) {
        return std::nullopt;
    }
    std::error_code failure(descriptor < 0 ? errno : 0, std::generic_category());
    struct stat status { };
    if (!failure && fstat(descriptor, &status) != 0) {
        failure = { errno, std::generic_category() };
    } else if (!failure && !S_ISREG(status.st_mode)) {
        failure = FigureError::notARegularFile;
    }
    // On the stack, since a heap may refuse a block this large while it grants small ones.
    std::array<char, longestFile + 1> buffer;
    std::size_t size = 0;
    for (ssize_t got = 1; !failure && got != 0;) {
        got = calls.read(descriptor, buffer.data() + size, buffer.size() - size);
        size += got > 0 ? static_cast<std::size_t>(got) : 0;
        if (got < 0 && errno != EINTR) {
            failure = { errno, std::generic_category() };
        } else if (size > longestFile) {
            failure = FigureError::tooLong;
        }
    }
    if (descriptor >= 0) {
        close(descriptor);
    }
    // The kernel's own refusal for want of memory is a failure to allocate, like any other.
    if (failure) {
        failure == std::errc::not_enough_memory ? throw std::bad_alloc()
                                                : throw std::system_error(failure, path);
    }
    return std::string(buffer.data(), size);
}

std::optional<std::uint64_t> figureAfter(
    std::string_view text, std::string_view key, std::string_view unit, const std::string& path)
{
    do {
        const std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(line.size() + 1, text.size()));
        const bool keyed = line.substr(0, key.size()) == key;
        if (keyed
            && (key.empty() || atBlankOrEnd(line.substr(std::min(key.size(), line.size()))))) {
            return figureIn(line.substr(key.size()), unit, path);
        }
        // As "MemAvailable:40 kB": a key with its colon begins no other.
        if (keyed && key.back() == ':') {
            throw std::system_error(FigureError::notKernelLayout, path);
        }
    } while (!text.empty());
    return std::nullopt;
}
