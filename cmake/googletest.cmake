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
set(googletest_repository https://github.com/google/googletest.git)
FetchContent_Declare(googletest
    GIT_REPOSITORY ${googletest_repository}
    GIT_TAG 58d77fa8070e8cec2dc1ed015d66b454c8d78850 # release-1.12.1
    SYSTEM)

# Where there are no sources to build and none can be fetched, one line says what to install,
# rather than a failure further on in FetchContent or at the first test that links GoogleTest.
if(BUBBLE_TRACE_USES_LIBCXX)
    set(no_googletest "The tests need GoogleTest, built for libc++ from its sources")
    set(remedy "To build them, set FETCHCONTENT_SOURCE_DIR_GOOGLETEST to GoogleTest's sources "
        "(Debian's googletest package puts them in /usr/src/googletest)")
else()
    set(no_googletest "The tests need GoogleTest, which find_package did not find")
    set(remedy "To build them, install libgtest-dev, or set FETCHCONTENT_SOURCE_DIR_GOOGLETEST "
        "to GoogleTest's sources (Debian's googletest package puts them in /usr/src/googletest)")
endif()
string(CONCAT remedy ${remedy})
set(fetched_sources "${FETCHCONTENT_BASE_DIR}/googletest-src")
if(FETCHCONTENT_SOURCE_DIR_GOOGLETEST)
    if(NOT EXISTS "${FETCHCONTENT_SOURCE_DIR_GOOGLETEST}/CMakeLists.txt")
        message(FATAL_ERROR "${no_googletest}, and FETCHCONTENT_SOURCE_DIR_GOOGLETEST "
            "(${FETCHCONTENT_SOURCE_DIR_GOOGLETEST}) holds none of its sources. ${remedy}")
    endif()
elseif(NOT EXISTS "${fetched_sources}/CMakeLists.txt")
    if(FETCHCONTENT_FULLY_DISCONNECTED)
        message(FATAL_ERROR "${no_googletest}, and FETCHCONTENT_FULLY_DISCONNECTED forbids "
            "cloning it. ${remedy}")
    endif()
    find_package(Git QUIET)
    if(NOT GIT_FOUND)
        message(FATAL_ERROR "${no_googletest}, and there is no git to clone it with. ${remedy}")
    endif()
    # Asked first, so that a repository out of reach is told in the same one line; never by
    # asking for a password, which a build with no terminal would wait for.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env GIT_TERMINAL_PROMPT=0
                            "${GIT_EXECUTABLE}" ls-remote --heads "${googletest_repository}"
                    RESULT_VARIABLE reached OUTPUT_QUIET ERROR_VARIABLE git_error TIMEOUT 120)
    if(NOT reached EQUAL 0)
        string(REGEX MATCH "[^\n]+\n*$" git_error "${git_error}")
        string(STRIP "${git_error}" git_error)
        message(FATAL_ERROR "${no_googletest}, and git cannot reach ${googletest_repository} "
            "to clone it (${git_error}). ${remedy}")
    endif()
endif()

set(BUILD_GMOCK OFF)
set(INSTALL_GTEST OFF)
FetchContent_MakeAvailable(googletest)
if(NOT TARGET GTest::gtest_main)
    message(FATAL_ERROR "${no_googletest}, and ${googletest_SOURCE_DIR} did not make its "
        "targets. ${remedy}")
endif()
message(STATUS "GoogleTest built from ${googletest_SOURCE_DIR}")
# Its warnings and its lint are not ours to fix: a newer compiler than the release knew must not
# stop the tests, nor must the lint preset's clang-tidy, whose checks are written for our code.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF CXX_CLANG_TIDY "")
