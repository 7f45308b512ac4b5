#pragma once

#include <cstdint>
#include <string>

// "v0, v1, ..., " followed by a newline: each value in decimal and then a comma and a blank.
std::string listLine(const std::int32_t* values, std::int32_t count);

// "End of Pass #pass: v0, v1, ..., compares =C, swaps = S" followed by a newline.
std::string passLine(std::int32_t pass, const std::int32_t* values, std::int32_t count,
                     std::int64_t compares, std::int64_t swaps);
