# Run by cpack once it has staged a package's files: every package carries the licence and the
# changelog, even from a build whose install leaves them out (BUBBLE_TRACE_INSTALL_DOCS off),
# and a .deb carries the changelog in Debian's format, made at build time from CHANGELOG, in
# place of CHANGELOG's own text.
set(docdir "${CPACK_BUBBLE_TRACE_DOCDIR}")
if(NOT IS_ABSOLUTE "${docdir}")
    set(docdir "${CPACK_PACKAGING_INSTALL_PREFIX}/${docdir}")
endif()
set(docdir "${CPACK_TEMPORARY_DIRECTORY}${docdir}")
set(permissions FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(NOT CPACK_BUBBLE_TRACE_INSTALL_DOCS)
    file(COPY ${CPACK_BUBBLE_TRACE_DOCS} DESTINATION "${docdir}" ${permissions})
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
    # Both are named changelog.gz; file(COPY) would keep a copy whose time stamp is the same.
    file(REMOVE "${docdir}/changelog.gz")
    file(COPY "${CPACK_BUBBLE_TRACE_DEBIAN_CHANGELOG}" DESTINATION "${docdir}" ${permissions})
endif()
