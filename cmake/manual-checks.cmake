# The manual must render without a single warning, through groff and through man, and man must
# show it with the version of project(). Each check is registered where its tool is found.
include(cmake/manual.cmake)
find_program(GROFF groff)
find_program(MAN man)
if(GROFF)
    add_test(NAME manual COMMAND ${GROFF} -man -ww -z ${BUBBLE_TRACE_MANUAL})
    set_tests_properties(manual PROPERTIES FAIL_REGULAR_EXPRESSION ".")
else()
    message(STATUS "Manual check through groff not registered: groff was not found")
endif()
if(MAN)
    add_test(NAME manual-man
        COMMAND sh -c "${MAN} --warnings -l \"$1\" 2>&1 >/dev/null" sh ${BUBBLE_TRACE_MANUAL})
    set_tests_properties(manual-man PROPERTIES FAIL_REGULAR_EXPRESSION ".")
    string(REPLACE "." "\\." version_pattern "bubble-trace ${PROJECT_VERSION}")
    add_test(NAME manual-version COMMAND ${MAN} -l ${BUBBLE_TRACE_MANUAL})
    set_tests_properties(manual-version PROPERTIES
        ENVIRONMENT "MANPAGER=cat;MANWIDTH=80"
        PASS_REGULAR_EXPRESSION "\n${version_pattern} +[0-9-]+ +BUBBLE-TRACE\\(1\\)")
else()
    message(STATUS "Manual checks through man not registered: man was not found")
endif()
