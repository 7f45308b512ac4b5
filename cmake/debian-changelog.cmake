# Run at build time: writes the changelog in Debian's format, which a .deb of a package that is
# its own upstream must carry, from CHANGELOG, the project's own for people. There each entry
# is headed "VERSION (YYYY-MM-DD)" at the start of a line, with its changes below, each line
# indented; the text before the first heading is left out. Every entry is signed by CONTACT,
# who makes the package, at noon UTC of its day. The newest entry must be for VERSION, the
# version of project(), so that the package's changelog never lags behind its version.
# Called with -DCHANGELOG=... -DOUTPUT=... -DPACKAGE=... -DVERSION=... -DCONTACT=...
cmake_minimum_required(VERSION 3.18)

# Read whole and split at line ends by hand, with ";" and "[" set aside, so that no line is
# taken for a list of several.
file(READ "${CHANGELOG}" text)
string(ASCII 30 semicolon)
string(ASCII 31 bracket)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "[" "${bracket}" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(heading "^([0-9][0-9A-Za-z.+~-]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(day_names Sun Mon Tue Wed Thu Fri Sat)
# Sakamoto's method: the day of the week of a Gregorian date, 0 for a Sunday.
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)

# The signature that ends an entry of Debian's changelog, for the date YEAR-MONTH-DAY.
function(trailer year month day out)
    string(REGEX REPLACE "^0" "" month "${month}")
    string(REGEX REPLACE "^0" "" day "${day}")
    if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
        message(FATAL_ERROR "${CHANGELOG}: ${year}-${month}-${day} is not a date")
    endif()
    math(EXPR index "${month} - 1")
    list(GET month_offsets ${index} offset)
    list(GET month_names ${index} month_name)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    list(GET day_names ${weekday} day_name)
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${out} " -- ${CONTACT}  ${day_name}, ${day} ${month_name} ${year} 12:00:00 +0000"
        PARENT_SCOPE)
endfunction()

# Ends the entry being written: its changes without the blank lines around them, and its
# signature.
macro(entry_end)
    string(REGEX REPLACE "^\n+" "" body "${body}")
    string(REGEX REPLACE "\n+$" "" body "${body}")
    string(APPEND debian "\n\n${body}\n\n${signature}\n")
endmacro()

set(debian "")
set(body "")
set(newest "")
set(signature "")
foreach(line IN LISTS lines)
    if(line MATCHES "${heading}")
        set(version "${CMAKE_MATCH_1}")
        set(date "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}")
        if(signature)
            entry_end()
        endif()
        if(newest STREQUAL "")
            set(newest "${version}")
        else()
            string(APPEND debian "\n")
        endif()
        string(APPEND debian "${PACKAGE} (${version}) unstable; urgency=medium")
        trailer(${date} signature)
        set(body "")
    elseif(signature)
        if(NOT line STREQUAL "" AND NOT line MATCHES "^  ")
            message(FATAL_ERROR "${CHANGELOG}: a change is not indented by two blanks: ${line}")
        endif()
        string(APPEND body "${line}\n")
    endif()
endforeach()
if(newest STREQUAL "")
    message(FATAL_ERROR "${CHANGELOG} has no entry headed \"VERSION (YYYY-MM-DD)\"")
endif()
if(NOT newest STREQUAL VERSION)
    message(FATAL_ERROR "${CHANGELOG}'s newest entry is for ${newest}, but project() says "
        "${VERSION}: the newest entry must be for the project's version")
endif()
entry_end()
string(REPLACE "${semicolon}" ";" debian "${debian}")
string(REPLACE "${bracket}" "[" debian "${debian}")
file(WRITE "${OUTPUT}" "${debian}")
