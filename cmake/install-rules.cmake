include(GNUInstallDirs)
include(cmake/manual.cmake)
include(cmake/package-docs.cmake)
include(cmake/uninstall.cmake)

bubble_trace_note_made_directories()
install(TARGETS bubble-trace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${BUBBLE_TRACE_MANUAL}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${BUBBLE_TRACE_DOC_DIR}/copyright" "${BUBBLE_TRACE_DOC_DIR}/changelog.gz"
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
bubble_trace_note_installed_files()
