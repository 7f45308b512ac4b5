# What every installed copy of the program must show, wherever it was put: a manual that carries
# the project's version, compressed as Debian wants it; unless the docs were left out, the
# changelog, compressed the same way, and the licence in Debian's copyright format; and a
# program that runs. The changelog is CHANGELOG's text, whose newest entry is for the version,
# except in a .deb, which carries it in Debian's format, signed by the configured contact.
# check_installed_tree(ROOT WHAT [NO_DOCS|DEBIAN_CHANGELOG]) checks ROOT/bin and ROOT/share;
# WHAT names the copy in the messages. Needs VERSION, CONTACT, INPUT, GZIP, CHANGELOG and
# LICENSE (the project's changelog and licence files), and EMULATOR, the command that runs the
# program where it is built for another machine (empty otherwise).

# The text of the gzip file FILE in OUT, after checking that it was made by gzip -9n: no name and
# no time stamp in its header (flags 0, time 0), and the most compression (extra flags 2).
function(read_reproducible_gzip file what out)
    file(READ "${file}" header LIMIT 9 HEX)
    if(NOT header STREQUAL "1f8b08000000000002")
        message(FATAL_ERROR "the ${what} ${file} was not made by gzip -9n: header ${header}")
    endif()
    execute_process(COMMAND "${GZIP}" -dc "${file}" RESULT_VARIABLE status OUTPUT_VARIABLE text)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the ${what} ${file} does not decompress: ${status}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(check_installed_tree root what)
    string(REPLACE "." "\\." version_pattern "${VERSION}")
    read_reproducible_gzip("${root}/share/man/man1/bubble-trace.1.gz" "${what} manual" manual)
    if(NOT manual MATCHES "^\\.TH BUBBLE-TRACE 1 [^\n]* \"bubble-trace ${version_pattern}\"")
        string(REGEX MATCH "\\.TH[^\n]*" heading "${manual}")
        message(FATAL_ERROR
            "the ${what} manual's heading is not for version ${VERSION}: ${heading}")
    endif()

    set(doc "${root}/share/doc/bubble-trace")
    if(ARGV2 STREQUAL "NO_DOCS")
        if(EXISTS "${doc}")
            message(FATAL_ERROR "the ${what} copy has ${doc}, though the docs were left out")
        endif()
        run_installed_program("${root}" "${what}")
        return()
    endif()
    read_reproducible_gzip("${doc}/changelog.gz" "${what} changelog" changelog)
    if(ARGV2 STREQUAL "DEBIAN_CHANGELOG")
        if(NOT changelog MATCHES "^bubble-trace \\(${version_pattern}\\) ")
            string(REGEX MATCH "^[^\n]*" latest "${changelog}")
            message(FATAL_ERROR "the ${what} changelog's latest entry is not for version "
                "${VERSION}: ${latest}")
        endif()
        string(REGEX MATCH "\n -- [^\n]*" trailer "${changelog}")
        string(FIND "${trailer}" "\n -- ${CONTACT}  " at)
        if(NOT at EQUAL 0)
            message(FATAL_ERROR "the ${what} changelog's latest entry is not signed by "
                "${CONTACT}: ${trailer}")
        endif()
    else()
        file(READ "${CHANGELOG}" source_changelog)
        if(NOT changelog STREQUAL source_changelog)
            message(FATAL_ERROR "the ${what} changelog is not CHANGELOG as it stands:\n"
                "${changelog}")
        endif()
        if(NOT "\n${changelog}" MATCHES "\n([^ \n][^\n]*) \\([0-9-]+\\)\n"
           OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
            message(FATAL_ERROR "the ${what} changelog's newest entry is not for version "
                "${VERSION}:\n${changelog}")
        endif()
    endif()

    # The copyright file, read back from Debian's format, must say what LICENSE says.
    file(READ "${doc}/copyright" copyright)
    set(format "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    set(licence_paragraph "\nFiles: \\*\nCopyright: ([^\n]+)\nLicense: Expat\n(.*)$")
    if(NOT copyright MATCHES "^${format}.*${licence_paragraph}")
        message(FATAL_ERROR "the ${what} copyright file is not in Debian's format:\n${copyright}")
    endif()
    set(holders "${CMAKE_MATCH_1}")
    set(terms "\n${CMAKE_MATCH_2}")
    if(terms MATCHES "\n[^ ]" OR terms MATCHES "\n *\n")
        message(FATAL_ERROR "the ${what} copyright file's licence has a line not indented, or "
            "a blank line not written \" .\":\n${copyright}")
    endif()
    string(REGEX REPLACE "\n \\.\n" "\n\n" terms "${terms}")
    string(REPLACE "\n " "\n" terms "${terms}")
    file(READ "${LICENSE}" licence)
    if(NOT licence MATCHES "\nCopyright \\(c\\) ${holders}\n(.*)$"
       OR NOT CMAKE_MATCH_1 STREQUAL terms)
        message(FATAL_ERROR "the ${what} copyright file does not carry LICENSE:\n${copyright}")
    endif()

    run_installed_program("${root}" "${what}")
endfunction()

function(run_installed_program root what)
    execute_process(COMMAND ${EMULATOR} "${root}/bin/bubble-trace" INPUT_FILE "${INPUT}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out)
    if(NOT status EQUAL 0 OR NOT out MATCHES "\nNumber of compares = 3\n")
        message(FATAL_ERROR "the ${what} program did not run: ${status}\n${out}")
    endif()
endfunction()
