# Installs the build into a prefix that already holds some directories, makes a package from the
# same build, as the README goes on to do, runs the uninstall target, and checks that no file of
# the install is left and that exactly the directories that should stay are there: the prefix,
# every directory that was there before, and the standard ones the install made, but not the
# project's own that it made.
# Called with -DBUILD_DIR=... -DPREFIX=... (a prefix whose name has a space) -DWORK_DIR=...

# Each case: the directories there before the install, then those there after the uninstall,
# each set joined by "|".
set(standard "bin|share|share/doc|share/man|share/man/man1")
set(cases
    "bin|share/man/man1" "${standard}"
    "share/doc/bubble-trace" "${standard}|share/doc/bubble-trace")

function(directories_under root out)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
    set(directories "")
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${root}/${entry}")
            list(APPEND directories "${entry}")
        elseif(EXISTS "${root}/${entry}" OR IS_SYMLINK "${root}/${entry}")
            message(FATAL_ERROR "the uninstall left ${root}/${entry}")
        endif()
    endforeach()
    list(SORT directories)
    set(${out} "${directories}" PARENT_SCOPE)
endfunction()

list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(before_at RANGE 0 ${last} 2)
    math(EXPR after_at "${before_at} + 1")
    list(GET cases ${before_at} before)
    list(GET cases ${after_at} after)
    string(REPLACE "|" ";" before "${before}")
    string(REPLACE "|" ";" after "${after}")
    list(SORT after)

    file(REMOVE_RECURSE "${PREFIX}")
    foreach(directory IN LISTS before)
        file(MAKE_DIRECTORY "${PREFIX}/${directory}")
    endforeach()
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                    RESULT_VARIABLE installed OUTPUT_QUIET)
    file(STRINGS "${BUILD_DIR}/install_manifest.txt" files)
    if(NOT installed EQUAL 0 OR NOT files)
        message(FATAL_ERROR "the install failed or listed no file: ${installed}")
    endif()

    execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G TGZ
                            --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
                    RESULT_VARIABLE packed OUTPUT_QUIET)
    if(NOT packed EQUAL 0)
        message(FATAL_ERROR "cpack failed: ${packed}")
    endif()

    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target uninstall
                    RESULT_VARIABLE uninstalled OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT uninstalled EQUAL 0)
        message(FATAL_ERROR "the uninstall failed:\n${log}")
    endif()
    foreach(file IN LISTS files)
        if(EXISTS "${file}")
            message(FATAL_ERROR "the uninstall left ${file}")
        endif()
    endforeach()
    if(NOT IS_DIRECTORY "${PREFIX}")
        message(FATAL_ERROR "the uninstall removed the prefix ${PREFIX}")
    endif()
    directories_under("${PREFIX}" left)
    if(NOT left STREQUAL after)
        message(FATAL_ERROR "with ${before} there before the install, the uninstall left\n  "
            "${left}\ninstead of\n  ${after}\n${log}")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}" "${WORK_DIR}")
