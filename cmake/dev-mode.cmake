# Developer mode: the test suite and the manual's checks, with CTest's dashboard targets, and for
# a build for another machine an emulator to run them, which developer mode requires.
include(CTest)
if(BUILD_TESTING AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "The tests of a build for another machine run through an emulator, and "
        "CMAKE_CROSSCOMPILING_EMULATOR names none: for the ARM toolchain files, install qemu-user")
endif()
if(BUILD_TESTING)
    include(cmake/test-suite.cmake)
endif()
