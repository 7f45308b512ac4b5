# The test suite, the manual's checks and the install and package checks: built and registered
# in developer mode, and wherever CMake's BUILD_TESTING asks for them, as a distribution's build
# does. They need CMake 3.25, though the program alone builds with less. A build for another
# machine runs them through CMAKE_CROSSCOMPILING_EMULATOR; outside developer mode, which stops
# there, such a build without one leaves them out, as a distribution's cross build never runs
# them.
if(CMAKE_VERSION VERSION_LESS 3.25)
    message(FATAL_ERROR "The tests need CMake 3.25 or later, and this is CMake ${CMAKE_VERSION}: "
        "configure without BUILD_TESTING=ON (nor developer mode) to build the program alone")
endif()
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(STATUS "Tests not built: this build is for another machine, and "
        "CMAKE_CROSSCOMPILING_EMULATOR names no emulator to run them")
    return()
endif()
# The tests are written for CMake 3.25's behaviour, whatever the floor of the program's build.
cmake_policy(VERSION 3.25)
enable_testing()
include(cmake/googletest.cmake)
add_subdirectory(tests)
