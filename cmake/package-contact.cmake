# Who makes the packages: the .deb's maintainer and the signer of the changelog's entries.
include_guard(GLOBAL)
set(BUBBLE_TRACE_PACKAGE_CONTACT "The bubble-trace developers <bubble-trace@example.org>"
    CACHE STRING "Who made the packages, as \"Name <address>\": the .deb's maintainer")
