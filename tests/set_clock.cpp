// A clock to preload into the program, for its process tests: time() says the moment, in seconds
// since the epoch, that BUBBLE_TRACE_CLOCK gives. Where a 32-bit machine's time_t is 64 bits,
// glibc's header names this definition __time64, as it names the program's call; where it is
// 32 bits, the seconds that the tests set still fit.
#include <ctime>

#include <cstdlib>

// glibc names the parameter with a name reserved to it.
extern "C" std::time_t time( // NOLINT(readability-inconsistent-declaration-parameter-name)
    std::time_t* moment) noexcept
{
    const char* const given = std::getenv("BUBBLE_TRACE_CLOCK");
    const auto now
        = static_cast<std::time_t>(given != nullptr ? std::strtoll(given, nullptr, 10) : -1);
    if (moment != nullptr) {
        *moment = now;
    }
    return now;
}
