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
if(BUBBLE_TRACE_INSTALL_DOCS)
    install(FILES "${BUBBLE_TRACE_DOC_DIR}/copyright" "${BUBBLE_TRACE_DOC_DIR}/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
bubble_trace_note_installed_files()
