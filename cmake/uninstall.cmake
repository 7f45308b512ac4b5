# `cmake --build <build> --target uninstall` removes what the last install from this build put
# in place (cmake/uninstall-files.cmake), with DESTDIR taken from the environment as the install
# takes it. The install writes down the files it installed and each directory of the project's
# own that it made, such as share/doc/bubble-trace, so that the uninstall removes those files
# and only those directories, and only when left empty: a directory that was there before
# stays. cpack installs into a folder of its own first; that install is not written down, so
# that making packages does not lose the list of a real install.
set(BUBBLE_TRACE_INSTALLED_FILES "${CMAKE_BINARY_DIR}/installed_files.txt")
set(BUBBLE_TRACE_MADE_DIRECTORIES "${CMAKE_BINARY_DIR}/install_made_directories.txt")
set(not_for_cpack [[NOT "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/"]])

# The install script sets no policies, so each piece of code sets them as this project does.
function(bubble_trace_install_code template)
    string(CONFIGURE
        "cmake_policy(PUSH)\ncmake_policy(VERSION 3.25)\n${template}cmake_policy(POP)\n"
        code @ONLY)
    install(CODE "${code}")
endfunction()

# Called before the install rules, so that it sees the prefix as it was.
function(bubble_trace_note_made_directories)
    bubble_trace_install_code([[
        set(own_directory "@CMAKE_INSTALL_DOCDIR@")
        if(NOT IS_ABSOLUTE "${own_directory}")
            set(own_directory "${CMAKE_INSTALL_PREFIX}/${own_directory}")
        endif()
        set(own_directory "$ENV{DESTDIR}${own_directory}")
        get_filename_component(own_name "${own_directory}" NAME)
        # Only a directory named for the project is its own, wherever the docs are sent.
        if(@not_for_cpack@ AND own_name STREQUAL "@PROJECT_NAME@"
           AND NOT IS_DIRECTORY "${own_directory}")
            file(APPEND "@BUBBLE_TRACE_MADE_DIRECTORIES@" "${own_directory}\n")
        endif()
    ]])
endfunction()

# Called after the last install rule, once the install has listed every file it installed;
# a subdirectory's install rules, of which there are none, would run after it.
function(bubble_trace_note_installed_files)
    bubble_trace_install_code([[
        if(@not_for_cpack@)
            list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" installed_files)
            file(WRITE "@BUBBLE_TRACE_INSTALLED_FILES@" "${installed_files}\n")
        endif()
    ]])
endfunction()

add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" "-DINSTALLED_FILES=${BUBBLE_TRACE_INSTALLED_FILES}"
            "-DMADE_DIRECTORIES=${BUBBLE_TRACE_MADE_DIRECTORIES}"
            -P "${CMAKE_CURRENT_LIST_DIR}/uninstall-files.cmake"
    COMMENT "Removing what the install put in place"
    VERBATIM)
