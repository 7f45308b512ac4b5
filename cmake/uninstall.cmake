# `cmake --build <build> --target uninstall` removes what the last install from this build put
# in place (cmake/uninstall-files.cmake), with DESTDIR taken from the environment as the install
# takes it. The install writes down each directory of the project's own that it makes, such as
# share/doc/bubble-trace, so that the uninstall removes only those, and only when left empty:
# a directory that was there before stays. Include this before the install rules, so that the
# check runs before the install makes anything.
set(BUBBLE_TRACE_MADE_DIRECTORIES "${CMAKE_BINARY_DIR}/install_made_directories.txt")
string(CONFIGURE [[
    set(own_directory "@CMAKE_INSTALL_DOCDIR@")
    if(NOT IS_ABSOLUTE "${own_directory}")
        set(own_directory "${CMAKE_INSTALL_PREFIX}/${own_directory}")
    endif()
    set(own_directory "$ENV{DESTDIR}${own_directory}")
    get_filename_component(own_name "${own_directory}" NAME)
    # Only a directory named for the project is its own, wherever the docs are sent.
    if(own_name STREQUAL "@PROJECT_NAME@" AND NOT IS_DIRECTORY "${own_directory}")
        file(APPEND "@BUBBLE_TRACE_MADE_DIRECTORIES@" "${own_directory}\n")
    endif()
]] note_made_directories @ONLY)
install(CODE "${note_made_directories}")

add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" "-DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt"
            "-DMADE_DIRECTORIES=${BUBBLE_TRACE_MADE_DIRECTORIES}"
            -P "${CMAKE_CURRENT_LIST_DIR}/uninstall-files.cmake"
    COMMENT "Removing what the install put in place"
    VERBATIM)
