# Whether the compiler, with the flags it was given, builds against libc++ rather than
# libstdc++: the system's prebuilt C++ libraries are built for libstdc++ only.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <version>
#ifndef _LIBCPP_VERSION
#error not libc++
#endif
int main() { return 0; }
]] BUBBLE_TRACE_USES_LIBCXX)
