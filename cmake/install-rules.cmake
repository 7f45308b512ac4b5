# On Windows, what the zip holds: the program, its licence and how to run it, side by side in
# one folder, with no manual page and no Debian files.
if(WIN32)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/README-windows.txt"
        "${PROJECT_BINARY_DIR}/README.txt" @ONLY)
    install(TARGETS bubble-trace RUNTIME DESTINATION .)
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)
    install(FILES "${PROJECT_BINARY_DIR}/README.txt" DESTINATION .)
    return()
endif()

include(GNUInstallDirs)
include(cmake/documents.cmake)
include(cmake/uninstall.cmake)

bubble_trace_note_made_directories()
install(TARGETS bubble-trace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped, as cpack and `cmake --install --strip` strip it, the program also loses the compilers'
# notes in .comment, as Debian strips its packages' programs.
if(CMAKE_STRIP)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:bubble-trace>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endif()
install(FILES "${BUBBLE_TRACE_MANUAL}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${BUBBLE_TRACE_DOC_DIR}/copyright" "${BUBBLE_TRACE_DOC_DIR}/changelog.gz"
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
bubble_trace_note_installed_files()
