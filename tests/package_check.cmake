# Makes one package of the build with cpack and checks what it holds: exactly the program, its
# manual page, its licence and its changelog (in Debian's format in a .deb), whether the build
# installs the docs or not, under bin/ and share/ (under usr/ in a .deb, with its lintian
# overrides), as every installed copy must show them, the program stripped, and for
# a .deb the version, the description, the architecture of the program and the configured
# contact as the maintainer; that the program is built hardened; and that a .deb depends on
# the packages of the machine it is for.
# Called with -DGENERATOR=TGZ|DEB -DBUILD_DIR=... -DWORK_DIR=... -DINPUT=... -DEMULATOR=...
# -DVERSION=... -DDESCRIPTION=... -DCONTACT=... -DGZIP=... -DLICENSE=... -DREADELF=...
# -DCHANGELOG=... -DSTATIC=ON|OFF (whether the program is linked statically) -DFLAGS=... (the
# flags it was compiled and linked with)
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
if(GENERATOR STREQUAL "DEB")
    set(changelog_format DEBIAN_CHANGELOG)
else()
    set(changelog_format "")
endif()
check_installed_tree("${WORK_DIR}/contents/${prefix}" packaged ${changelog_format})
set(program "${WORK_DIR}/contents/${prefix}bin/bubble-trace")
# A stripped program has no symbol table, so no section of that name, and, stripped as Debian
# strips, no compilers' notes either.
file(STRINGS "${program}" stripped_sections REGEX "^\\.(symtab|comment)$")
if(stripped_sections)
    message(FATAL_ERROR "the packaged program is not stripped: it has ${stripped_sections}")
endif()

if(NOT READELF)
    message(FATAL_ERROR "no readelf to read the packaged program with")
endif()

# The program's machine, as its ELF header names it, and for 32-bit ARM the flag of the
# hard-float calling convention.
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
set(architecture "${architecture_${machine}}")

# A 32-bit ARM program runs only on the processors its build attributes allow: Debian's armhf
# is ARMv7 with Thumb-2, which the Raspberry Pi 1, Zero and Zero W lack; armel must stay within
# ARMv6 (the Pi 1's ARM1176) and without Thumb-2, which ARMv6 has only in its later cores.
if(architecture MATCHES "^arm(el|hf)$")
    execute_process(COMMAND "${READELF}" -A "${program}"
                    RESULT_VARIABLE read OUTPUT_VARIABLE attributes ERROR_VARIABLE errors)
    if(NOT read EQUAL 0 OR NOT attributes MATCHES "Tag_CPU_arch: ([^\n]+)")
        message(FATAL_ERROR "${READELF} -A shows no Tag_CPU_arch for the ${architecture} "
            "program:\n${attributes}${errors}")
    endif()
    set(cpu "${CMAKE_MATCH_1}")
    if(architecture STREQUAL "armhf" AND NOT cpu STREQUAL "v7")
        message(FATAL_ERROR "the armhf program is built for ${cpu}, not v7:\n${attributes}")
    endif()
    if(architecture STREQUAL "armel")
        if(NOT cpu MATCHES "^(v4|v4T|v5T|v5TE|v5TEJ|v6|v6K|v6KZ)$")
            message(FATAL_ERROR "the armel program is built for ${cpu}, which is not ARMv6 or "
                "earlier:\n${attributes}")
        endif()
        if(attributes MATCHES "Tag_THUMB_ISA_use: Thumb-2")
            message(FATAL_ERROR "the armel program uses Thumb-2, which the ARM1176 lacks:\n"
                "${attributes}")
        endif()
    endif()
endif()

# A .deb is labelled for the machine that its program is built for; an armhf one says that it is
# not for every 32-bit Raspberry Pi.
if(GENERATOR STREQUAL "DEB")
    set(field "Architecture: ${architecture}")
    string(FIND "\n${control}" "\n${field}\n" at)
    if(NOT architecture_${machine} OR at EQUAL -1)
        message(FATAL_ERROR "the package's control file lacks \"${field}\" for the program's "
            "machine ${machine}:\n${control}")
    endif()
    if(architecture STREQUAL "armhf" AND NOT control MATCHES "\n [^\n]*for ARMv7 and later")
        message(FATAL_ERROR "the armhf package's description does not say that it is for ARMv7 "
            "and later:\n${control}")
    endif()
endif()

# The hardening that the packaged program shows in its ELF file: a relocation table that turns
# read-only (a GNU_RELRO segment) once it is bound whole at start-up (BIND_NOW, in FLAGS or as
# NOW in FLAGS_1), and a stack protector, whose canaries call the C library's
# __stack_chk_fail when they find the stack overwritten. GNU readelf and llvm-readelf both read
# any machine's ELF files, and write these entries a little differently. The dev builds do not
# optimise, so they have no fortified calls to look for. A static program has no dynamic
# section and imports nothing, so for it the build's own flags stand in for those two, and it
# must need no interpreter, that is no dynamic loader and none of the machine's libraries.
execute_process(COMMAND "${READELF}" -W --segments --dynamic --dyn-syms "${program}"
                RESULT_VARIABLE read OUTPUT_VARIABLE elf ERROR_VARIABLE elf_errors)
if(NOT read EQUAL 0)
    message(FATAL_ERROR "${READELF} cannot read the packaged program:\n${elf_errors}")
endif()
set(unhardened "")
if(NOT elf MATCHES "\n +GNU_RELRO ")
    list(APPEND unhardened "no GNU_RELRO segment (-z relro)")
endif()
if(STATIC)
    if(elf MATCHES "\n +INTERP ")
        list(APPEND unhardened "an interpreter, though it is linked statically")
    endif()
    # Of flags that contradict each other, the last one given counts.
    string(REGEX MATCHALL "-f(no-)?stack-protector(-[a-z]+)?" protectors " ${FLAGS}")
    string(REGEX MATCHALL "-z[ ,](now|lazy)" bindings " ${FLAGS}")
    list(INSERT protectors 0 none)
    list(INSERT bindings 0 none)
    list(GET protectors -1 protector)
    list(GET bindings -1 binding)
    if(NOT protector MATCHES "^-fstack-protector-(strong|all)$")
        list(APPEND unhardened "no -fstack-protector-strong among the build's flags: ${FLAGS}")
    endif()
    if(NOT binding MATCHES "now$")
        list(APPEND unhardened "no -z now among the build's flags: ${FLAGS}")
    endif()
else()
    if(NOT elf MATCHES "\\(FLAGS\\)[^\n]* BIND_NOW[ \n]"
            AND NOT elf MATCHES "\\(FLAGS_1\\)[^\n]* NOW[ \n]")
        list(APPEND unhardened "no BIND_NOW in the dynamic section (-z now)")
    endif()
    if(NOT elf MATCHES " UND __stack_chk_fail[@ \n]")
        list(APPEND unhardened
            "no __stack_chk_fail among the imported symbols (-fstack-protector-strong)")
    endif()
endif()
if(unhardened)
    string(REPLACE ";" "\n  " unhardened "${unhardened}")
    message(FATAL_ERROR "the packaged program is not hardened:\n  ${unhardened}\n${elf}")
endif()

# A .deb depends on the packages of the machine it is for, by the names its dpkg knows: each
# alternative of each entry a plain package name, with or without a version, never a build
# machine's cross package ("libgcc-s1-arm64-cross") or a name qualified with an architecture
# ("libc6:arm64"), which no target's dpkg can find. The C library's package is always among
# them, and those of the C++ runtime's libraries that the program links.
if(GENERATOR STREQUAL "DEB")
    if(NOT "\n${control}" MATCHES "\nDepends: ([^\n]+)")
        message(FATAL_ERROR "the package's control file names no dependencies:\n${control}")
    endif()
    string(REPLACE "," ";" depends "${CMAKE_MATCH_1}")
    set(named "")
    foreach(entry IN LISTS depends)
        if(entry MATCHES "^ *$")
            message(FATAL_ERROR "the package's dependencies hold an empty entry:\n${control}")
        endif()
        string(REPLACE "|" ";" alternatives "${entry}")
        foreach(alternative IN LISTS alternatives)
            string(STRIP "${alternative}" alternative)
            set(name "")
            if(alternative MATCHES
                    "^([a-z0-9][a-z0-9+.-]+)( \\((<<|<=|=|>=|>>) [0-9][A-Za-z0-9.+~:-]*\\))?$")
                set(name "${CMAKE_MATCH_1}")
            endif()
            if(NOT name OR name MATCHES "-cross$")
                message(FATAL_ERROR "the package depends on \"${alternative}\", which is not "
                    "the name of a package of the machine it is for:\n${control}")
            endif()
            list(APPEND named "${name}")
        endforeach()
    endforeach()
    set(package_of_libc.so.6 libc6)
    set(package_of_libstdc++.so.6 libstdc++6)
    set(package_of_libgcc_s.so.1 libgcc-s1)
    foreach(library libc.so.6 libstdc++.so.6 libgcc_s.so.1)
        string(FIND "${elf}" "[${library}]" needed)
        list(FIND named "${package_of_${library}}" depended)
        if((library STREQUAL "libc.so.6" OR NOT needed EQUAL -1) AND depended EQUAL -1)
            message(FATAL_ERROR "the package does not depend on ${package_of_${library}}, "
                "which holds ${library}:\n${control}")
        endif()
    endforeach()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
