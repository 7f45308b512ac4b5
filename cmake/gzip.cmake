# bubble_trace_gzip(TARGET FILE...) makes FILE.gz beside each FILE at build time, as Debian
# wants installed documentation: gzip -9n, the most compression and no name or time stamp,
# so that the same file always gives the same bytes.
include_guard(GLOBAL)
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
