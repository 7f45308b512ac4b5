/*
 * Reads a small text file whole into memory, then picks single unsigned figures out of that text.
 * The reader hands over the text with its path, or no text where an optional file is absent, and
 * the parser names that path in its errors. System failures and malformed content both travel as
 * error codes inside std::system_error, except that running out of memory becomes std::bad_alloc.
 */
#include "system_memory_linux.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <new>

std::error_code make_error_code(FigureError error)
{
    // An error_code keeps a pointer to its category and compares it by address, so one static
    // object serves every call.
    static const struct : std::error_category {
        [[nodiscard]] const char* name() const noexcept override { return "figure"; }
        [[nodiscard]] std::string message(int code) const override
        {
            constexpr std::array<const char*, 6> reasons { "unknown figure error", "not a number",
                "not a regular file", "longer than 64 KiB", "not in kB",
                "not in the kernel's layout" };
            // The code is the index, so the reasons must stay in the order of FigureError's
            // values; a code of -1 reads entry 0 and 9 reads entry 5.
            return reasons.at(
                static_cast<std::size_t>(std::clamp(code, 0, int { reasons.size() } - 1)));
        }
    } category;
    return { static_cast<int>(error), category };
}

FigureFile readFigureFile(const FileCalls& calls, std::string path, bool required)
{
    const int descriptor = calls.open(path.c_str());
    if (descriptor < 0 && !required && (errno == ENOENT || errno == ENOTDIR)) {
        return { std::nullopt, std::move(path) };
    }
    struct stat status { };
    const bool opened = descriptor >= 0 && fstat(descriptor, &status) == 0;
    // errno is copied before another call can overwrite it.
    std::error_code failure(opened ? 0 : errno, std::generic_category());
    failure = opened && !S_ISREG(status.st_mode) ? FigureError::notARegularFile : failure;
    // On the stack, since a heap may refuse a block this large while it grants small ones.
    constexpr std::size_t longest = std::size_t { 64 } << 10;
    // The extra byte tells a file of exactly 65536 bytes, which is accepted, from a longer one.
    std::array<char, longest + 1> buffer;
    std::size_t size = 0;
    // An interrupted read leaves `got` at -1 and `failure` unset, so the loop reads again.
    for (ssize_t got = 1; !failure && got != 0;) {
        got = calls.read(descriptor, buffer.data() + size, buffer.size() - size);
        size += got > 0 ? static_cast<std::size_t>(got) : 0;
        if (got < 0 && errno != EINTR) {
            failure = { errno, std::generic_category() };
        } else if (size > longest) {
            failure = FigureError::tooLong;
        }
    }
    if (descriptor >= 0) {
        close(descriptor);
    }
    if (failure) {
        failure == std::errc::not_enough_memory ? throw std::bad_alloc()
                                                : throw std::system_error(failure, path);
    }
    return { std::string(buffer.data(), size), std::move(path) };
}

std::optional<std::uint64_t> figureIn(
    const FigureFile& file, std::string_view key, std::string_view unit)
{
    const auto withoutBlanks = [](std::string_view part) {
        // For a part of blanks alone both searches give npos: the minimum empties it here, and
        // npos + 1 wraps to 0 below.
        part.remove_prefix(std::min(part.find_first_not_of(" \t"), part.size()));
        return part.substr(0, part.find_last_not_of(" \t") + 1);
    };
    std::string_view rest = file.text ? *file.text : std::string_view();
    // The body runs once even for empty text, so an empty key then reports "not a number" rather
    // than no figure.
    do {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
        const std::string_view name = key.empty() ? "" : line.substr(0, line.find_first_of(" \t"));
        // As "MemAvailable:40 kB": a key with its colon begins no other.
        if (name != key && name.substr(0, key.size()) == key && key.back() == ':') {
            throw std::system_error(FigureError::notKernelLayout, file.path);
        }
        if (name == key) {
            const std::string_view value = withoutBlanks(line.substr(key.size()));
            const std::string_view digits = value.substr(0, value.find_first_of(" \t"));
            const char* const digitsEnd = digits.data() + digits.size();
            std::uint64_t number = 0;
            const auto [end, error] = std::from_chars(digits.data(), digitsEnd, number);
            // With no digits `end` equals `digitsEnd` too, hence the separate test for emptiness.
            const bool aNumber = !digits.empty() && end == digitsEnd;
            if (!aNumber || withoutBlanks(value.substr(digits.size())) != unit) {
                throw std::system_error(
                    aNumber && !unit.empty() ? FigureError::notInKiB : FigureError::notANumber,
                    file.path);
            }
            // An overflowing number still has all its digits consumed but leaves `number` at 0, so
            // `largest` stands in for it.
            return error == std::errc() ? number : largest;
        }
    } while (!rest.empty());
    return std::nullopt;
}
