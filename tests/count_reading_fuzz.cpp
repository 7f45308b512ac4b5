// libFuzzer target: readCount against the rule said once more in its plainest form.
#include "count_reading.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

namespace {

struct Reading {
    std::int64_t N;
    std::size_t end; // where what is left unread begins
};

// The classic locale's spaces are skipped; the end before anything else is 16; then a sign, if
// any, and every digit after it, clamped to the 32-bit range, or 0 where there is no digit.
Reading reference(const std::string& input)
{
    std::size_t at = input.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos) {
        return { 16, input.size() };
    }
    const bool negative = input[at] == '-';
    at += negative || input[at] == '+' ? 1 : 0;
    const std::size_t digits = at;
    std::int64_t magnitude = 0;
    for (; at < input.size() && input[at] >= '0' && input[at] <= '9'; at++) {
        magnitude = std::min<std::int64_t>(magnitude * 10 + (input[at] - '0'), 1LL << 40);
    }
    const std::int64_t N
        = std::clamp<std::int64_t>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX);
    return { at == digits ? 0 : N, at };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::istringstream in(input);
    const std::int32_t N = readCount(in);
    const std::string unread { std::istreambuf_iterator<char>(in.rdbuf()),
        std::istreambuf_iterator<char>() };
    const Reading expected = reference(input);
    if (N != expected.N || unread != input.substr(expected.end)) {
        std::abort();
    }
    return 0;
}
