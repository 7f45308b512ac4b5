# Run by the uninstall target: removes the files listed in INSTALLED_FILES (the install's list),
# and that list, then, of the directories listed in MADE_DIRECTORIES (the project's own that an
# install made), those that held those files and are left empty. No other directory is touched:
# not a standard one such as bin, not one that was there before the install, not the prefix nor
# any above it. Called with -DINSTALLED_FILES=... -DMADE_DIRECTORIES=...; DESTDIR in the
# environment is prepended to every path, as the install prepends it.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${INSTALLED_FILES}")
    message(FATAL_ERROR "Nothing to uninstall: ${INSTALLED_FILES} is missing, so this build was "
        "never installed")
endif()

file(STRINGS "${INSTALLED_FILES}" installed)
set(emptied "")
foreach(file IN LISTS installed)
    set(file "$ENV{DESTDIR}${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
    else()
        message(STATUS "Already gone: ${file}")
    endif()
    get_filename_component(directory "${file}" DIRECTORY)
    list(APPEND emptied "${directory}")
endforeach()
# Those paths are no longer this build's to remove.
file(REMOVE "${INSTALLED_FILES}")

if(NOT EXISTS "${MADE_DIRECTORIES}")
    return()
endif()
file(STRINGS "${MADE_DIRECTORIES}" made)
list(REMOVE_DUPLICATES made)
# Deepest first, so that a directory of the project's inside another is removed before it.
list(SORT made ORDER DESCENDING)
set(still_made "")
foreach(directory IN LISTS made)
    set(removed 1)
    if(directory IN_LIST emptied)
        # rmdir removes a directory only when it is empty, in one step.
        execute_process(COMMAND rmdir -- "${directory}" RESULT_VARIABLE removed ERROR_QUIET)
    endif()
    if(removed EQUAL 0)
        message(STATUS "Removing ${directory}")
    else()
        list(APPEND still_made "${directory}")
    endif()
endforeach()
if(still_made)
    list(JOIN still_made "\n" still_made)
    file(WRITE "${MADE_DIRECTORIES}" "${still_made}\n")
else()
    file(REMOVE "${MADE_DIRECTORIES}")
endif()
