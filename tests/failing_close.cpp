// A close to preload into the program, for its process tests: closing standard output fails with
// EIO, as it does where a file system that writes back late could not write the output.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

// glibc names the parameter with a name reserved to it.
extern "C" int close(int descriptor) // NOLINT(readability-inconsistent-declaration-parameter-name)
{
    using Close = int (*)(int);
    static const auto systemClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    const int closed = systemClose(descriptor);
    if (descriptor == STDOUT_FILENO && closed == 0) {
        errno = EIO;
        return -1;
    }
    return closed;
}
