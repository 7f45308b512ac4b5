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
    target_link_options(bubble_trace_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
