#pragma once

#include "memory_budget.hpp"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

// What this platform's runtime writes for N log N at N = 0, the NaN that 0 times log2(0) makes:
// "-nan" on x86-64, "nan" on ARM. Worked out as the program works it out, at run time, since a
// compiler that folds it may make another NaN.
inline std::string zeroTimesLogOfZero()
{
    volatile double zero = 0;
    std::ostringstream text;
    text << zero * std::log2(zero);
    return text.str();
}

// The figure that refusing a run of N numbers gives as what it needs, in whole GiB rounded up:
// memoryNeeded's, which follows the sizes of what is stored on this platform.
inline std::uint64_t gibibytesNeeded(std::int32_t N)
{
    constexpr std::uint64_t GiB = std::uint64_t { 1 } << 30;
    return (memoryNeeded(N) + GiB - 1) / GiB;
}

// What follows the title line in the report of a list of no values.
inline constexpr const char* emptyReportBody = "**********************************\n"
                                               "Our original list of 0 numbers (unsorted):\n"
                                               "\n"
                                               "\n"
                                               "Our Bubblesort of 0 numbers:\n"
                                               "\n"
                                               "\n"
                                               "Number of elements (N) = 0\n"
                                               "Number of compares = 0\n"
                                               "Number of swaps = 0\n"
                                               "What behavior in terms of N does your # of "
                                               "compares imply????\n"
                                               "What behavior in terms of N does your # of "
                                               "swaps imply????\n";

// The whole output of a run whose input is 1: every case is the single value 1, so the
// output does not depend on the random seed.
inline const std::string singleValueRun = [] {
    const std::string report = "**********************************\n"
                               "Our original list of 1 numbers (unsorted):\n"
                               "1, \n"
                               "\n"
                               "Our Bubblesort of 1 numbers:\n"
                               "1, \n"
                               "\n"
                               "Number of elements (N) = 1\n"
                               "Number of compares = 0\n"
                               "Number of swaps = 0\n"
                               "What behavior in terms of N does your # of compares imply????\n"
                               "What behavior in terms of N does your # of swaps imply????\n";
    return "N? Bubble Sort Optimizations\n"
           "----------------------------------------\n"
           "Reference Values for N = 1\n"
           "Log(N) = logarithmic =0\n"
           "NLog(N) = linearithmic = 0\n"
           "(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = 0\n"
           "N^2 = N-squared = quadratic = 1\n"
           "(N-1)^2 = (N-1) squared = quadratic =  0\n"
           "\n"
           "\nworst Case:\n"
        + report + "\nRandom Case:\n" + report + "\nBest Case:\n" + report;
}();

// A test's name for the input it reads: "N50", "NMinus3", "Letters".
inline std::string caseName(const std::string& input)
{
    return input == "abc" ? std::string("Letters")
                          : "N" + (input[0] == '-' ? "Minus" + input.substr(1) : input);
}
