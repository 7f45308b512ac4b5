# Run by the uninstall target: removes the files the install on record in RECORD put under its
# prefix, then share/doc/bubble-trace where that install made it and it is left empty. No other
# directory is touched: not a standard one such as bin, not one that was there before the
# install, not the prefix nor any above it. It runs only with the DESTDIR the install ran with,
# and stops with an error, keeping the record for another try, where a file stays. Called with
# -DRECORD=... -DBINDIR=... -DMANDIR=... -DDOCDIR=..., the last three as GNUInstallDirs names
# them.
cmake_minimum_required(VERSION 3.18...3.25)

if(NOT EXISTS "${RECORD}/prefix")
    message(FATAL_ERROR "Nothing to uninstall: no install from this build is on record in "
        "${RECORD}")
endif()
# Read whole, not as lists of lines, so that a prefix may hold any byte.
file(READ "${RECORD}/prefix" prefix)
file(READ "${RECORD}/destdir" destdir)
if(destdir STREQUAL "")
    set(place "${prefix}")
    set(installed_with "without DESTDIR")
else()
    set(place "${prefix} under DESTDIR=${destdir}")
    set(installed_with "with DESTDIR=${destdir}")
endif()

if(EXISTS "${RECORD}/uninstalled")
    message(STATUS "Nothing left to remove: the install into ${place} was uninstalled already")
    return()
endif()
if(NOT "$ENV{DESTDIR}" STREQUAL destdir)
    if("$ENV{DESTDIR}" STREQUAL "")
        set(running_with "without DESTDIR")
    else()
        set(running_with "with DESTDIR=$ENV{DESTDIR}")
    endif()
    message(FATAL_ERROR "Nothing removed: this build was installed ${installed_with}, and the "
        "uninstall runs ${running_with}. Run it ${installed_with}, as the install ran.")
endif()

# The system's reason at the end of a message such as rm's "rm: cannot remove 'x': Permission
# denied", or else what is plain to see.
function(reason_in error out)
    string(REGEX MATCH "[^:\n]*\n?$" reason "${error}")
    string(STRIP "${reason}" reason)
    if(reason STREQUAL "")
        set(reason "it is still there")
    endif()
    set(${out} "${reason}" PARENT_SCOPE)
endfunction()

# The path the install gave RELATIVE, a destination as install() takes it.
function(installed_path relative out)
    if(NOT IS_ABSOLUTE "${relative}")
        set(relative "${prefix}/${relative}")
    endif()
    set(${out} "${destdir}${relative}" PARENT_SCOPE)
endfunction()

set(left 0)
foreach(relative "${BINDIR}/bubble-trace" "${MANDIR}/man1/bubble-trace.1.gz"
        "${DOCDIR}/copyright" "${DOCDIR}/changelog.gz")
    installed_path("${relative}" file)
    if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
        message(STATUS "Already gone: ${file}")
        continue()
    endif()
    message(STATUS "Removing ${file}")
    # What is left afterwards decides, not rm's status; rm gives the system's reason.
    execute_process(COMMAND rm -f -- "${file}" ERROR_VARIABLE error)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        reason_in("${error}" reason)
        message("Could not remove ${file}: ${reason}")
        math(EXPR left "${left} + 1")
    endif()
endforeach()
if(left GREATER 0)
    message(FATAL_ERROR "The uninstall is not finished: ${left} file(s) could not be removed. "
        "The record in ${RECORD} is kept; run the uninstall again once they can be removed.")
endif()

installed_path("${DOCDIR}" doc_directory)
if(EXISTS "${RECORD}/made-doc-directory" AND IS_DIRECTORY "${doc_directory}")
    # rmdir removes a directory only when it is empty, in one step.
    execute_process(COMMAND rmdir -- "${doc_directory}" RESULT_VARIABLE status
                    ERROR_VARIABLE error)
    if(status EQUAL 0)
        message(STATUS "Removing ${doc_directory}")
    else()
        execute_process(COMMAND ls -A -- "${doc_directory}" OUTPUT_VARIABLE entries)
        if(entries STREQUAL "")
            reason_in("${error}" reason)
            message("Could not remove ${doc_directory}: ${reason}")
            message(FATAL_ERROR "The uninstall is not finished: the directory could not be "
                "removed. The record in ${RECORD} is kept; run the uninstall again once it "
                "can be removed.")
        endif()
        message(STATUS "Leaving ${doc_directory}: it holds files the install did not put there")
    endif()
endif()
# The record stays, so that another uninstall can say there is nothing left to remove.
file(WRITE "${RECORD}/uninstalled" "")
