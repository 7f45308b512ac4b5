#pragma once

#include "line_output.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The text of a list, "v0, v1, ..., ", kept in step with the list while bubble sort
// exchanges neighbours, so that a pass line costs a few moves of text rather than the
// formatting of every value again. The values are formatted once, when the text is made;
// afterwards an exchange only moves text, and a run of exchanges at j, j + 1, ..., which
// carries one value rightwards, is moved in one piece.
//
// The text is kept in two parts: the unsorted front of the list, and the sorted end, which
// each pass line lengthens by the value that the pass settled at the front's end. So a pass
// that carries the first value all the way, as every pass over a descending list does, moves
// no text at all: the front just starts one value later. Both parts share one stretch of
// storage, the sorted end growing leftwards from its far side; once the front has crept an
// eighth of the list's length to the right, it is moved back in one piece.
class ListText {
public:
    // Formats the `count` values; a count of 0 or less gives the empty list.
    ListText(const std::int32_t* values, std::int32_t count);

    // The bytes a ListText of `count` values from 1 to `largest` holds, at most: its storage is
    // taken once, at its exact size, so this bounds it.
    static std::uint64_t storageNeeded(std::int32_t count, std::int32_t largest);

    // The values at positions j and j + 1 have been exchanged. After the k-th pass line, the
    // last k positions are settled: j + 1 stays below count - k.
    void exchanged(std::int32_t j)
    {
        if (j == runEnd_) {
            runEnd_++;
        } else {
            startRun(j);
        }
    }

    // The list followed by a newline. The pieces last until the next call.
    LinePieces listLine();

    // Ends a pass, which settles the last unsorted value, and gives "End of Pass #pass: ", the
    // list, "compares =C, swaps = S" and a newline. The pieces last until the next call.
    LinePieces passLine(std::int32_t pass, std::int64_t compares, std::int64_t swaps);

private:
    void startRun(std::int32_t j);
    void finishRun();
    void moveRun(std::int64_t first, std::int64_t passed);
    void settleLast();
    void settle(std::size_t at, std::size_t width);
    void moveFrontBack();
    [[nodiscard]] std::size_t sortedEnd() const;
    // Where the text of the value at unsorted position x begins.
    std::size_t& start(std::int64_t x) { return start_[static_cast<std::size_t>(base_ + x)]; }

    // Room for a pass line's head, the front's text, free room, the sorted end's text and room
    // for a pass line's tail. The sorted end grows leftwards from the fixed place sortedEnd().
    std::string text_;
    // The furthest right the front may start and still leave a chunk free before the sorted
    // end, however much of the list has been settled.
    std::size_t frontStartLimit_ = 0;
    // Where each unsorted value's text begins, from index base_ on, with the end of the front's
    // text as the entry after the last.
    std::vector<std::size_t> start_;
    std::int64_t base_ = 0;
    std::int64_t unsorted_ = 0;
    std::size_t sortedStart_ = 0;
    // Exchanges runStart_, runStart_ + 1, ..., runEnd_ - 1 are not yet in the text.
    std::int64_t runStart_ = 0;
    std::int64_t runEnd_ = 0;
};
