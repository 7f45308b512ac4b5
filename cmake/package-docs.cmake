# The licence and the history, where Debian wants them in share/doc/bubble-trace: the licence in
# Debian's machine-readable copyright format, made from LICENSE, and the changelog of a package
# that is its own upstream, signed by the configured contact. Both packages and the install carry
# them.
include(cmake/gzip.cmake)
include(cmake/package-contact.cmake)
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

configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog" "${BUBBLE_TRACE_DOC_DIR}/changelog"
    @ONLY)
bubble_trace_gzip(bubble_trace_changelog "${BUBBLE_TRACE_DOC_DIR}/changelog")
