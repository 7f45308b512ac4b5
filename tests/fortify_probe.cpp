// Built with the program's own compile flags, whatever gives them. glibc's headers work out the
// level of _FORTIFY_SOURCE in effect, which needs optimisation as well as the define, and from
// it put checked versions in place of the string and memory functions. This probe fails below
// level 2, then copies its argument, longer than four bytes, into a block of four, which only a
// checked copy stops. Unchecked, the copy stays within the room malloc gives any block (at least
// 12 bytes), and nothing notices.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

#if defined(__USE_FORTIFY_LEVEL)
constexpr int fortifyLevel = __USE_FORTIFY_LEVEL;
#else
constexpr int fortifyLevel = 0;
#endif

// Why this build cannot be fortified at all, or nullptr.
const char* whyNeverFortified()
{
#if !defined(__GLIBC__)
    return "only glibc is checked for _FORTIFY_SOURCE";
#elif !defined(__OPTIMIZE__)
    return "an unoptimised build is never fortified";
#else
    return nullptr;
#endif
}

extern "C" void fortified(int /*signal*/)
{
    constexpr char said[] = "fortified: a checked copy stopped an overflow\n";
    _exit(write(STDOUT_FILENO, said, sizeof said - 1) < 0 ? 2 : 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* const reason = whyNeverFortified()) {
        std::printf("skipped: %s\n", reason);
        return 77; // what ctest is told a skipped test returns
    }
    if (fortifyLevel < 2) {
        std::printf("not fortified: _FORTIFY_SOURCE is in effect at level %d\n", fortifyLevel);
        return 1;
    }
    const std::size_t length = argc == 2 ? std::strlen(argv[1]) + 1 : 0;
    // A longer text would overflow the block's room too, unchecked.
    if (length > 12) {
        std::fputs("usage: bubble_trace_fortify_probe TEXT (of 4 to 11 bytes)\n", stderr);
        return 2;
    }
    auto* const block = static_cast<char*>(std::malloc(4));
    if (block == nullptr) {
        return 2;
    }
    static_cast<void>(std::signal(SIGABRT, fortified));
    std::memcpy(block, argv[1], length);
    std::printf("not fortified: %.4s and the rest, %zu bytes, were copied into a block of 4 "
                "unchecked\n",
        block, length);
    std::free(block);
    return 1;
}
