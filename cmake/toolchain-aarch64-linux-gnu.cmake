# 64-bit ARM (Debian's arm64), built with g++-aarch64-linux-gnu and run with qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BUBBLE_TRACE_TRIPLE aarch64-linux-gnu)
set(BUBBLE_TRACE_QEMU_NAME qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
