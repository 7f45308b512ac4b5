# Developer mode: the test suite and the manual's checks.
include(CTest)
if(BUILD_TESTING)
    include(cmake/googletest.cmake)
    add_subdirectory(tests)
    include(cmake/manual-checks.cmake)
endif()
