# Installs the build into prefixes whose names hold the bytes a path may hold, some of which
# already hold some directories, makes a package from the same build, as the README goes on to
# do, runs the uninstall target, and checks that no file of the install is left and that exactly
# the directories that should stay are there: the prefix, every directory that was there before,
# and the standard ones the install made, but not the project's own that it made. Then it checks
# that a removal that fails is an error that keeps the record for another try, that an uninstall
# under another DESTDIR than the install's removes nothing, and that a directory of the project's
# that an earlier install made is not taken for one a later install made.
# Called with -DBUILD_DIR=... -DWORK_DIR=...
cmake_minimum_required(VERSION 3.25)

set(installed_files bin/bubble-trace share/man/man1/bubble-trace.1.gz
    share/doc/bubble-trace/copyright share/doc/bubble-trace/changelog.gz)
set(standard "bin|share|share/doc|share/man|share/man/man1")
set(own "share/doc/bubble-trace")
# Each case: the prefix's name, in which {semicolon} and {bracket} stand for ";" and "[", which
# an item of a list cannot hold; how many times it is installed; the directories there before
# the install, then those there after the uninstall, each set joined by "|".
set(cases
    "with space"        1 ""                   "${standard}"
    "it's \"quoted\""   1 ""                   "${standard}"
    "data{semicolon}v2" 1 ""                   "${standard}"
    "x{bracket}1"       1 ""                   "${standard}"
    "é"                 1 "bin|share/man/man1" "${standard}"
    "before"            1 "${own}"             "${standard}|${own}"
    "installed twice"   2 ""                   "${standard}")

function(decode name out)
    string(REPLACE "{semicolon}" ";" name "${name}")
    string(REPLACE "{bracket}" "[" name "${name}")
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Fails where any of the install's files is there under ROOT (EXPECTED "absent") or missing
# (EXPECTED "present").
function(check_installed_files root expected)
    foreach(file IN LISTS installed_files)
        if(EXISTS "${root}/${file}")
            set(state present)
        else()
            set(state absent)
        endif()
        if(NOT state STREQUAL expected)
            message(FATAL_ERROR "${root}/${file} is ${state} where it should be ${expected}")
        endif()
    endforeach()
endfunction()

# The directories under ROOT, sorted and relative to it; a file there is an error. find walks the
# tree so that no byte of ROOT is taken for a pattern or a list separator.
function(directories_under root out)
    execute_process(COMMAND find . -mindepth 1 -printf "%y %P\\n" WORKING_DIRECTORY "${root}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE entries)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "find failed under ${root}: ${status}")
    endif()
    string(REPLACE "\n" ";" entries "${entries}")
    set(directories "")
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^d (.*)")
            list(APPEND directories "${CMAKE_MATCH_1}")
        elseif(entry MATCHES "^. (.*)")
            message(FATAL_ERROR "the uninstall left ${root}/${CMAKE_MATCH_1}")
        endif()
    endforeach()
    list(SORT directories)
    set(${out} "${directories}" PARENT_SCOPE)
endfunction()

function(install_into prefix destdir)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${destdir}"
                            "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                    RESULT_VARIABLE status OUTPUT_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the install into ${prefix} failed: ${status}")
    endif()
    check_installed_files("${destdir}${prefix}" present)
endfunction()

# Runs the uninstall target with DESTDIR and PATH as given; its status and output in the
# variables "status" and "log" of the caller.
function(uninstall destdir path)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${destdir}" "PATH=${path}"
                            "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target uninstall
                    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
    set(status "${status}" PARENT_SCOPE)
    set(log "${log}" PARENT_SCOPE)
endfunction()

# CMake wraps an error's lines at spaces, so runs of blanks compare as one space.
function(expect_in_log text)
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    string(REGEX REPLACE "[ \n]+" " " flowing "${log}")
    string(FIND "${flowing}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the uninstall did not say\n  ${text}\nbut\n${log}")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
# What the part of "data;v2" before the ";" names is someone else's.
file(WRITE "${WORK_DIR}/data" "not the install's\n")

list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(name_at RANGE 0 ${last} 4)
    math(EXPR times_at "${name_at} + 1")
    math(EXPR before_at "${name_at} + 2")
    math(EXPR after_at "${name_at} + 3")
    list(GET cases ${name_at} name)
    list(GET cases ${times_at} times)
    list(GET cases ${before_at} before)
    list(GET cases ${after_at} after)
    decode("${WORK_DIR}/${name}" prefix)
    string(REPLACE "|" ";" before "${before}")
    string(REPLACE "|" ";" after "${after}")
    list(SORT after)

    file(MAKE_DIRECTORY "${prefix}")
    foreach(directory IN LISTS before)
        file(MAKE_DIRECTORY "${prefix}/${directory}")
    endforeach()
    foreach(time RANGE 1 ${times})
        install_into("${prefix}" "")
    endforeach()

    execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G TGZ
                            --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/package"
                    RESULT_VARIABLE packed OUTPUT_QUIET)
    if(NOT packed EQUAL 0)
        message(FATAL_ERROR "cpack failed: ${packed}")
    endif()

    uninstall("" "$ENV{PATH}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the uninstall from ${prefix} failed:\n${log}")
    endif()
    check_installed_files("${prefix}" absent)
    if(NOT IS_DIRECTORY "${prefix}")
        message(FATAL_ERROR "the uninstall removed the prefix ${prefix}")
    endif()
    directories_under("${prefix}" left)
    if(NOT left STREQUAL after)
        message(FATAL_ERROR "with ${before} there before the install into ${prefix}, the "
            "uninstall left\n  ${left}\ninstead of\n  ${after}\n${log}")
    endif()

    uninstall("" "$ENV{PATH}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "a second uninstall from ${prefix} failed:\n${log}")
    endif()
    expect_in_log("Nothing left to remove: the install into ${prefix} was uninstalled already")
endforeach()
if(NOT EXISTS "${WORK_DIR}/data")
    message(FATAL_ERROR "an uninstall removed ${WORK_DIR}/data, which no install put there")
endif()

# A removal that fails, through an rm first on PATH that cannot remove the program.
set(prefix "${WORK_DIR}/read-only bin")
set(program "${prefix}/bin/bubble-trace")
file(WRITE "${WORK_DIR}/failing/rm" [[#!/bin/sh
for argument; do
    case $argument in
    */bin/bubble-trace) echo "rm: cannot remove '$argument': Read-only file system" >&2; exit 1;;
    esac
done
exec /bin/rm "$@"
]])
file(CHMOD "${WORK_DIR}/failing/rm" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
install_into("${prefix}" "")
uninstall("" "${WORK_DIR}/failing:$ENV{PATH}")
if(status EQUAL 0 OR NOT EXISTS "${program}")
    message(FATAL_ERROR "a removal that failed was not an error: ${status}\n${log}")
endif()
expect_in_log("Could not remove ${program}: Read-only file system")
expect_in_log("The uninstall is not finished")
uninstall("" "$ENV{PATH}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the uninstall after one that failed did not finish the job:\n${log}")
endif()
check_installed_files("${prefix}" absent)
directories_under("${prefix}" left)
string(REPLACE "|" ";" standard_list "${standard}")
if(NOT left STREQUAL standard_list)
    message(FATAL_ERROR "the uninstall after one that failed left\n  ${left}\n${log}")
endif()

# An install staged under DESTDIR over a real install into the same prefix: an uninstall under
# no DESTDIR, or another one, removes nothing; under the install's own it removes the staged copy.
set(prefix "${WORK_DIR}/real prefix")
set(destdir "${WORK_DIR}/stage é")
install_into("${prefix}" "")
install_into("${prefix}" "${destdir}")
foreach(other "" "${WORK_DIR}/other stage")
    uninstall("${other}" "$ENV{PATH}")
    if(status EQUAL 0)
        message(FATAL_ERROR "an uninstall under DESTDIR=${other} did not refuse:\n${log}")
    endif()
    expect_in_log("Nothing removed: this build was installed with DESTDIR=${destdir}")
    check_installed_files("${prefix}" present)
    check_installed_files("${destdir}${prefix}" present)
endforeach()
uninstall("${destdir}" "$ENV{PATH}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the uninstall under the install's DESTDIR failed:\n${log}")
endif()
check_installed_files("${destdir}${prefix}" absent)
check_installed_files("${prefix}" present)

# The project's own directory, made by one install and left holding a file of someone else's
# by its uninstall, was there before the next install: the next uninstall leaves it.
set(prefix "${WORK_DIR}/reused")
install_into("${prefix}" "")
file(WRITE "${prefix}/${own}/notes" "someone else's\n")
uninstall("" "$ENV{PATH}")
expect_in_log("Leaving ${prefix}/${own}: it holds files the install did not put there")
file(REMOVE "${prefix}/${own}/notes")
install_into("${prefix}" "")
uninstall("" "$ENV{PATH}")
if(NOT status EQUAL 0 OR NOT IS_DIRECTORY "${prefix}/${own}")
    message(FATAL_ERROR "the uninstall removed ${prefix}/${own}, which was there before the "
        "install:\n${log}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
