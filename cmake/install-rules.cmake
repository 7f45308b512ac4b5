include(GNUInstallDirs)

install(TARGETS bubble-trace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/bubble-trace.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
