# 32-bit ARM with hardware floating point (Debian's armhf), built with g++-arm-linux-gnueabihf
# and run with qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BUBBLE_TRACE_TRIPLE arm-linux-gnueabihf)
set(BUBBLE_TRACE_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
