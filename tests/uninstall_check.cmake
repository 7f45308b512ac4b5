# The uninstall target against what users and the system do between an install and its
# uninstall. Each row of the table below is a function run on a record of its own, in a scratch
# folder of its own under WORK_DIR, with the installs and uninstalls run as processes. Links and
# failures are made in that folder, or in a private mount namespace; a row that needs one skips,
# saying why, where none can be made.
# Called with -DBUILD_DIR=... -DWORK_DIR=..., and -DROWS=... to run only the rows named.
cmake_minimum_required(VERSION 3.25)

set(rows
    # prefixes whose names hold a space, quotes, ";", "[" or "é", some holding directories
    # already, with a package made between the install and the uninstall
    hostile_prefixes
    # a removal that fails is an error that keeps the record for another try
    failing_removal
    # the same, where a read-only file system refuses it (needs a mount namespace)
    read_only_file_system
    # an uninstall under another DESTDIR removes nothing
    other_destdir
    # a directory of the project's that an earlier install made is not one a later install made
    directory_made_earlier
    # a reconfigure that moves the docs between the install and the uninstall
    reconfigure
    # a relative DESTDIR, a relative prefix, a DESTDIR with a "\" or a "~"
    relative_destdir
    relative_prefix
    destdir_as_cmake_writes_it
    # an install that stops partway, and one into a prefix that holds _CPack_Packages
    install_stopped_partway
    cpack_like_prefix
    # files the user put in the place of installed ones, and directories on their way linked
    user_files_in_place
    linked_directories
    linked_prefix
    # two uninstalls at once
    two_uninstalls_at_once
    # installs into p8, p9, p8; and an uninstall of one prefix named
    one_record_per_destination
    named_prefix
    # a stripped install, and an installed file edited before an install over it
    stripped_install
    edited_before_reinstall
    # prefixes that the install refuses before it writes anything
    refused_prefixes
    # a record made before records held checksums
    older_record)

set(installed_files bin/bubble-trace share/man/man1/bubble-trace.1.gz
    share/doc/bubble-trace/copyright share/doc/bubble-trace/changelog.gz)
set(standard "bin|share|share/doc|share/man|share/man/man1")
set(own "share/doc/bubble-trace")

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${row}: ${text}")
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
            fail("${root}/${file} is ${state} where it should be ${expected}")
        endif()
    endforeach()
endfunction()

# The directories under ROOT, sorted and relative to it; a file there is an error. find walks the
# tree so that no byte of ROOT is taken for a pattern or a list separator.
function(directories_under root out)
    execute_process(COMMAND find . -mindepth 1 -printf "%y %P\\n" WORKING_DIRECTORY "${root}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE entries)
    if(NOT status EQUAL 0)
        fail("find failed under ${root}: ${status}")
    endif()
    string(REPLACE "\n" ";" entries "${entries}")
    set(directories "")
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^d (.*)")
            list(APPEND directories "${CMAKE_MATCH_1}")
        elseif(entry MATCHES "^. (.*)")
            fail("the uninstall left ${root}/${CMAKE_MATCH_1}")
        endif()
    endforeach()
    list(SORT directories)
    set(${out} "${directories}" PARENT_SCOPE)
endfunction()

# Runs COMMAND... in DIRECTORY with the environment's NAME=VALUE pairs ENV...; its status and
# output in the caller's "status" and "log".
function(run directory)
    cmake_parse_arguments(PARSE_ARGV 1 "" "" "" "ENV;COMMAND")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${_ENV} ${_COMMAND}
                    WORKING_DIRECTORY "${directory}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
    set(status "${status}" PARENT_SCOPE)
    set(log "${log}" PARENT_SCOPE)
endfunction()

# Installs into PREFIX under DESTDIR from the scratch folder, or as try_install_from says.
function(try_install_from directory prefix destdir)
    run("${directory}" ENV "DESTDIR=${destdir}" ${ARGN}
        COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
    set(status "${status}" PARENT_SCOPE)
    set(log "${log}" PARENT_SCOPE)
endfunction()

function(install_into prefix destdir)
    try_install_from("${work}" "${prefix}" "${destdir}" ${ARGN})
    if(NOT status EQUAL 0)
        fail("the install into ${prefix} failed: ${status}\n${log}")
    endif()
    check_installed_files("${destdir}${prefix}" present)
endfunction()

# Runs the uninstall target with DESTDIR and PATH as given, and the environment's NAME=VALUE
# pairs after them; its status and output in the caller's "status" and "log".
function(uninstall destdir path)
    run("${work}" ENV "DESTDIR=${destdir}" "PATH=${path}" ${ARGN}
        COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target uninstall)
    set(status "${status}" PARENT_SCOPE)
    set(log "${log}" PARENT_SCOPE)
endfunction()

# The uninstall under no DESTDIR and the usual PATH, which must succeed.
function(uninstall_all)
    uninstall("" "$ENV{PATH}" ${ARGN})
    if(NOT status EQUAL 0)
        fail("the uninstall failed:\n${log}")
    endif()
    set(log "${log}" PARENT_SCOPE)
endfunction()

# CMake wraps an error's lines at spaces, so runs of blanks compare as one space.
function(expect_in_log text)
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    string(REGEX REPLACE "[ \n]+" " " flowing "${log}")
    string(FIND "${flowing}" "${text}" at)
    if(at EQUAL -1)
        fail("the run did not say\n  ${text}\nbut\n${log}")
    endif()
endfunction()

function(expect_file file content)
    if(IS_SYMLINK "${file}" OR NOT EXISTS "${file}")
        fail("${file} is gone, or a link:\n${log}")
    endif()
    file(READ "${file}" found)
    if(NOT found STREQUAL content)
        fail("${file} holds\n${found}\ninstead of\n${content}\n${log}")
    endif()
endfunction()

function(expect_absent)
    foreach(file IN LISTS ARGN)
        if(EXISTS "${file}" OR IS_SYMLINK "${file}")
            fail("${file} is still there:\n${log}")
        endif()
    endforeach()
endfunction()

# A second uninstall finds nothing left to remove, and succeeds.
function(expect_nothing_left place)
    uninstall_all()
    expect_in_log("Nothing left to remove: the install into ${place} was uninstalled already")
endfunction()

function(link target name)
    file(CREATE_LINK "${target}" "${name}" SYMBOLIC)
endfunction()

# --- The rows ---

function(row_hostile_prefixes)
    # Each case: the prefix's name, in which {semicolon} and {bracket} stand for ";" and "[",
    # which an item of a list cannot hold; how many times it is installed; the directories there
    # before the install, then those there after the uninstall, each set joined by "|".
    set(cases
        "with space"        1 ""                   "${standard}"
        "it's \"quoted\""   1 ""                   "${standard}"
        "data{semicolon}v2" 1 ""                   "${standard}"
        "x{bracket}1"       1 ""                   "${standard}"
        "é"                 1 "bin|share/man/man1" "${standard}"
        "before"            1 "${own}"             "${standard}|${own}"
        "installed twice"   2 ""                   "${standard}")
    # What the part of "data;v2" before the ";" names is someone else's.
    file(WRITE "${work}/data" "not the install's\n")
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
        string(REPLACE "{semicolon}" ";" name "${name}")
        string(REPLACE "{bracket}" "[" name "${name}")
        set(prefix "${work}/${name}")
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
        run("${work}" COMMAND "${CMAKE_CPACK_COMMAND}" -G TGZ
                              --config "${BUILD_DIR}/CPackConfig.cmake" -B "${work}/package")
        if(NOT status EQUAL 0)
            fail("cpack failed: ${status}\n${log}")
        endif()

        uninstall_all()
        if(log MATCHES "_CPack_Packages")
            fail("the uninstall took cpack's staging install for an install:\n${log}")
        endif()
        check_installed_files("${prefix}" absent)
        if(NOT IS_DIRECTORY "${prefix}")
            fail("the uninstall removed the prefix ${prefix}")
        endif()
        directories_under("${prefix}" left)
        if(NOT left STREQUAL after)
            fail("with ${before} there before the install into ${prefix}, the uninstall left\n"
                "  ${left}\ninstead of\n  ${after}\n${log}")
        endif()
        expect_nothing_left("${prefix}")
    endforeach()
    expect_file("${work}/data" "not the install's\n")
endfunction()

# A removal that fails, through an rm first on PATH that cannot remove the program.
function(row_failing_removal)
    set(prefix "${work}/read-only bin")
    set(program "${prefix}/bin/bubble-trace")
    file(WRITE "${work}/failing/rm" [[#!/bin/sh
for argument; do
    case $argument in
    */bin/bubble-trace) echo "rm: cannot remove '$argument': Read-only file system" >&2; exit 1;;
    esac
done
exec /bin/rm "$@"
]])
    file(CHMOD "${work}/failing/rm" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    install_into("${prefix}" "")
    uninstall("" "${work}/failing:$ENV{PATH}")
    if(status EQUAL 0 OR NOT EXISTS "${program}")
        fail("a removal that failed was not an error: ${status}\n${log}")
    endif()
    expect_in_log("Could not remove ${program}: Read-only file system")
    expect_in_log("The uninstall is not finished")
    uninstall_all()
    check_installed_files("${prefix}" absent)
    directories_under("${prefix}" left)
    string(REPLACE "|" ";" standard_list "${standard}")
    if(NOT left STREQUAL standard_list)
        fail("the uninstall after one that failed left\n  ${left}\n${log}")
    endif()
endfunction()

# The same, refused by a read-only bind mount of bin/ in a private mount namespace, which stops
# root too.
function(row_read_only_file_system)
    execute_process(COMMAND unshare -m true RESULT_VARIABLE can_unshare OUTPUT_QUIET ERROR_QUIET)
    if(NOT can_unshare EQUAL 0)
        message(STATUS "${row}: skipped: no private mount namespace can be made here")
        return()
    endif()
    set(prefix "${work}/prefix")
    install_into("${prefix}" "")
    run("${work}" COMMAND unshare -m sh -c [[
        mount --bind "$1/bin" "$1/bin" && mount -o remount,bind,ro "$1/bin" || exit 99
        exec "$2" --build "$3" --target uninstall]] sh "${prefix}" "${CMAKE_COMMAND}" "${BUILD_DIR}")
    if(status EQUAL 99)
        message(STATUS "${row}: skipped: a read-only bind mount cannot be made here:\n${log}")
        return()
    endif()
    if(status EQUAL 0)
        fail("a removal that a read-only file system refused was not an error:\n${log}")
    endif()
    expect_in_log("Could not remove ${prefix}/bin/bubble-trace: Read-only file system")
    uninstall_all()
    check_installed_files("${prefix}" absent)
endfunction()

# An install staged under DESTDIR and a real install into the same prefix: an uninstall under
# another DESTDIR removes nothing; under each install's own it removes that install's files.
function(row_other_destdir)
    set(prefix "${work}/real prefix")
    set(destdir "${work}/stage é")
    install_into("${prefix}" "")
    install_into("${prefix}" "${destdir}")
    uninstall("${work}/other stage" "$ENV{PATH}")
    if(status EQUAL 0)
        fail("an uninstall under another DESTDIR did not refuse:\n${log}")
    endif()
    expect_in_log("Nothing removed: this build was installed without DESTDIR and with "
        "DESTDIR=${destdir}, and the uninstall runs with DESTDIR=${work}/other stage.")
    check_installed_files("${prefix}" present)
    check_installed_files("${destdir}${prefix}" present)
    uninstall("${destdir}" "$ENV{PATH}")
    if(NOT status EQUAL 0)
        fail("the uninstall under the install's DESTDIR failed:\n${log}")
    endif()
    check_installed_files("${destdir}${prefix}" absent)
    check_installed_files("${prefix}" present)
    uninstall_all()
    check_installed_files("${prefix}" absent)
endfunction()

# The project's own directory, made by one install and left holding a file of someone else's by
# its uninstall, was there before the next install: the next uninstall leaves it.
function(row_directory_made_earlier)
    set(prefix "${work}/reused")
    install_into("${prefix}" "")
    file(WRITE "${prefix}/${own}/notes" "someone else's\n")
    uninstall_all()
    expect_in_log("Leaving ${prefix}/${own}: it holds files the install did not put there")
    file(REMOVE "${prefix}/${own}/notes")
    install_into("${prefix}" "")
    uninstall_all()
    if(NOT IS_DIRECTORY "${prefix}/${own}")
        fail("the uninstall removed ${prefix}/${own}, which was there before the install:\n${log}")
    endif()
endfunction()

# The build is configured again, its docs sent to share/doc, between the install and the
# uninstall, with a file of the user's at share/doc/copyright. The build's own configuration is
# put back before anything is checked.
function(row_reconfigure)
    set(prefix "${work}/prefix")
    install_into("${prefix}" "")
    file(WRITE "${prefix}/share/doc/copyright" "the user's\n")
    run("${work}" COMMAND "${CMAKE_COMMAND}" -DCMAKE_INSTALL_DOCDIR=share/doc "${BUILD_DIR}")
    set(configured "${status}")
    uninstall_all()
    set(uninstall_status "${status}")
    run("${work}" COMMAND "${CMAKE_COMMAND}" -UCMAKE_INSTALL_DOCDIR "${BUILD_DIR}")
    if(NOT configured EQUAL 0 OR NOT status EQUAL 0)
        fail("the build could not be configured again: ${configured}, ${status}\n${log}")
    endif()
    expect_file("${prefix}/share/doc/copyright" "the user's\n")
    check_installed_files("${prefix}" absent)
endfunction()

# From a folder of the user's, DESTDIR=stage: the install writes under that folder, and the
# uninstall, which runs in the build folder, must remove what it wrote there, and not a file of
# the user's at the same place in the build folder.
function(row_relative_destdir)
    file(MAKE_DIRECTORY "${work}/cwd")
    try_install_from("${work}/cwd" "/opt/p" "stage")
    if(NOT status EQUAL 0)
        fail("the install failed:\n${log}")
    endif()
    set(theirs "${BUILD_DIR}/stage/opt/p/bin/bubble-trace")
    file(MAKE_DIRECTORY "${BUILD_DIR}/stage/opt/p/bin")
    file(COPY_FILE "${work}/cwd/stage/opt/p/bin/bubble-trace" "${theirs}")
    uninstall("stage" "$ENV{PATH}")
    set(uninstall_status "${status}")
    set(theirs_left FALSE)
    if(EXISTS "${theirs}")
        set(theirs_left TRUE)
    endif()
    file(REMOVE_RECURSE "${BUILD_DIR}/stage")
    if(NOT uninstall_status EQUAL 0 OR NOT theirs_left)
        fail("the uninstall failed, or removed ${theirs}:\n${log}")
    endif()
    check_installed_files("${work}/cwd/stage/opt/p" absent)
endfunction()

# The same with a relative prefix.
function(row_relative_prefix)
    file(MAKE_DIRECTORY "${work}/cwd")
    try_install_from("${work}/cwd" "rel p" "")
    if(NOT status EQUAL 0)
        fail("the install failed:\n${log}")
    endif()
    set(theirs "${BUILD_DIR}/rel p/bin/bubble-trace")
    file(MAKE_DIRECTORY "${BUILD_DIR}/rel p/bin")
    file(COPY_FILE "${work}/cwd/rel p/bin/bubble-trace" "${theirs}")
    uninstall("" "$ENV{PATH}")
    set(uninstall_status "${status}")
    set(theirs_left FALSE)
    if(EXISTS "${theirs}")
        set(theirs_left TRUE)
    endif()
    file(REMOVE_RECURSE "${BUILD_DIR}/rel p")
    if(NOT uninstall_status EQUAL 0 OR NOT theirs_left)
        fail("the uninstall failed, or removed ${theirs}:\n${log}")
    endif()
    check_installed_files("${work}/cwd/rel p" absent)
    expect_nothing_left("rel p")
endfunction()

# CMake's install turns a "\" in DESTDIR into "/", and a leading "~" into the home directory.
function(row_destdir_as_cmake_writes_it)
    set(prefix "${work}/prefix")
    foreach(destdir "${work}/stage\\b" "~/stage")
        try_install_from("${work}" "${prefix}" "${destdir}" "HOME=${work}/home")
        if(NOT status EQUAL 0)
            fail("the install under DESTDIR=${destdir} failed:\n${log}")
        endif()
        uninstall("${destdir}" "$ENV{PATH}" "HOME=${work}/home")
        if(NOT status EQUAL 0)
            fail("the uninstall under DESTDIR=${destdir} failed:\n${log}")
        endif()
    endforeach()
    expect_in_log("Removing ${work}/home/stage${prefix}/bin/bubble-trace")
    check_installed_files("${work}/stage/b${prefix}" absent)
    check_installed_files("${work}/home/stage${prefix}" absent)
endfunction()

# A file where share/doc/bubble-trace should be stops the second install after the program and
# the manual: those are recorded, and go with the first install's files.
function(row_install_stopped_partway)
    install_into("${work}/first" "")
    set(prefix "${work}/second")
    file(WRITE "${prefix}/${own}" "the user's\n")
    try_install_from("${work}" "${prefix}" "")
    if(status EQUAL 0)
        fail("the install over a file where a directory goes did not fail:\n${log}")
    endif()
    uninstall_all()
    expect_in_log("Removing ${prefix}/bin/bubble-trace")
    expect_absent("${prefix}/bin/bubble-trace" "${prefix}/share/man/man1/bubble-trace.1.gz")
    check_installed_files("${work}/first" absent)
    expect_file("${prefix}/${own}" "the user's\n")
endfunction()

function(row_cpack_like_prefix)
    set(prefix "${work}/a/_CPack_Packages/p")
    install_into("${prefix}" "")
    uninstall_all()
    check_installed_files("${prefix}" absent)
endfunction()

# In place of the installed files: a file of the user's, a link to a copy of the installed one,
# a copy with one byte changed, and a directory. Each is left and named once, the uninstall
# fails, and the next one finds nothing left.
function(row_user_files_in_place)
    set(prefix "${work}/prefix")
    install_into("${prefix}" "")
    set(program "${prefix}/bin/bubble-trace")
    set(manual "${prefix}/share/man/man1/bubble-trace.1.gz")
    set(copyright "${prefix}/${own}/copyright")
    set(changelog "${prefix}/${own}/changelog.gz")
    file(WRITE "${program}" "the user's own\n")
    file(RENAME "${manual}" "${work}/manual copy")
    link("${work}/manual copy" "${manual}")
    file(READ "${copyright}" text)
    string(SUBSTRING "${text}" 1 -1 text)
    set(text "f${text}")
    file(WRITE "${copyright}" "${text}")
    file(REMOVE "${changelog}")
    file(MAKE_DIRECTORY "${changelog}")
    uninstall("" "$ENV{PATH}")
    if(status EQUAL 0)
        fail("an uninstall that left files in place of the installed ones succeeded:\n${log}")
    endif()
    expect_in_log("Leaving ${program}: it has changed since the install")
    expect_in_log("Leaving ${manual}: it is a link now")
    expect_in_log("Leaving ${copyright}: it has changed since the install")
    expect_in_log("Leaving ${changelog}: it is a directory now")
    expect_in_log("The uninstall left 4 file(s) that are no longer as the install wrote them")
    expect_file("${program}" "the user's own\n")
    expect_file("${copyright}" "${text}")
    if(NOT IS_SYMLINK "${manual}" OR NOT EXISTS "${work}/manual copy"
       OR NOT IS_DIRECTORY "${changelog}")
        fail("the uninstall removed what was in place of the installed files:\n${log}")
    endif()
    expect_nothing_left("${prefix}")
    expect_file("${program}" "the user's own\n")
endfunction()

# share/doc/bubble-trace and share/man/man1 replaced by links to directories of the user's that
# hold copies of the installed files: nothing is removed through the links.
function(row_linked_directories)
    set(prefix "${work}/prefix")
    install_into("${prefix}" "")
    file(RENAME "${prefix}/${own}" "${work}/their docs")
    link("${work}/their docs" "${prefix}/${own}")
    file(RENAME "${prefix}/share/man/man1" "${work}/their manuals")
    link("${work}/their manuals" "${prefix}/share/man/man1")
    uninstall("" "$ENV{PATH}")
    if(status EQUAL 0)
        fail("an uninstall through linked directories succeeded:\n${log}")
    endif()
    expect_in_log("Leaving ${prefix}/${own}/copyright: ${prefix}/${own} on its way is a link now")
    expect_in_log("Leaving ${prefix}/share/man/man1/bubble-trace.1.gz: "
        "${prefix}/share/man/man1 on its way is a link now")
    expect_absent("${prefix}/bin/bubble-trace")
    foreach(file "their docs/copyright" "their docs/changelog.gz" "their manuals/bubble-trace.1.gz")
        if(NOT EXISTS "${work}/${file}")
            fail("the uninstall removed ${work}/${file} through a link:\n${log}")
        endif()
    endforeach()
    if(NOT IS_SYMLINK "${prefix}/${own}")
        fail("the uninstall removed the link ${prefix}/${own}:\n${log}")
    endif()
endfunction()

# A prefix that is a link, as a linked home is, works; once it leads elsewhere, to copies of the
# installed files, nothing is removed there.
function(row_linked_prefix)
    set(prefix "${work}/linked prefix")
    file(MAKE_DIRECTORY "${work}/real")
    link("${work}/real" "${prefix}")
    install_into("${prefix}" "")
    uninstall_all()
    check_installed_files("${work}/real" absent)
    install_into("${prefix}" "")
    file(RENAME "${work}/real" "${work}/moved")
    file(REMOVE "${prefix}")
    link("${work}/moved" "${prefix}")
    uninstall("" "$ENV{PATH}")
    if(status EQUAL 0)
        fail("an uninstall through a prefix that leads elsewhere succeeded:\n${log}")
    endif()
    expect_in_log("Leaving ${prefix}/bin/bubble-trace: ${prefix} on its way leads elsewhere now")
    check_installed_files("${work}/moved" present)
endfunction()

# Two uninstalls at once, one of them slowed in its first removal: neither trips the other.
function(row_two_uninstalls_at_once)
    set(prefix "${work}/prefix")
    install_into("${prefix}" "")
    file(WRITE "${work}/slow/rm" "#!/bin/sh\nsleep 1\nexec /bin/rm \"$@\"\n")
    file(CHMOD "${work}/slow/rm" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(uninstall [["$0" --build "$1" --target uninstall >"$2" 2>&1]])
    execute_process(
        COMMAND sh -c "PATH=\"$3:$PATH\" ${uninstall}"
                "${CMAKE_COMMAND}" "${BUILD_DIR}" "${work}/slowed.log" "${work}/slow"
        COMMAND sh -c "sleep 1; ${uninstall}" "${CMAKE_COMMAND}" "${BUILD_DIR}" "${work}/other.log"
        WORKING_DIRECTORY "${work}" RESULTS_VARIABLE statuses)
    file(READ "${work}/slowed.log" slowed)
    file(READ "${work}/other.log" other)
    set(log "${slowed}${other}")
    if(NOT statuses STREQUAL "0;0")
        fail("two uninstalls at once ended with ${statuses}:\n${log}")
    endif()
    expect_in_log("Nothing left to remove: the install into ${prefix} was uninstalled already")
    check_installed_files("${prefix}" absent)
    expect_absent("${prefix}/${own}")
endfunction()

# Into p8, then p9, then p8 again: the directory that the first install into p8 made is still
# the install's, and every recorded destination is uninstalled.
function(row_one_record_per_destination)
    foreach(prefix p8 p9 p8)
        install_into("${work}/${prefix}" "")
    endforeach()
    uninstall_all()
    foreach(prefix p8 p9)
        check_installed_files("${work}/${prefix}" absent)
        expect_absent("${work}/${prefix}/${own}")
    endforeach()
endfunction()

# BUBBLE_TRACE_UNINSTALL_PREFIX names the one destination to uninstall.
function(row_named_prefix)
    install_into("${work}/p8" "")
    install_into("${work}/p9" "")
    uninstall_all("BUBBLE_TRACE_UNINSTALL_PREFIX=${work}/p9")
    check_installed_files("${work}/p9" absent)
    check_installed_files("${work}/p8" present)
    uninstall("" "$ENV{PATH}" "BUBBLE_TRACE_UNINSTALL_PREFIX=${work}/p10")
    if(status EQUAL 0)
        fail("an uninstall of a prefix not on record succeeded:\n${log}")
    endif()
    expect_in_log("Nothing removed: no install from this build into ${work}/p10 is on record")
    uninstall_all()
    check_installed_files("${work}/p8" absent)
endfunction()

# The record holds the stripped program, as the install left it.
function(row_stripped_install)
    set(prefix "${work}/prefix")
    run("${work}" COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --strip)
    if(NOT status EQUAL 0)
        fail("the stripped install failed:\n${log}")
    endif()
    uninstall_all()
    check_installed_files("${prefix}" absent)
endfunction()

# An installed file edited after the install with its time kept, as `cp -p` or rsync keep it:
# the next install writes it anew rather than leave it as up to date, which CMake takes a file
# of the same time to be, so that what is recorded is what the install wrote.
function(row_edited_before_reinstall)
    set(prefix "${work}/prefix")
    set(program "${prefix}/bin/bubble-trace")
    install_into("${prefix}" "")
    file(SHA256 "${program}" installed)
    file(WRITE "${work}/time" "")
    execute_process(COMMAND touch -r "${program}" "${work}/time")
    file(APPEND "${program}" "the user's edit")
    execute_process(COMMAND touch -r "${work}/time" "${program}")
    install_into("${prefix}" "")
    file(SHA256 "${program}" reinstalled)
    if(NOT reinstalled STREQUAL installed)
        fail("the install left an edited program in place:\n${log}")
    endif()
    uninstall_all()
    check_installed_files("${prefix}" absent)
endfunction()

# Prefixes CMake's install would write to in one place and look for in another: refused, with
# one line, before anything is written.
function(row_refused_prefixes)
    file(MAKE_DIRECTORY "${work}/cwd")
    foreach(prefix "back\\slash" "~/tilde")
        try_install_from("${work}/cwd" "${prefix}" "" "HOME=${work}/home")
        if(status EQUAL 0)
            fail("the install into ${prefix} was not refused:\n${log}")
        endif()
        expect_in_log("Install refused, since the uninstall could not know where it wrote: "
            "the prefix ${prefix}")
    endforeach()
    file(GLOB written "${work}/cwd/*" "${work}/home")
    if(written)
        fail("a refused install wrote ${written}")
    endif()
endfunction()

# The record of an install from before records held checksums: nothing is removed, and the
# uninstall says why.
function(row_older_record)
    set(prefix "${work}/prefix")
    install_into("${prefix}" "")
    file(REMOVE_RECURSE "${BUILD_DIR}/install-record")
    file(WRITE "${BUILD_DIR}/install-record/prefix" "${prefix}")
    file(WRITE "${BUILD_DIR}/install-record/destdir" "")
    uninstall("" "$ENV{PATH}")
    if(status EQUAL 0)
        fail("an uninstall from a record without checksums succeeded:\n${log}")
    endif()
    expect_in_log("was made by an older bubble-trace, which wrote down no checksums")
    check_installed_files("${prefix}" present)
endfunction()

if(DEFINED ROWS)
    set(rows ${ROWS})
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
foreach(row IN LISTS rows)
    set(work "${WORK_DIR}/${row}")
    file(MAKE_DIRECTORY "${work}")
    file(REMOVE_RECURSE "${BUILD_DIR}/install-record")
    cmake_language(CALL row_${row})
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}" "${BUILD_DIR}/install-record")
