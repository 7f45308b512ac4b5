/*
 * Connects the process's descriptors, clock and memory probe to run, whose result is the exit
 * status.
 */
#include "descriptor_streams.hpp"
#include "run.hpp"
#include "system_memory.hpp"

#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <istream>
#include <ostream>

int main()
{
    // Declared before the streams that point to them, so that they outlive those streams.
    DescriptorInput standardInput(STDIN_FILENO);
    DescriptorOutput standardOutput(STDOUT_FILENO);
    DescriptorOutput standardError(STDERR_FILENO);
    std::istream in(&standardInput);
    std::ostream out(&standardOutput);
    std::ostream err(&standardError);
    return run(in, out, err, static_cast<std::uint32_t>(std::time(nullptr)), systemMemoryAvailable,
        [&standardOutput] { standardOutput.close(); });
}
