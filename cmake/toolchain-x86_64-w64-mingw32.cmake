# 64-bit Windows, built with Debian's MinGW-w64 cross compiler (g++-mingw-w64-x86-64-posix) and
# run with Wine (wine64) on the machine that builds it, without a binfmt handler.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BUBBLE_TRACE_TRIPLE x86_64-w64-mingw32)
# The posix flavour, whose runtime has std::thread, which GoogleTest needs.
set(CMAKE_C_COMPILER ${BUBBLE_TRACE_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BUBBLE_TRACE_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BUBBLE_TRACE_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BUBBLE_TRACE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file that runs on any Windows: the C and C++ runtimes and the thread library linked in,
# so that the program needs no DLL but Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Only the tests need it. Debian's wine64 keeps its loader out of PATH. Its prefix, the
# C: drive and registry it makes at its first start, lives in the build tree, not in $HOME.
find_program(BUBBLE_TRACE_WINE NAMES wine64 wine HINTS /usr/lib/wine)
if(BUBBLE_TRACE_WINE)
    set(BUBBLE_TRACE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
    set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${BUBBLE_TRACE_WINE_PREFIX}" WINEDEBUG=-all
        ${BUBBLE_TRACE_WINE})
endif()
