# What every installed copy of the program must show, wherever it was put: a manual that carries
# the project's version, and a program that runs.
# check_installed_tree(ROOT WHAT) checks ROOT/share/man/man1 and ROOT/bin; WHAT names the copy
# in the messages. Needs VERSION and INPUT.
function(check_installed_tree root what)
    file(READ "${root}/share/man/man1/bubble-trace.1" manual)
    string(REPLACE "." "\\." version_pattern "${VERSION}")
    if(NOT manual MATCHES "^\\.TH BUBBLE-TRACE 1 [^\n]* \"bubble-trace ${version_pattern}\"")
        string(REGEX MATCH "\\.TH[^\n]*" heading "${manual}")
        message(FATAL_ERROR "the ${what} manual's heading is not for version ${VERSION}: ${heading}")
    endif()
    execute_process(COMMAND "${root}/bin/bubble-trace" INPUT_FILE "${INPUT}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out)
    if(NOT status EQUAL 0 OR NOT out MATCHES "\nNumber of compares = 3\n")
        message(FATAL_ERROR "the ${what} program did not run: ${status}\n${out}")
    endif()
endfunction()
