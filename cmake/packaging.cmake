# Packages for machines without a compiler: `cpack` in a build folder makes a .tar.gz to unpack
# under a prefix and a .deb for Debian and its derivatives, each holding what the install rules
# install. Name, version and description come from project().
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "The bubble-trace developers")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR "")

# bin/ and share/ at the top of the archive, so that it unpacks straight into a prefix.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The shared libraries the program links become the package's dependencies, where Debian's
# tool for that is at hand; elsewhere the .deb is made without them.
find_program(BUBBLE_TRACE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(BUBBLE_TRACE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
