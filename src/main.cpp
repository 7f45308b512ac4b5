#include "driver.hpp"

#include <cstdint>
#include <ctime>
#include <iostream>

int main()
{
    // Unsynchronised streams write each flushed line in one piece; stdio would split
    // long lines at its buffer size.
    std::ios::sync_with_stdio(false);
    return run(std::cin, std::cout, std::cerr, static_cast<std::uint32_t>(std::time(nullptr)));
}
