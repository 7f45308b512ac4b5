#pragma once

#include <cstdint>
#include <ostream>

// The banner and the growth values for N that the sort totals are set against.
void writeReferenceTable(std::ostream& out, std::int32_t N);
