# What the ARM toolchain files share: Debian's cross compilers for BUBBLE_TRACE_TRIPLE, the
# target's libraries and headers under /usr/<triple>, and the target's programs run through
# qemu-user with that tree as their root, where it is installed, so that the tests run on the
# machine that builds them without a binfmt handler.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${BUBBLE_TRACE_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BUBBLE_TRACE_TRIPLE}-g++)

# Libraries, headers and packages only from the target's tree; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BUBBLE_TRACE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only the tests need it: the program and its packages are made without.
find_program(BUBBLE_TRACE_QEMU ${BUBBLE_TRACE_QEMU_NAME})
if(BUBBLE_TRACE_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${BUBBLE_TRACE_QEMU} ${BUBBLE_TRACE_QEMU_OPTIONS} -L /usr/${BUBBLE_TRACE_TRIPLE})
endif()
