# g++'s SLP vectorizer turns bubble sort's exchange into one 64-bit load and one 64-bit store
# of the pair; the next comparison's 64-bit load then overlaps that store at an offset, which
# defeats store-to-load forwarding on every step of a carried value and makes the loop 3 to 5
# times slower than the plain exchange that clang++ compiles. Sources with the textbook loop
# are compiled without it. Their loops, and with g++ the targets of their jumps, are also
# aligned to 64 bytes: a comparison loop that straddles a 64-byte boundary ran the best case at
# half speed.
function(bubble_trace_plain_exchange_loop)
    set_source_files_properties(${ARGN} PROPERTIES
        COMPILE_OPTIONS
        "-falign-loops=64;$<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize;-falign-jumps=64>")
endfunction()
