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

# Each rule installs one file and is followed by its record (cmake/uninstall.cmake), so that an
# install that stops partway is recorded up to there.
bubble_trace_start_install_record()
install(TARGETS bubble-trace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped, as cpack and `cmake --install --strip` strip it, the program also loses the compilers'
# notes in .comment, as Debian strips its packages' programs.
if(CMAKE_STRIP)
    bubble_trace_install_code([[
        if(CMAKE_INSTALL_DO_STRIP)
            bubble_trace_written_file(bubble_trace_program)
            execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment
                                    "${bubble_trace_program}"
                            RESULT_VARIABLE bubble_trace_stripped)
            if(NOT bubble_trace_stripped EQUAL 0)
                message(FATAL_ERROR "Could not strip ${bubble_trace_program}: ${bubble_trace_stripped}")
            endif()
        endif()
    ]])
endif()
bubble_trace_record_installed_file()
install(FILES "${BUBBLE_TRACE_MANUAL}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
bubble_trace_record_installed_file()
if(BUBBLE_TRACE_INSTALL_DOCS)
    foreach(document copyright changelog.gz)
        install(FILES "${BUBBLE_TRACE_DOC_DIR}/${document}" DESTINATION ${CMAKE_INSTALL_DOCDIR})
        bubble_trace_record_installed_file()
    endforeach()
endif()
