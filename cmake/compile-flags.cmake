# How the project's code is compiled: its warnings, its hardening, and the flags of the sources
# that hold the textbook exchange loop.

# The warning set every target of the project is built with.
add_library(bubble_trace_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(bubble_trace_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast)
endif()

# The program built hardened as Debian's dpkg-buildflags builds a package's programs: a canary
# in every function with an array or an address taken on its stack, checked versions of the
# string and memory functions where the compiler can see the sizes (which needs optimisation),
# format strings checked, and a relocation table that is read-only once the program has started.
# Position-independent code, the last of those flags, is the compilers' default on Debian.
add_library(bubble_trace_hardening INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(bubble_trace_hardening INTERFACE
        -fstack-protector-strong -Wformat -Werror=format-security)
    target_compile_definitions(bubble_trace_hardening INTERFACE
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    # MinGW-w64's C runtime has no canary and no checked functions of its own: the compiler
    # links GCC's libssp for them when the link is given the flag too.
    if(MINGW)
        target_link_options(bubble_trace_hardening INTERFACE -fstack-protector-strong)
    endif()
    # Only where the linker takes them: MinGW-w64's, for one, knows no -z.
    include(CheckLinkerFlag)
    check_linker_flag(CXX "LINKER:-z,relro" BUBBLE_TRACE_LINKER_HAS_RELRO)
    check_linker_flag(CXX "LINKER:-z,now" BUBBLE_TRACE_LINKER_HAS_NOW)
    if(BUBBLE_TRACE_LINKER_HAS_RELRO)
        target_link_options(bubble_trace_hardening INTERFACE LINKER:-z,relro)
    endif()
    if(BUBBLE_TRACE_LINKER_HAS_NOW)
        target_link_options(bubble_trace_hardening INTERFACE LINKER:-z,now)
    endif()
endif()

# How sources that hold the textbook loop are compiled. g++'s SLP vectorizer turns the exchange
# into one 64-bit load and store of the pair, and the next comparison's load then overlaps that
# store at an offset, which defeats store-to-load forwarding on every step of a carried value:
# the bare loop ran 7 to 10 times slower over a descending list, 3 to 4 times over a random one.
# The loops, and with g++ the targets of their jumps, are aligned to 64 bytes, so that where the
# linker happens to place them cannot slow them: unaligned, the traced run was up to 1.8 times
# slower with g++ and 1.1 times with clang++.
function(bubble_trace_plain_exchange_loop)
    set_source_files_properties(${ARGN} PROPERTIES
        COMPILE_OPTIONS
        "-falign-loops=64;$<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize;-falign-jumps=64>")
endfunction()
