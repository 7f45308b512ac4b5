#pragma once

#include "line_pieces.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The text of a list, "v0, v1, ..., ", kept in step with the list while bubble sort exchanges
// neighbours, so that a line costs a few moves of text rather than the formatting of every
// value again. The values are formatted only when the text is made: once to measure it, once to
// write it.
//
// The text is kept in two parts, which are a line's two pieces: the unsorted front and the
// sorted end. The sorted end ends at a fixed place and grows leftwards by the value that each
// pass line settles; free room lies between it and the front. Where each unsorted value's text
// begins is kept in a table, whose entries before the front's first are no longer used.
//
// A pass whose last run carried a value to the front's end closes the gap that value left from
// whichever side holds fewer values. Closed from the left, the front begins one value later; once
// it has drifted an eighth of the list's text, in bytes, to the right, it is moved back to where
// it began.
//
// A pending run is a run of exchanges at j, j + 1, ..., which carries one value rightwards and
// is not yet in the text. It is held in this object, whose member functions that the sort calls
// are all inline and which no call is given the address of, so that both compilers keep the run
// in registers through bubble sort's inner loop. It reaches the text, in one move, when it ends.
class ListText {
public:
    // Formats the `count` values; a count of 0 or less gives the empty list. A text larger than
    // this platform can hold throws std::bad_alloc.
    ListText(const std::int32_t* values, std::int32_t count)
        : text_(std::make_unique<IndexedText>(values, count))
    {
    }

    ListText(const ListText&) = delete;
    ListText& operator=(const ListText&) = delete;
    ListText(ListText&&) = delete;
    ListText& operator=(ListText&&) = delete;
    // Inline too: unwinding calls it.
    [[gnu::always_inline]] ~ListText() = default;

    // The bytes a ListText of `count` values holds at most, when no value's text is wider than
    // that of `widest`.
    static std::uint64_t storageNeeded(std::int32_t count, std::int32_t widest);
    // The bytes this one holds.
    [[nodiscard]] std::uint64_t storageHeld() const { return text_->storageHeld(); }

    // The values at positions j and j + 1 have been exchanged. After the k-th pass line, the
    // last k positions are settled: j + 1 stays below count - k.
    void exchanged(std::int32_t j)
    {
        // A run mostly carries on: that is laid out as the straight path.
        if (__builtin_expect(static_cast<long>(j == runEnd_), 1) == 1) {
            runEnd_++;
            return;
        }
        if (runEnd_ > runStart_) {
            text_->moveRun(runStart_, runEnd_ - runStart_);
        }
        runStart_ = j;
        runEnd_ = j + 1;
    }

    // The list followed by a newline. The pieces last until the next call.
    LinePieces listLine()
    {
        const LinePieces line = text_->listLine(runStart_, runEnd_ - runStart_);
        runStart_ = runEnd_;
        return line;
    }

    // Ends a pass, which settles the last unsorted value, and gives "End of Pass #pass: ", the
    // list, "compares =C, swaps = S" and a newline. The pieces last until the next call.
    LinePieces passLine(std::int32_t pass, std::int64_t compares, std::int64_t swaps)
    {
        const LinePieces line
            = text_->passLine(runStart_, runEnd_ - runStart_, pass, compares, swaps);
        runStart_ = runEnd_;
        return line;
    }

private:
    // The list's text in its two parts, and where each unsorted value's text begins. A pending
    // run is given to it as its first position and the number of values it carried its value
    // past.
    class IndexedText {
    public:
        IndexedText(const std::int32_t* values, std::int32_t count);
        [[nodiscard]] std::uint64_t storageHeld() const;
        void moveRun(std::int64_t first, std::int64_t passed) noexcept;
        LinePieces listLine(std::int64_t first, std::int64_t passed);
        LinePieces passLine(std::int64_t first, std::int64_t passed, std::int32_t pass,
            std::int64_t compares, std::int64_t swaps);

    private:
        void finishRun(std::int64_t first, std::int64_t passed);
        void settleLast(std::int64_t first, std::int64_t passed);
        void joinSortedEnd(const char* at, std::size_t width);
        void moveFrontBack();
        char* sortedEnd();
        // Where the text of the value at unsorted position x begins; the entry after the last
        // unsorted value's is where the front's text ends.
        char*& textStart(std::int64_t x)
        {
            return textStarts_[static_cast<std::size_t>(frontEntry_ + x)];
        }

        // Room for a pass line's head, the front's text, free room, the sorted end's text and
        // room for a pass line's tail.
        std::vector<char> chars_;
        std::vector<char*> textStarts_;
        // The entry in textStarts_ of the front's first value.
        std::int64_t frontEntry_ = 0;
        std::int64_t unsorted_ = 0;
        char* sortedStart_ = nullptr;
        // The furthest right the front may begin and still leave a chunk of free room before
        // the sorted end, however much of the list has been settled.
        char* frontStartLimit_ = nullptr;
    };

    std::unique_ptr<IndexedText> text_;
    // Exchanges runStart_, runStart_ + 1, ..., runEnd_ - 1 are pending.
    std::int64_t runStart_ = 0;
    std::int64_t runEnd_ = 0;
};
