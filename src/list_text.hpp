#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text of a list, "v0, v1, ..., ", kept in step with the list while bubble sort
// exchanges neighbours, so that a pass line costs a few moves of text rather than the
// formatting of every value again. The values are formatted once, when the text is made;
// afterwards an exchange only moves text, and a run of exchanges at j, j + 1, ..., which
// carries one value rightwards, is moved in one piece.
class ListText {
public:
    // Formats the `count` values; a count of 0 or less gives the empty list.
    ListText(const std::int32_t* values, std::int32_t count);

    // The bytes a ListText of `count` values from 1 to `largest` holds, at most: its storage is
    // taken once, at its exact size, so this bounds it.
    static std::uint64_t storageNeeded(std::int32_t count, std::int32_t largest);

    // The values at positions j and j + 1 have been exchanged.
    void exchanged(std::int32_t j)
    {
        if (j == runEnd_) {
            runEnd_++;
        } else {
            startRun(j);
        }
    }

    // The list followed by a newline. The view lasts until the next call.
    std::string_view listLine();

    // "End of Pass #pass: ", the list, "compares =C, swaps = S" and a newline, in one
    // contiguous piece. The view lasts until the next call.
    std::string_view passLine(std::int32_t pass, std::int64_t compares, std::int64_t swaps);

private:
    void startRun(std::int32_t j);
    void moveRun();

    // The list's text stands between room for a pass line's head and room for its tail.
    std::string text_;
    // Where each value's text begins, with the end of the list's text as the last entry.
    std::vector<std::size_t> start_;
    // Exchanges runStart_, runStart_ + 1, ..., runEnd_ - 1 are not yet in the text.
    std::int64_t runStart_ = 0;
    std::int64_t runEnd_ = 0;
};
