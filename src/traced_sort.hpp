#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

// Sorts the N values of `a` in place by bubble sort and writes to `out` a report of the
// run: the list as received, the list after every pass with the running numbers of
// comparisons and exchanges, the sorted list and the totals. For N <= 0 no element of
// `a` is touched.
void bubbleSort(std::string_view title, std::int32_t* a, std::int32_t N, std::ostream& out);
