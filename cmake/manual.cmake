# The manual page, with the version of project() written into it. This configured copy is the
# one checked; its compressed copy, bubble-trace.1.gz, is the one installed and packaged.
include_guard(GLOBAL)
include(cmake/gzip.cmake)
set(BUBBLE_TRACE_MANUAL "${PROJECT_BINARY_DIR}/man/bubble-trace.1")
configure_file("${PROJECT_SOURCE_DIR}/man/bubble-trace.1.in" "${BUBBLE_TRACE_MANUAL}" @ONLY)
bubble_trace_gzip(bubble_trace_manual "${BUBBLE_TRACE_MANUAL}")
