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

file(READ "${PREFIX}/share/man/man1/bubble-trace.1" manual)
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT manual MATCHES "^\\.TH BUBBLE-TRACE 1 [^\n]* \"bubble-trace ${version_pattern}\"")
    string(REGEX MATCH "\\.TH[^\n]*" heading "${manual}")
    message(FATAL_ERROR "the installed manual's heading is not for version ${VERSION}: ${heading}")
endif()

execute_process(COMMAND "${PREFIX}/bin/bubble-trace" INPUT_FILE "${INPUT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "\nNumber of compares = 3\n")
    message(FATAL_ERROR "the installed program did not run: ${status}\n${out}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
