#include "driver.hpp"
#include "line_output.hpp"

#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <iostream>

int main()
{
    std::ios::sync_with_stdio(false);
    DescriptorOutput standardOutput(STDOUT_FILENO);
    DescriptorOutput standardError(STDERR_FILENO);
    std::ostream out(&standardOutput);
    std::ostream err(&standardError);
    return run(std::cin, out, err, static_cast<std::uint32_t>(std::time(nullptr)));
}
