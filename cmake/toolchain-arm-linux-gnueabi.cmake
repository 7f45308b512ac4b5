# 32-bit ARM with software floating point (Debian's armel, ARMv5TE and later), built with
# g++-arm-linux-gnueabi and run with qemu-arm as the ARM1176 of the Raspberry Pi 1, Zero and
# Zero W, which are ARMv6 and cannot run Debian's armhf (ARMv7) programs.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BUBBLE_TRACE_TRIPLE arm-linux-gnueabi)
set(BUBBLE_TRACE_QEMU_NAME qemu-arm)
set(BUBBLE_TRACE_QEMU_OPTIONS -cpu arm1176)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# Those boards' 32-bit Raspberry Pi OS calls itself armhf and has no armel libraries, so the
# program is linked statically and needs none of them. The test suite's build sets
# BUBBLE_TRACE_STATIC=OFF, so that its tests can preload libraries into the program.
if(NOT DEFINED BUBBLE_TRACE_STATIC OR BUBBLE_TRACE_STATIC)
    set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()
