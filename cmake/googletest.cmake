# GoogleTest for the tests: an installed one where find_package finds it, otherwise the pinned
# release built from source, cloned or from FETCHCONTENT_SOURCE_DIR_GOOGLETEST. The system's
# libraries are built for libstdc++, so a libc++ build always builds it from source.
include(cmake/standard-library.cmake)
if(NOT BUBBLE_TRACE_USES_LIBCXX)
    find_package(GTest QUIET)
    if(GTest_FOUND)
        return()
    endif()
endif()

include(FetchContent)
FetchContent_Declare(googletest
    GIT_REPOSITORY https://github.com/google/googletest.git
    GIT_TAG 58d77fa8070e8cec2dc1ed015d66b454c8d78850 # release-1.12.1
    SYSTEM)
set(BUILD_GMOCK OFF)
set(INSTALL_GTEST OFF)
FetchContent_MakeAvailable(googletest)
message(STATUS "GoogleTest built from ${googletest_SOURCE_DIR}")
# Its warnings and its lint are not ours to fix: a newer compiler than the release knew must not
# stop the tests, nor must the lint preset's clang-tidy, whose checks are written for our code.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF CXX_CLANG_TIDY "")
