#include "count_reading.hpp"

#include <algorithm>
#include <limits>
#include <locale>
#include <string>

std::int32_t readCount(std::istream& in)
{
    // Parsed here as the stream's extraction of an int parses it in the classic locale, blanks
    // aside: libc++ holds the whole run of digits in memory first, however long it is.
    std::streambuf& input = *in.rdbuf();
    const auto& characters = std::use_facet<std::ctype<char>>(in.getloc());
    using Traits = std::char_traits<char>;
    Traits::int_type next = input.sgetc();
    while (!Traits::eq_int_type(next, Traits::eof())
        && characters.is(std::ctype_base::space, Traits::to_char_type(next))) {
        next = input.snextc();
    }
    std::int32_t N = countWithoutInput;
    if (!Traits::eq_int_type(next, Traits::eof())) {
        const bool negative = next == '-';
        if (negative || next == '+') {
            next = input.snextc();
        }
        // Every digit is read, however many: past the bounds the value only stops growing.
        constexpr std::int64_t beyondBounds = std::int64_t { 1 } << 32;
        constexpr std::int64_t radix = 10;
        std::int64_t magnitude = 0;
        bool anyDigit = false;
        for (; next >= '0' && next <= '9'; next = input.snextc()) {
            magnitude = std::min(magnitude * radix + (next - '0'), beyondBounds);
            anyDigit = true;
        }
        constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
        N = !anyDigit ? 0
                      : static_cast<std::int32_t>(
                          std::clamp(negative ? -magnitude : magnitude, lowest, highest));
    }
    input.pubsync();
    return N;
}
