# The manual page, with the version of project() written into it. This configured copy is the
# one installed, packaged and checked.
include_guard(GLOBAL)
set(BUBBLE_TRACE_MANUAL "${PROJECT_BINARY_DIR}/man/bubble-trace.1")
configure_file("${PROJECT_SOURCE_DIR}/man/bubble-trace.1.in" "${BUBBLE_TRACE_MANUAL}" @ONLY)
