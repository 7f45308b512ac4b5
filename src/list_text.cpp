#include "list_text.hpp"

#include <charconv>
#include <limits>

namespace {

void appendNumber(std::string& text, std::int64_t value)
{
    char digits[std::numeric_limits<std::int64_t>::digits10 + 2];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

void appendValues(std::string& text, const std::int32_t* values, std::int32_t count)
{
    for (std::int32_t x = 0; x < count; x++) {
        appendNumber(text, values[x]);
        text += ", ";
    }
}

} // namespace

std::string listLine(const std::int32_t* values, std::int32_t count)
{
    std::string text;
    appendValues(text, values, count);
    text += '\n';
    return text;
}

std::string passLine(std::int32_t pass, const std::int32_t* values, std::int32_t count,
                     std::int64_t compares, std::int64_t swaps)
{
    std::string text = "End of Pass #";
    appendNumber(text, pass);
    text += ": ";
    appendValues(text, values, count);
    text += "compares =";
    appendNumber(text, compares);
    text += ", swaps = ";
    appendNumber(text, swaps);
    text += '\n';
    return text;
}
