# The benchmarks, where Google Benchmark can be linked. In developer mode they are built when
# they can be and skipped with a note when not; asked for on their own, they are required.
include(cmake/standard-library.cmake)
if(BUBBLE_TRACE_DEVELOPER_MODE)
    set(missing_benchmark_level STATUS)
else()
    set(missing_benchmark_level FATAL_ERROR)
endif()

find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
    message(${missing_benchmark_level} "Benchmarks not built: Google Benchmark was not found")
elseif(BUBBLE_TRACE_USES_LIBCXX)
    message(${missing_benchmark_level}
        "Benchmarks not built: the system's Google Benchmark is built for libstdc++")
else()
    add_subdirectory(benchmarks)
endif()
