# Packages for machines without a compiler: `cpack` in a build folder makes a .tar.gz to unpack
# under a prefix and a .deb for Debian and its derivatives, each holding what the install rules
# install, the program stripped. Name, version and summary come from project().
include(cmake/package-contact.cmake)
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${BUBBLE_TRACE_PACKAGE_CONTACT}")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)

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
if(CMAKE_CROSSCOMPILING)
    include(cmake/cross-package.cmake)
endif()

include(CPack)
