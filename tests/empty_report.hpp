#pragma once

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
