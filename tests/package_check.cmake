# Makes one package of the build with cpack and checks what it holds: exactly the program, its
# manual page, its licence and its changelog, under bin/ and share/ (under usr/ in a .deb, with
# its lintian overrides), as every installed copy must show them, the program stripped, and for
# a .deb the version, the description, the architecture of the program and the configured
# contact as the maintainer.
# Called with -DGENERATOR=TGZ|DEB -DBUILD_DIR=... -DWORK_DIR=... -DINPUT=... -DEMULATOR=...
# -DVERSION=... -DDESCRIPTION=... -DCONTACT=... -DGZIP=... -DLICENSE=...
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/contents")
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G "${GENERATOR}"
                        --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
                RESULT_VARIABLE packed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT packed EQUAL 0)
    message(FATAL_ERROR "cpack -G ${GENERATOR} failed:\n${log}")
endif()

if(GENERATOR STREQUAL "TGZ")
    file(GLOB package "${WORK_DIR}/*.tar.gz")
    set(data "${package}")
    set(prefix "")
elseif(GENERATOR STREQUAL "DEB")
    file(GLOB package "${WORK_DIR}/*.deb")
    # A .deb is an ar archive of the package's control files and its data.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${package}"
                    WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE unpacked)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf control.tar.gz
                    WORKING_DIRECTORY "${WORK_DIR}")
    file(READ "${WORK_DIR}/control" control)
    foreach(field "Version: ${VERSION}" "Description: ${DESCRIPTION}" "Package: bubble-trace"
            "Maintainer: ${CONTACT}")
        string(FIND "\n${control}" "\n${field}\n" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the package's control file lacks \"${field}\":\n${control}")
        endif()
    endforeach()
    set(data "${WORK_DIR}/data.tar.gz")
    set(prefix "./usr/")
else()
    message(FATAL_ERROR "no check for packages of type ${GENERATOR}")
endif()
list(LENGTH package packages)
if(NOT packages EQUAL 1)
    message(FATAL_ERROR "expected one ${GENERATOR} package, found: ${package}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${data}"
                RESULT_VARIABLE listed OUTPUT_VARIABLE listing)
string(REPLACE "\n" ";" entries "${listing}")
set(files "")
foreach(entry IN LISTS entries)
    if(entry AND NOT entry MATCHES "/$")
        list(APPEND files "${entry}")
    endif()
endforeach()
list(SORT files)
set(expected "${prefix}bin/bubble-trace" "${prefix}share/doc/bubble-trace/changelog.gz"
    "${prefix}share/doc/bubble-trace/copyright" "${prefix}share/man/man1/bubble-trace.1.gz")
# A .deb also says why lintian's hardening tag does not apply to it.
if(GENERATOR STREQUAL "DEB")
    list(APPEND expected "${prefix}share/lintian/overrides/bubble-trace")
    list(SORT expected)
endif()
if(NOT listed EQUAL 0 OR NOT files STREQUAL expected)
    message(FATAL_ERROR "${package} holds\n  ${files}\ninstead of\n  ${expected}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${data}"
                WORKING_DIRECTORY "${WORK_DIR}/contents")
include("${CMAKE_CURRENT_LIST_DIR}/installed_tree.cmake")
check_installed_tree("${WORK_DIR}/contents/${prefix}" packaged)
set(program "${WORK_DIR}/contents/${prefix}bin/bubble-trace")
# A stripped program has no symbol table, so no section of that name, and, stripped as Debian
# strips, no compilers' notes either.
file(STRINGS "${program}" stripped_sections REGEX "^\\.(symtab|comment)$")
if(stripped_sections)
    message(FATAL_ERROR "the packaged program is not stripped: it has ${stripped_sections}")
endif()

# A .deb is labelled for the machine that its program is built for, as the program's ELF header
# names it: its machine, and for 32-bit ARM the flag of the hard-float calling convention.
if(GENERATOR STREQUAL "DEB")
    set(architecture_3e00 amd64)
    set(architecture_b700 arm64)
    set(architecture_2800 armel)
    set(architecture_2800_hard armhf)
    file(READ "${program}" machine OFFSET 18 LIMIT 2 HEX)
    if(machine STREQUAL "2800")
        file(READ "${program}" flags OFFSET 37 LIMIT 1 HEX)
        math(EXPR hard_float "0x${flags} & 0x04")
        if(hard_float)
            string(APPEND machine "_hard")
        endif()
    endif()
    set(field "Architecture: ${architecture_${machine}}")
    string(FIND "\n${control}" "\n${field}\n" at)
    if(NOT architecture_${machine} OR at EQUAL -1)
        message(FATAL_ERROR "the package's control file lacks \"${field}\" for the program's "
            "machine ${machine}:\n${control}")
    endif()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
