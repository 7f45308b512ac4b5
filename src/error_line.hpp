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
