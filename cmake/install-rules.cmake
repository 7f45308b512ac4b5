include(GNUInstallDirs)
include(cmake/manual.cmake)

install(TARGETS bubble-trace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${BUBBLE_TRACE_MANUAL}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
