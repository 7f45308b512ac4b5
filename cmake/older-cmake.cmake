# What the plain build needs from a CMake older than the presets' 3.25, down to 3.18.
include_guard(GLOBAL)

# Before CMake 3.19, $<CONFIG:...> takes a single configuration. In the usage requirements of
# the targets named, a list of them is spelled again as an $<OR:...> of one $<CONFIG:...> each.
function(bubble_trace_config_lists_for_old_cmake)
    if(NOT CMAKE_VERSION VERSION_LESS 3.19)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        foreach(property INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS
                INTERFACE_LINK_OPTIONS)
            get_target_property(value ${target} ${property})
            if(NOT value)
                continue()
            endif()
            set(previous "")
            while(NOT value STREQUAL previous)
                set(previous "${value}")
                string(REGEX REPLACE "\\$<CONFIG:([^,>]*),([^>]*)>"
                    "$<OR:$<CONFIG:\\1>,$<CONFIG:\\2>>" value "${value}")
            endwhile()
            set_property(TARGET ${target} PROPERTY ${property} "${value}")
        endforeach()
    endforeach()
endfunction()
