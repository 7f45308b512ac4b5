# Run by cpack once it has staged a cross build's files: the .deb's dependencies, which
# dpkg-shlibdeps reads from the staged program and the target's libraries. It names the packages
# of those libraries as the build machine has them, "libc6:arm64" or "libgcc-s1-arm64-cross";
# the target's own packages are "libc6" and "libgcc-s1". Without them the .deb is made with
# none, and says so.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(search "")
foreach(directory IN LISTS CPACK_BUBBLE_TRACE_LIBRARY_DIRS)
    list(APPEND search "-l${directory}")
endforeach()
# dpkg-shlibdeps wants a source package around the files it reads, as CPack gives it.
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/control" "")
execute_process(COMMAND "${CPACK_BUBBLE_TRACE_DPKG_SHLIBDEPS}" ${search} -O
                        "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/bubble-trace"
                WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}"
                RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${CPACK_TEMPORARY_DIRECTORY}/debian")
if(NOT status EQUAL 0 OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
    message(WARNING "The .deb has no dependencies: dpkg-shlibdeps failed:\n${errors}")
    return()
endif()
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" depends "${CMAKE_MATCH_1}")
string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
