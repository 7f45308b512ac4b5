#pragma once

#include <fcntl.h>

#include <cstdlib>
#include <string>

struct Terminal {
    int controller = -1;
    std::string name {};
};

// A pseudo-terminal's controlling side, and the name of the terminal it drives; a controller of
// -1 where none could be made.
inline Terminal openTerminal()
{
    const int controller = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
        return {};
    }
    return { controller, ptsname(controller) };
}
