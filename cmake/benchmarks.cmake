# The benchmarks. BUBBLE_TRACE_BENCHMARKS is AUTO by default, and AUTO is decided again at
# every configure: in developer mode the benchmarks are built where Google Benchmark can be
# linked, with one line saying why when they are not; outside it they are not built. ON asks
# for them in any mode and then needs Google Benchmark; OFF leaves them out. With
# BUBBLE_TRACE_REQUIRE_CHECKS, AUTO in developer mode needs them as ON does.
set(BUBBLE_TRACE_BENCHMARKS AUTO CACHE STRING
    "Build the benchmarks: AUTO (in developer mode, where Google Benchmark is found), ON or OFF")
set_property(CACHE BUBBLE_TRACE_BENCHMARKS PROPERTY STRINGS AUTO ON OFF)

if(BUBBLE_TRACE_BENCHMARKS STREQUAL "AUTO")
    if(NOT BUBBLE_TRACE_DEVELOPER_MODE)
        return()
    endif()
    if(BUBBLE_TRACE_REQUIRE_CHECKS)
        set(missing_benchmark_level FATAL_ERROR)
    else()
        set(missing_benchmark_level STATUS)
    endif()
elseif(BUBBLE_TRACE_BENCHMARKS)
    set(missing_benchmark_level FATAL_ERROR)
else()
    if(BUBBLE_TRACE_DEVELOPER_MODE)
        message(STATUS "Benchmarks not built: BUBBLE_TRACE_BENCHMARKS is ${BUBBLE_TRACE_BENCHMARKS}")
    endif()
    return()
endif()

include(cmake/standard-library.cmake)
find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
    message(${missing_benchmark_level} "Benchmarks not built: Google Benchmark was not found")
elseif(BUBBLE_TRACE_USES_LIBCXX)
    message(${missing_benchmark_level}
        "Benchmarks not built: the system's Google Benchmark is built for libstdc++")
else()
    add_subdirectory(benchmarks)
endif()
