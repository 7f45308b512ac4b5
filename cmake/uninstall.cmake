# `cmake --build <build> --target uninstall` removes what the installs from this build wrote
# (cmake/uninstall-files.cmake), as they wrote it. Each install writes down, as it goes, in the
# build's install-record directory, a record for its destination (DESTDIR plus the prefix): the
# DESTDIR and the prefix it was given, and for each file it wrote, the file's absolute path as
# CMake wrote it, its size and a SHA-256 of its final bytes, and whether each directory on the way
# to it is a link and where it leads; and whether it made the project's own directory
# share/doc/bubble-trace. Every value stands whole in a file of its own, so that no byte of a path
# is read as a list separator. A later install into the same destination updates its record, and
# one into another destination gets a record of its own.
#
# cpack's installs into its staging folder are not written down: cpack sets
# BUBBLE_TRACE_STAGING_INSTALL for them. A cpack older than 3.21 does not, and its staging
# install is then recorded as a destination of its own, which takes nothing from another's.
#
# The install code runs with whatever CMake runs the install, so it uses only what CMake 3.18 has.
set(BUBBLE_TRACE_INSTALL_RECORD "${CMAKE_BINARY_DIR}/install-record")
set(CPACK_CUSTOM_INSTALL_VARIABLES "BUBBLE_TRACE_STAGING_INSTALL=TRUE")

# The install script sets no policies, so each piece of code sets them, as CMake 3.18 knows them.
function(bubble_trace_install_code template)
    string(CONFIGURE
        "cmake_policy(PUSH)\ncmake_policy(VERSION 3.18)\n${template}cmake_policy(POP)\n"
        code @ONLY)
    install(CODE "${code}")
endfunction()

# Called before the first install rule, so that it sees the destination as it was, and can
# refuse one that it cannot record before anything is written there.
function(bubble_trace_start_install_record)
    bubble_trace_install_code([[
        # The path that PATH, as CMake hands it to the system, leads to, made absolute against the
        # install's working directory: lexically, but through the real directory above the last
        # "..", which the system resolves through any link; "" where that directory is missing.
        function(bubble_trace_absolute path out)
            if(NOT IS_ABSOLUTE "${path}")
                set(path "${CMAKE_CURRENT_SOURCE_DIR}/${path}")
            endif()
            if(path MATCHES "^(.*/\\.\\.)(/.*)?$")
                set(above "${CMAKE_MATCH_1}")
                set(below "${CMAKE_MATCH_2}")
                if(NOT IS_DIRECTORY "${above}")
                    set(${out} "" PARENT_SCOPE)
                    return()
                endif()
                get_filename_component(above "${above}" REALPATH)
                set(path "${above}${below}")
            endif()
            get_filename_component(path "${path}" ABSOLUTE)
            set(${out} "${path}" PARENT_SCOPE)
        endfunction()

        # The file the last install rule wrote, the one entry that CMAKE_INSTALL_MANIFEST_FILES
        # gained since the last record, taken as a string: a list would split a path at a ";"
        # or not at all after a "[". The manifest leaves out DESTDIR, which CMake's install puts
        # in front as bubble_trace_destdir has it. "" where the rule wrote nothing.
        function(bubble_trace_written_file out)
            string(LENGTH "${CMAKE_INSTALL_MANIFEST_FILES}" length)
            set(start "${bubble_trace_manifest_length}")
            if(length EQUAL start)
                set(${out} "" PARENT_SCOPE)
                return()
            elseif(start GREATER 0)
                math(EXPR start "${start} + 1")
            endif()
            string(SUBSTRING "${CMAKE_INSTALL_MANIFEST_FILES}" ${start} -1 written)
            bubble_trace_absolute("${bubble_trace_destdir}${written}" file)
            if(file STREQUAL "" OR IS_SYMLINK "${file}" OR IS_DIRECTORY "${file}"
               OR NOT EXISTS "${file}")
                message(FATAL_ERROR "Cannot record what the install wrote: ${written} is not one "
                    "file. Each install rule of this project installs one file, followed by its "
                    "record.")
            endif()
            set(${out} "${file}" PARENT_SCOPE)
        endfunction()

        # Writes down, in ENTRY/ways, each directory above PATH, and where it leads if it is a link.
        function(bubble_trace_note_ways path entry)
            set(count 0)
            while(TRUE)
                string(FIND "${path}" "/" slash REVERSE)
                if(slash LESS_EQUAL 0)
                    break()
                endif()
                string(SUBSTRING "${path}" 0 ${slash} path)
                math(EXPR count "${count} + 1")
                file(WRITE "${entry}/ways/${count}/path" "${path}")
                if(IS_SYMLINK "${path}")
                    file(READ_SYMLINK "${path}" target)
                    file(WRITE "${entry}/ways/${count}/link" "${target}")
                endif()
            endwhile()
        endfunction()

        # DESTDIR as CMake's install puts it in front of each path: "\" turned into "/" and a
        # leading "~" into the home directory.
        string(REPLACE "\\" "/" bubble_trace_destdir "$ENV{DESTDIR}")
        set(bubble_trace_refused "")
        if(bubble_trace_destdir MATCHES "^~(/|$)" AND DEFINED ENV{HOME})
            string(SUBSTRING "${bubble_trace_destdir}" 1 -1 bubble_trace_below_home)
            set(bubble_trace_destdir "$ENV{HOME}${bubble_trace_below_home}")
        elseif(bubble_trace_destdir MATCHES "^~")
            set(bubble_trace_refused "DESTDIR=$ENV{DESTDIR} starts with a ~ that CMake's install "
                "would look up as a home directory other than HOME")
        endif()
        string(LENGTH "${CMAKE_INSTALL_MANIFEST_FILES}" bubble_trace_manifest_length)
        unset(bubble_trace_destination)

        if(NOT BUBBLE_TRACE_STAGING_INSTALL)
            set(bubble_trace_prefix "${CMAKE_INSTALL_PREFIX}")
            if(bubble_trace_prefix MATCHES "\\\\")
                set(bubble_trace_refused
                    "the prefix ${bubble_trace_prefix} holds a \\, which CMake's install makes /")
            elseif(bubble_trace_prefix MATCHES "^~")
                set(bubble_trace_refused "the prefix ${bubble_trace_prefix} starts with ~, which "
                    "CMake's install takes for a home directory in some places and not in others")
            elseif(NOT IS_ABSOLUTE "${bubble_trace_prefix}")
                set(bubble_trace_prefix "${CMAKE_CURRENT_SOURCE_DIR}/${bubble_trace_prefix}")
            endif()
            bubble_trace_absolute("${bubble_trace_destdir}${bubble_trace_prefix}" bubble_trace_root)
            if(bubble_trace_refused STREQUAL "" AND bubble_trace_root STREQUAL "")
                set(bubble_trace_refused "${bubble_trace_destdir}${bubble_trace_prefix} goes up "
                    "(..) from a directory that is not there yet")
            endif()
            if(NOT bubble_trace_refused STREQUAL "")
                message(FATAL_ERROR "Install refused, since the uninstall could not know where "
                    "it wrote: ${bubble_trace_refused}.")
            endif()

            # Held until the install ends, so that no uninstall from this build runs meanwhile.
            set(bubble_trace_record "@BUBBLE_TRACE_INSTALL_RECORD@")
            file(LOCK "${bubble_trace_record}" DIRECTORY GUARD PROCESS TIMEOUT 0
                 RESULT_VARIABLE bubble_trace_locked)
            if(NOT bubble_trace_locked EQUAL 0)
                message(STATUS "Waiting for another install or uninstall from this build")
                file(LOCK "${bubble_trace_record}" DIRECTORY GUARD PROCESS)
            endif()

            # A record that was uninstalled is no record: start it anew. The root is written last.
            string(SHA256 bubble_trace_key "${bubble_trace_root}")
            set(bubble_trace_destination "${bubble_trace_record}/${bubble_trace_key}")
            if(EXISTS "${bubble_trace_destination}/uninstalled"
               OR NOT EXISTS "${bubble_trace_destination}/root")
                file(REMOVE_RECURSE "${bubble_trace_destination}")
                file(WRITE "${bubble_trace_destination}/destdir" "$ENV{DESTDIR}")
                file(WRITE "${bubble_trace_destination}/prefix" "${CMAKE_INSTALL_PREFIX}")
                bubble_trace_absolute("${bubble_trace_prefix}" bubble_trace_resolved_prefix)
                file(WRITE "${bubble_trace_destination}/resolved-prefix"
                    "${bubble_trace_resolved_prefix}")
                file(WRITE "${bubble_trace_destination}/root" "${bubble_trace_root}")
            endif()
            set(bubble_trace_keys "")
            if(EXISTS "${bubble_trace_record}/destinations")
                file(STRINGS "${bubble_trace_record}/destinations" bubble_trace_keys)
            endif()
            if(NOT bubble_trace_key IN_LIST bubble_trace_keys)
                file(APPEND "${bubble_trace_record}/destinations" "${bubble_trace_key}\n")
            endif()

            # The project's own directory, if the docs go to one named for it, counts as made by
            # this install where it is not there yet, or where the record says an install made it.
            set(bubble_trace_own_directory "@CMAKE_INSTALL_DOCDIR@")
            if(NOT IS_ABSOLUTE "${bubble_trace_own_directory}")
                set(bubble_trace_own_directory
                    "${bubble_trace_prefix}/${bubble_trace_own_directory}")
            endif()
            bubble_trace_absolute("${bubble_trace_destdir}${bubble_trace_own_directory}"
                bubble_trace_own_directory)
            if(NOT bubble_trace_own_directory MATCHES "/@PROJECT_NAME@$"
               OR (IS_DIRECTORY "${bubble_trace_own_directory}"
                   AND NOT EXISTS "${bubble_trace_destination}/made-directory/path"))
                set(bubble_trace_own_directory "")
            endif()
            # Every file is written anew, so that the record holds what this install wrote, not
            # a file CMake would have left as up to date, which may be someone's edit.
            set(ENV{CMAKE_INSTALL_ALWAYS} 1)
        endif()
    ]])
endfunction()

# Called after each install rule, and after whatever changes the file it wrote: writes down the
# file that the rule wrote. An entry's path is written last: an entry without it is none. An
# older entry for the same path goes once the new one is complete.
function(bubble_trace_record_installed_file)
    bubble_trace_install_code([[
        bubble_trace_written_file(bubble_trace_file)
        string(LENGTH "${CMAKE_INSTALL_MANIFEST_FILES}" bubble_trace_manifest_length)
        if(DEFINED bubble_trace_destination AND NOT bubble_trace_file STREQUAL "")
            set(bubble_trace_next 1)
            if(EXISTS "${bubble_trace_destination}/next")
                file(READ "${bubble_trace_destination}/next" bubble_trace_next)
            endif()
            set(bubble_trace_entry "${bubble_trace_destination}/files/${bubble_trace_next}")
            file(REMOVE_RECURSE "${bubble_trace_entry}")
            file(SIZE "${bubble_trace_file}" bubble_trace_size)
            file(SHA256 "${bubble_trace_file}" bubble_trace_sha256)
            file(WRITE "${bubble_trace_entry}/size" "${bubble_trace_size}")
            file(WRITE "${bubble_trace_entry}/sha256" "${bubble_trace_sha256}")
            bubble_trace_note_ways("${bubble_trace_file}" "${bubble_trace_entry}")
            file(WRITE "${bubble_trace_entry}/path" "${bubble_trace_file}")
            math(EXPR bubble_trace_last "${bubble_trace_next} - 1")
            # From 0, never an entry, since RANGE 1 0 would count down through 1.
            foreach(bubble_trace_older RANGE 0 ${bubble_trace_last})
                set(bubble_trace_older "${bubble_trace_destination}/files/${bubble_trace_older}")
                if(EXISTS "${bubble_trace_older}/path")
                    file(READ "${bubble_trace_older}/path" bubble_trace_older_path)
                    if(bubble_trace_older_path STREQUAL bubble_trace_file)
                        file(REMOVE_RECURSE "${bubble_trace_older}")
                    endif()
                endif()
            endforeach()
            math(EXPR bubble_trace_next "${bubble_trace_next} + 1")
            file(WRITE "${bubble_trace_destination}/next" "${bubble_trace_next}")

            set(bubble_trace_made "${bubble_trace_destination}/made-directory")
            string(REGEX REPLACE "/[^/]*$" "" bubble_trace_directory "${bubble_trace_file}")
            if(NOT bubble_trace_own_directory STREQUAL "" AND NOT EXISTS "${bubble_trace_made}/path"
               AND bubble_trace_directory STREQUAL bubble_trace_own_directory)
                bubble_trace_note_ways("${bubble_trace_own_directory}" "${bubble_trace_made}")
                file(WRITE "${bubble_trace_made}/path" "${bubble_trace_own_directory}")
            endif()
        endif()
    ]])
endfunction()

add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" "-DRECORD=${BUBBLE_TRACE_INSTALL_RECORD}"
            -P "${CMAKE_CURRENT_LIST_DIR}/uninstall-files.cmake"
    COMMENT "Removing what the installs put in place"
    VERBATIM)
