#pragma once

#include <cstdint>
#include <istream>

// The element count when the input gives none.
inline constexpr std::int32_t countWithoutInput = 16;

// Reads the element count from `in` as its extraction of an int would in the classic locale,
// but for the blanks it skips first, which are those of the stream's own locale, and without
// holding the digits: 16 when the input ends before anything but blanks, 0 when what is there
// is not a number, the nearest bound when it does not fit. A read that fails throws the
// exception the stream buffer threw. Afterwards the stream buffer is synchronised, which gives
// back to a seekable file all that it read past the number.
std::int32_t readCount(std::istream& in);
