# The manual must render without a single warning, through groff and through man. Each check
# is registered where its tool is found.
set(manual ${PROJECT_SOURCE_DIR}/man/bubble-trace.1)
find_program(GROFF groff)
find_program(MAN man)
if(GROFF)
    add_test(NAME manual COMMAND ${GROFF} -man -ww -z ${manual})
    set_tests_properties(manual PROPERTIES FAIL_REGULAR_EXPRESSION ".")
else()
    message(STATUS "Manual check through groff not registered: groff was not found")
endif()
if(MAN)
    add_test(NAME manual-man
        COMMAND sh -c "${MAN} --warnings -l \"$1\" 2>&1 >/dev/null" sh ${manual})
    set_tests_properties(manual-man PROPERTIES FAIL_REGULAR_EXPRESSION ".")
else()
    message(STATUS "Manual check through man not registered: man was not found")
endif()
