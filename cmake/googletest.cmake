# GoogleTest for the tests. The distribution's libraries are built for libstdc++, so a libc++
# build compiles GoogleTest from the sources the distribution ships, with this build's flags.
include(cmake/standard-library.cmake)
if(NOT BUBBLE_TRACE_USES_LIBCXX)
    find_package(GTest REQUIRED)
    return()
endif()

set(BUBBLE_TRACE_GOOGLETEST_SOURCE "/usr/src/googletest"
    CACHE PATH "GoogleTest's sources, built when the standard library is libc++")
set(googletest "${BUBBLE_TRACE_GOOGLETEST_SOURCE}/googletest")
if(NOT EXISTS "${googletest}/src/gtest-all.cc")
    message(FATAL_ERROR "A libc++ build needs GoogleTest's sources in "
        "${BUBBLE_TRACE_GOOGLETEST_SOURCE} (Debian package googletest); set "
        "BUBBLE_TRACE_GOOGLETEST_SOURCE to where they are")
endif()

# Two targets of our own rather than GoogleTest's CMake project, which also wants a C compiler.
find_package(Threads REQUIRED)
add_library(bubble_trace_gtest STATIC
    "${googletest}/src/gtest-all.cc"
    "${googletest}/src/gtest_main.cc")
target_include_directories(bubble_trace_gtest SYSTEM PUBLIC "${googletest}/include")
target_include_directories(bubble_trace_gtest PRIVATE "${googletest}")
target_compile_features(bubble_trace_gtest PUBLIC cxx_std_14)
target_link_libraries(bubble_trace_gtest PUBLIC Threads::Threads)
add_library(GTest::gtest_main ALIAS bubble_trace_gtest)
