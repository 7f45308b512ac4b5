# The manual page and the documents installed with it, the licence and the history, each made
# at configure time from the sources and the version of project(), and compressed at build time.
include_guard(GLOBAL)

# Who makes the packages: the .deb's maintainer and the signer of the changelog's entries.
set(BUBBLE_TRACE_PACKAGE_CONTACT "The bubble-trace developers <bubble-trace@example.org>"
    CACHE STRING "Who made the packages, as \"Name <address>\": the .deb's maintainer")

# bubble_trace_gzip(TARGET FILE...) makes FILE.gz beside each FILE at build time, as Debian
# wants installed documentation: gzip -9n, the most compression and no name or time stamp,
# so that the same file always gives the same bytes.
find_program(BUBBLE_TRACE_GZIP gzip REQUIRED)
function(bubble_trace_gzip target)
    set(compressed "")
    foreach(file IN LISTS ARGN)
        add_custom_command(OUTPUT "${file}.gz"
            COMMAND "${BUBBLE_TRACE_GZIP}" -9nkf "${file}"
            DEPENDS "${file}"
            COMMENT "Compressing ${file}"
            VERBATIM)
        list(APPEND compressed "${file}.gz")
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${compressed})
endfunction()

# The manual page, with the version of project() written into it. This configured copy is the
# one checked; its compressed copy, bubble-trace.1.gz, is the one installed and packaged.
set(BUBBLE_TRACE_MANUAL "${PROJECT_BINARY_DIR}/man/bubble-trace.1")
configure_file("${PROJECT_SOURCE_DIR}/man/bubble-trace.1.in" "${BUBBLE_TRACE_MANUAL}" @ONLY)
bubble_trace_gzip(bubble_trace_manual "${BUBBLE_TRACE_MANUAL}")

# The licence and the history, where Debian wants them in share/doc/bubble-trace: the licence in
# Debian's machine-readable copyright format, made from LICENSE, and CHANGELOG as it is. An
# install carries them unless BUBBLE_TRACE_INSTALL_DOCS is off, as a distribution's build that
# installs its own has it; the packages always carry them, and a .deb carries in the
# changelog's place the changelog in Debian's format, made from CHANGELOG and signed by the
# configured contact.
option(BUBBLE_TRACE_INSTALL_DOCS
    "Install the licence and the changelog in the project's own directory of share/doc" ON)
set(BUBBLE_TRACE_DOC_DIR "${PROJECT_BINARY_DIR}/doc")

file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\" followed by its terms")
endif()
set(holders "${CMAKE_MATCH_1}")
# In that format the terms are a field: each line indented by one space, a blank line as " .".
string(REGEX REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " terms " ${terms}")
file(CONFIGURE OUTPUT "${BUBBLE_TRACE_DOC_DIR}/copyright" CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@

Files: *
Copyright: @holders@
License: Expat
@terms@
]] @ONLY)

configure_file("${PROJECT_SOURCE_DIR}/CHANGELOG" "${BUBBLE_TRACE_DOC_DIR}/changelog" COPYONLY)
set(BUBBLE_TRACE_DEBIAN_CHANGELOG "${BUBBLE_TRACE_DOC_DIR}/deb/changelog")
add_custom_command(OUTPUT "${BUBBLE_TRACE_DEBIAN_CHANGELOG}"
    COMMAND "${CMAKE_COMMAND}" "-DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG"
            "-DOUTPUT=${BUBBLE_TRACE_DEBIAN_CHANGELOG}" "-DPACKAGE=${PROJECT_NAME}"
            "-DVERSION=${PROJECT_VERSION}" "-DCONTACT=${BUBBLE_TRACE_PACKAGE_CONTACT}"
            -P "${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG" "${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake"
    COMMENT "Writing the changelog in Debian's format"
    VERBATIM)
bubble_trace_gzip(bubble_trace_changelog
    "${BUBBLE_TRACE_DOC_DIR}/changelog" "${BUBBLE_TRACE_DEBIAN_CHANGELOG}")
