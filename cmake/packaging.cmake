# Packages for machines without a compiler: `cpack` in a build folder makes a .tar.gz to unpack
# under a prefix and a .deb for Debian and its derivatives, each holding what the install rules
# install, the program stripped. Name, version and summary come from project().
include(cmake/documents.cmake)
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${BUBBLE_TRACE_PACKAGE_CONTACT}")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)

# For Windows, one zip, bubble-trace-VERSION-win64.zip, of what the install rules install there.
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    include(CPack)
    return()
endif()
set(CPACK_GENERATOR TGZ DEB)

# bin/ and share/ at the top of the archive, so that it unpacks straight into a prefix.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
bubble-trace asks for a number N, prints a table of reference growth
values for N (log N, N log N, N(N-1)/2, N squared and (N-1) squared),
then sorts three lists of N integers with bubble sort: in descending
order, random, and already in ascending order. For each list it prints
the list after every pass with the running numbers of comparisons and
exchanges, then the totals, for the student to set against the table.]])
# The shared libraries the program links become the package's dependencies, where Debian's
# tool for that is at hand; elsewhere the .deb is made without them.
find_program(BUBBLE_TRACE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(BUBBLE_TRACE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# The .deb says why lintian's one hardening tag does not apply to it.
set(CPACK_BUBBLE_TRACE_LINTIAN_OVERRIDES "${PROJECT_SOURCE_DIR}/packaging/lintian-overrides")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/deb-lintian-overrides.cmake")
# Each package carries the licence and the changelog, whether the install does or not, and the
# .deb its changelog in Debian's format.
set(CPACK_BUBBLE_TRACE_INSTALL_DOCS "${BUBBLE_TRACE_INSTALL_DOCS}")
set(CPACK_BUBBLE_TRACE_DOCS "${BUBBLE_TRACE_DOC_DIR}/copyright" "${BUBBLE_TRACE_DOC_DIR}/changelog.gz")
set(CPACK_BUBBLE_TRACE_DEBIAN_CHANGELOG "${BUBBLE_TRACE_DEBIAN_CHANGELOG}.gz")
set(CPACK_BUBBLE_TRACE_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
list(APPEND CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/package-documents.cmake")

# A cross build's .deb is for the machine it was built for, not the one that built it: it is
# labelled with Debian's name for the compiler's target, and its dependencies are read from the
# target's libraries, which Debian's cross packages keep beside the cross compiler. CPack's own
# run of dpkg-shlibdeps looks for them among the build machine's libraries, and fails;
# cmake/cross-package-depends.cmake runs it in its place, as cpack makes the .deb.
if(CMAKE_CROSSCOMPILING)
    find_program(BUBBLE_TRACE_DPKG_ARCHITECTURE dpkg-architecture)
    if(BUBBLE_TRACE_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
        execute_process(
            COMMAND "${BUBBLE_TRACE_DPKG_ARCHITECTURE}" -t "${CMAKE_LIBRARY_ARCHITECTURE}"
                    -qDEB_HOST_ARCH
            OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
        # The archive is named for the machine it is for too.
        set(CPACK_SYSTEM_NAME "${CMAKE_SYSTEM_NAME}-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
    endif()
    if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE STREQUAL "armhf")
        string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "\n\n" [[
This package is for ARMv7 and later: the Raspberry Pi 2, 3, 4, 5 and
Zero 2 on a 32-bit OS. The Pi 1, Zero and Zero W are ARMv6 and cannot
run it, though their OS says armhf too.]])
    endif()
    if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
        # CPack would label it with the build machine's architecture.
        message(STATUS "No .deb from this cross build: dpkg-architecture cannot name its target")
        list(REMOVE_ITEM CPACK_GENERATOR DEB)
    elseif(CPACK_DEBIAN_PACKAGE_ARCHITECTURE STREQUAL "armel")
        # The ARMv6 boards' Raspberry Pi OS calls itself armhf, so its dpkg refuses an armel
        # package; the archive's statically linked program runs there.
        message(STATUS "No .deb from this armel build, which no Raspberry Pi OS installs: "
            "cpack -G TGZ packs it")
        list(REMOVE_ITEM CPACK_GENERATOR DEB)
    else()
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
        if(BUBBLE_TRACE_DPKG_SHLIBDEPS)
            set(CPACK_BUBBLE_TRACE_DPKG_SHLIBDEPS "${BUBBLE_TRACE_DPKG_SHLIBDEPS}")
            set(CPACK_BUBBLE_TRACE_LIBRARY_DIRS ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
            list(APPEND CPACK_PRE_BUILD_SCRIPTS
                "${CMAKE_CURRENT_LIST_DIR}/cross-package-depends.cmake")
        endif()
    endif()
endif()

# What cpack makes by default, for the package checks: include(CPack) leaves CPACK_GENERATOR set
# to its list for source packages.
set(BUBBLE_TRACE_PACKAGE_GENERATORS ${CPACK_GENERATOR})
include(CPack)
