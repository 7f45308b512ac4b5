# How sources that hold the textbook loop are compiled. g++'s SLP vectorizer turns the exchange
# into one 64-bit load and store of the pair, and the next comparison's load then overlaps that
# store at an offset, which defeats store-to-load forwarding on every step of a carried value:
# the bare loop ran 7 to 10 times slower over a descending list, 3 to 4 times over a random one.
# The loops, and with g++ the targets of their jumps, are aligned to 64 bytes, so that where the
# linker happens to place them cannot slow them: unaligned, the traced run was up to 1.8 times
# slower with g++ and 1.1 times with clang++.
function(bubble_trace_plain_exchange_loop)
    set_source_files_properties(${ARGN} PROPERTIES
        COMPILE_OPTIONS
        "-falign-loops=64;$<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize;-falign-jumps=64>")
endfunction()
