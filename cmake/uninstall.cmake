# `cmake --build <build> --target uninstall` removes what the last install from this build put
# in place (cmake/uninstall-files.cmake). The install writes down, in the build's install-record
# directory, its prefix and its DESTDIR, each whole in a file of its own so that no byte of them
# is read as a list separator, and whether it made the project's own directory
# share/doc/bubble-trace. The uninstall knows the few files an install puts under that prefix.
# cpack installs into a folder of its own first; that install is not written down, so that
# making packages does not lose the record of a real install.
set(BUBBLE_TRACE_INSTALL_RECORD "${CMAKE_BINARY_DIR}/install-record")
set(not_for_cpack [[NOT "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/"]])

# The install script sets no policies, so each piece of code sets them as this project does.
function(bubble_trace_install_code template)
    string(CONFIGURE
        "cmake_policy(PUSH)\ncmake_policy(VERSION 3.18...3.25)\n${template}cmake_policy(POP)\n"
        code @ONLY)
    install(CODE "${code}")
endfunction()

# Called before the install rules, so that it sees the prefix as it was. The directory counts as
# made by this install too where the install on record, into the same place and not uninstalled
# since, made it.
function(bubble_trace_note_made_directories)
    bubble_trace_install_code([[
        set(record "@BUBBLE_TRACE_INSTALL_RECORD@")
        set(own_directory "@CMAKE_INSTALL_DOCDIR@")
        if(NOT IS_ABSOLUTE "${own_directory}")
            set(own_directory "${CMAKE_INSTALL_PREFIX}/${own_directory}")
        endif()
        set(own_directory "$ENV{DESTDIR}${own_directory}")
        get_filename_component(own_name "${own_directory}" NAME)
        set(bubble_trace_made_doc_directory FALSE)
        # Only a directory named for the project is its own, wherever the docs are sent.
        if(@not_for_cpack@ AND own_name STREQUAL "@PROJECT_NAME@")
            if(NOT IS_DIRECTORY "${own_directory}")
                set(bubble_trace_made_doc_directory TRUE)
            elseif(EXISTS "${record}/prefix" AND EXISTS "${record}/made-doc-directory"
                   AND NOT EXISTS "${record}/uninstalled")
                file(READ "${record}/prefix" recorded_prefix)
                file(READ "${record}/destdir" recorded_destdir)
                if(recorded_prefix STREQUAL CMAKE_INSTALL_PREFIX
                   AND recorded_destdir STREQUAL "$ENV{DESTDIR}")
                    set(bubble_trace_made_doc_directory TRUE)
                endif()
            endif()
        endif()
    ]])
endfunction()

# Called after the last install rule, once every file is in place; a subdirectory's install
# rules, of which there are none, would run after it. The prefix is written last: a record
# without it is no record.
function(bubble_trace_note_installed_files)
    bubble_trace_install_code([[
        if(@not_for_cpack@)
            set(record "@BUBBLE_TRACE_INSTALL_RECORD@")
            file(REMOVE_RECURSE "${record}")
            file(WRITE "${record}/destdir" "$ENV{DESTDIR}")
            if(bubble_trace_made_doc_directory)
                file(WRITE "${record}/made-doc-directory" "")
            endif()
            file(WRITE "${record}/prefix" "${CMAKE_INSTALL_PREFIX}")
        endif()
    ]])
endfunction()

add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" "-DRECORD=${BUBBLE_TRACE_INSTALL_RECORD}"
            "-DBINDIR=${CMAKE_INSTALL_BINDIR}" "-DMANDIR=${CMAKE_INSTALL_MANDIR}"
            "-DDOCDIR=${CMAKE_INSTALL_DOCDIR}"
            -P "${CMAKE_CURRENT_LIST_DIR}/uninstall-files.cmake"
    COMMENT "Removing what the install put in place"
    VERBATIM)
