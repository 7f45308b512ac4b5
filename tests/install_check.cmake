# Installs the build into an empty prefix, checks that it installed the program, its manual, and
# unless DOCS is off its licence and its changelog, as every installed copy must show them, and
# runs the program. Called with -DBUILD_DIR=... -DPREFIX=... -DINPUT=... -DEMULATOR=...
# -DVERSION=... -DCONTACT=... -DGZIP=... -DLICENSE=... -DCHANGELOG=... -DDOCS=ON|OFF
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "install failed")
endif()

set(files bin/bubble-trace share/man/man1/bubble-trace.1.gz)
if(DOCS)
    list(APPEND files share/doc/bubble-trace/copyright share/doc/bubble-trace/changelog.gz)
    set(docs "")
else()
    set(docs NO_DOCS)
endif()
foreach(file IN LISTS files)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "${file} was not installed")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/installed_tree.cmake")
check_installed_tree("${PREFIX}" installed ${docs})
file(REMOVE_RECURSE "${PREFIX}")
