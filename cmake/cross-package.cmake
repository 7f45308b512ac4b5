# A cross build's .deb is for the machine it was built for, not the one that built it: it is
# labelled with Debian's name for the compiler's target, and its dependencies are read from the
# target's libraries, which Debian's cross packages keep beside the cross compiler. CPack's own
# run of dpkg-shlibdeps looks for them among the build machine's libraries, and fails;
# cmake/cross-package-depends.cmake runs it in its place, as cpack makes the .deb.
find_program(BUBBLE_TRACE_DPKG_ARCHITECTURE dpkg-architecture)
if(BUBBLE_TRACE_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(COMMAND "${BUBBLE_TRACE_DPKG_ARCHITECTURE}" -t "${CMAKE_LIBRARY_ARCHITECTURE}"
                            -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    # CPack would label it with the build machine's architecture.
    message(STATUS "No .deb from this cross build: dpkg-architecture cannot name its target")
    list(REMOVE_ITEM CPACK_GENERATOR DEB)
    return()
endif()

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
if(BUBBLE_TRACE_DPKG_SHLIBDEPS)
    set(CPACK_BUBBLE_TRACE_DPKG_SHLIBDEPS "${BUBBLE_TRACE_DPKG_SHLIBDEPS}")
    set(CPACK_BUBBLE_TRACE_LIBRARY_DIRS ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
    list(APPEND CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/cross-package-depends.cmake")
endif()
