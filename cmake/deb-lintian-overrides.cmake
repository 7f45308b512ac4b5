# Run by cpack once it has staged the files of a .deb: adds the package's lintian overrides,
# which belong to the .deb alone, not to the install or the archive.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(overrides "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_BUBBLE_TRACE_LINTIAN_OVERRIDES}" "${overrides}/${CPACK_PACKAGE_NAME}")
file(CHMOD "${overrides}/${CPACK_PACKAGE_NAME}"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
