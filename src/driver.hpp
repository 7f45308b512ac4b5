#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

// Reads the element count from `in`: 16 when the input ends before anything but blanks,
// 0 when what is there is not a number, the nearest bound when it does not fit.
// Reads nothing past the number.
std::int32_t readCount(std::istream& in);

// The banner and the growth values for N that the sort totals are set against.
void writeReferenceTable(std::ostream& out, std::int32_t N);

// One whole run: prompt, read N, table, then the worst, random and best cases sorted and
// reported. The random case is drawn with srand(seed). Returns the exit status: 0, or 1
// after a line on `err` when the output cannot be written or memory runs out.
int run(std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed);
