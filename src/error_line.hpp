#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

// One line for the error stream, "bubble-trace: ..." and a newline, composed in place, since
// reporting that memory ran out must not need any; what does not fit is cut short.
class ErrorLine {
public:
    ErrorLine();

    ErrorLine& operator<<(std::string_view text);
    ErrorLine& operator<<(std::int64_t number);

    // The whole line goes to `err` in one write, so that runs sharing one error stream do not
    // interleave their messages.
    void writeTo(std::ostream& err);

    // The longest line, its newline included: room for any line the run makes, with a system's
    // reason of fair length.
    static constexpr std::size_t longestLine = 256;

private:
    std::array<char, longestLine> text_ {};
    std::size_t size_ = 0;
};

// An amount of memory in whole units of the largest size, up to GiB, that it fills at least
// once: "1023 bytes", "1 KiB".
struct Amount {
    std::uint64_t whole;
    const char* unit;
};

// Rounded up for what is needed and down for what is available, so that the two never look
// alike when a run is refused.
Amount amount(std::uint64_t bytes, bool roundUp);

ErrorLine& operator<<(ErrorLine& line, const Amount& amount);
