#pragma once

#include <string_view>

// A line held in two places: the front, then the back, which ends with the newline.
struct LinePieces {
    std::string_view front;
    std::string_view back;
};
