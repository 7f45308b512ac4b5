# Installs the build into an empty prefix, checks that the manual installed is the one
# configured with the project's version, and runs the program installed.
# Called with -DBUILD_DIR=... -DPREFIX=... -DINPUT=... -DVERSION=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "install failed")
endif()

foreach(file bin/bubble-trace share/man/man1/bubble-trace.1)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "${file} was not installed")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/installed_tree.cmake")
check_installed_tree("${PREFIX}" installed)
file(REMOVE_RECURSE "${PREFIX}")
