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
#
# Each flag is given only where the build's own flags, those CMake passes (CMAKE_CXX_FLAGS and
# the linker flags, with each configuration's own), say nothing of it: a distribution's flags,
# such as a higher _FORTIFY_SOURCE, are then neither given twice nor overridden. The CPPFLAGS
# environment variable is not among them: CMake ignores it, so a build that trusted it would go
# unfortified. Each linker flag is given only where the linker takes it: MinGW-w64's has no -z.
include(CheckLinkerFlag)
get_property(bubble_trace_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(bubble_trace_multi_config)
    set(bubble_trace_configurations ${CMAKE_CONFIGURATION_TYPES})
else()
    set(bubble_trace_configurations "${CMAKE_BUILD_TYPE}")
endif()

# bubble_trace_where_lacking(LIST KIND PATTERN ITEM [OPTIMISED]) appends ITEM to LIST for each
# configuration (or, with OPTIMISED, each optimised one) whose flags of KIND, CXX or
# EXE_LINKER, hold no word that matches PATTERN. Linker flags are read as the linker gets them,
# so that "-Wl,-z,now", "-Wl,-z -Wl,now" and "-z now" are all "-z now".
function(bubble_trace_where_lacking list kind pattern item)
    set(items ${${list}})
    foreach(configuration IN LISTS bubble_trace_configurations)
        string(TOUPPER "${configuration}" upper)
        if("OPTIMISED" IN_LIST ARGN
           AND NOT upper MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$")
            continue()
        endif()
        set(flags " ${CMAKE_${kind}_FLAGS} ${CMAKE_${kind}_FLAGS_${upper}} ")
        if(kind STREQUAL "EXE_LINKER")
            string(REGEX REPLACE "-Wl,|-Xlinker[ ]+" " " flags "${flags}")
            string(REPLACE "," " " flags "${flags}")
        endif()
        string(REGEX REPLACE "[\t\n]" " " flags "${flags}")
        if(NOT flags MATCHES " ${pattern} ")
            if(configuration STREQUAL "")
                list(APPEND items "${item}")
            else()
                list(APPEND items "$<$<CONFIG:${configuration}>:${item}>")
            endif()
        endif()
    endforeach()
    set(${list} "${items}" PARENT_SCOPE)
endfunction()

add_library(bubble_trace_hardening INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(options "")
    bubble_trace_where_lacking(options CXX "-f(no-)?stack-protector(-all|-strong|-explicit)?"
        -fstack-protector-strong)
    bubble_trace_where_lacking(options CXX "-W(no-)?format(=[0-9]+)?" -Wformat)
    bubble_trace_where_lacking(options CXX "-W(error=|no-error=|no-)format-security"
        -Werror=format-security)
    target_compile_options(bubble_trace_hardening INTERFACE ${options})

    # -D_FORTIFY_SOURCE=3 or -U_FORTIFY_SOURCE in the flags is the build's own choice.
    set(definitions "")
    bubble_trace_where_lacking(definitions CXX "-[DU] *_FORTIFY_SOURCE(=[^ ]*)?"
        _FORTIFY_SOURCE=2 OPTIMISED)
    target_compile_definitions(bubble_trace_hardening INTERFACE ${definitions})

    set(link_options "")
    check_linker_flag(CXX LINKER:-z,relro BUBBLE_TRACE_LINKER_TAKES_Z_RELRO)
    if(BUBBLE_TRACE_LINKER_TAKES_Z_RELRO)
        bubble_trace_where_lacking(link_options EXE_LINKER "-z *(no)?relro" LINKER:-z,relro)
    endif()
    check_linker_flag(CXX LINKER:-z,now BUBBLE_TRACE_LINKER_TAKES_Z_NOW)
    if(BUBBLE_TRACE_LINKER_TAKES_Z_NOW)
        bubble_trace_where_lacking(link_options EXE_LINKER "-z *(now|lazy)" LINKER:-z,now)
    endif()
    # MinGW-w64's C runtime has no canary and no checked functions of its own: the compiler
    # links GCC's libssp for them when the link is given the flag too.
    if(MINGW)
        list(APPEND link_options -fstack-protector-strong)
    endif()
    target_link_options(bubble_trace_hardening INTERFACE ${link_options})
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
