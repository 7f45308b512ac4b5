# libFuzzer targets for the parsers of outside input: the count reading, and the memory probe
# through its file seam. Each builds the sources it tests itself, instrumented, since the
# library is not; so they need clang, and a clang that can link -fsanitize=fuzzer, which
# Debian's libFuzzer (in libclang-rt-dev) cannot with libc++, since it is built for libstdc++.
# They are left out otherwise, even under BUBBLE_TRACE_REQUIRE_CHECKS: CI builds them by name.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(STATUS "Fuzz targets not built: they need clang, and the C++ compiler is "
        "${CMAKE_CXX_COMPILER_ID}")
    return()
endif()
set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
include(CheckCXXSourceCompiles)
list(JOIN fuzz_flags " " CMAKE_REQUIRED_FLAGS)
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]] BUBBLE_TRACE_LINKS_FUZZER)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT BUBBLE_TRACE_LINKS_FUZZER)
    message(STATUS "Fuzz targets not built: clang cannot link -fsanitize=fuzzer with these flags "
        "(libFuzzer is in Debian's libclang-rt-dev, built for libstdc++)")
    return()
endif()

# bubble_trace_<name>_fuzz from <name>_fuzz.cpp and the sources it tests, and a test that runs
# it once over each input of its seed corpus, fuzz/<name>.
function(bubble_trace_fuzz_target name)
    set(target bubble_trace_${name}_fuzz)
    list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/src/)
    add_executable(${target} ${name}_fuzz.cpp ${ARGN})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_features(${target} PRIVATE cxx_std_17)
    # Optimised, as fuzzing wants, with the assertions kept.
    target_compile_options(${target} PRIVATE ${fuzz_flags} -O1)
    target_link_options(${target} PRIVATE ${fuzz_flags})
    target_link_libraries(${target} PRIVATE bubble_trace_warnings)
    file(GLOB seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}/*)
    add_test(NAME fuzz-${name}-seeds COMMAND ${target} ${seeds})
endfunction()

bubble_trace_fuzz_target(count_reading count_reading.cpp)
bubble_trace_fuzz_target(system_memory figure_file.cpp control_groups.cpp system_memory.cpp)
