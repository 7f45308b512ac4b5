#pragma once

#include "line_output.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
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
//
// At first the front lies right against the sorted end, so that a line is one piece and goes
// out in a plain write(2). It stays so while keeping it costs little: a pass that carries a
// value to the front's end then moves the whole run, however long. Once the moves needed to
// keep it exceed what the lines save, as over a descending list, the front is moved away from
// the sorted end for good and the pass closes the gap from the shorter side, as above.
//
// The run of exchanges not yet in the text is held here, with the place of the first unsorted
// value's entry in the table of where each value's text begins; the text and that table are in
// storage of its own. No call ever takes this object's address, so the compiler keeps the run in
// registers through bubble sort's inner loop, which then stores nothing but the exchange itself:
// hence everything here is inline, the destructor too (unwinding calls it), and a run that
// carries on is the path laid out straight. A run that ends is handed over as the place of its
// first value's entry, so that moving it starts from loads of its text's addresses, with nothing
// to look up first.
class ListText {
public:
    // Whether the line starts in one piece, kept while that costs little, or in two.
    enum class Layout { wholeWhileCheap, split };

    // Formats the `count` values; a count of 0 or less gives the empty list.
    ListText(
        const std::int32_t* values, std::int32_t count, Layout layout = Layout::wholeWhileCheap)
        : storage_(std::make_unique<Storage>(values, count, layout))
        , starts_(storage_->starts())
    {
    }

    ListText(const ListText&) = delete;
    ListText& operator=(const ListText&) = delete;
    ListText(ListText&&) = default;
    ListText& operator=(ListText&&) = default;
    [[gnu::always_inline]] ~ListText() = default;

    // The bytes a ListText of `count` values from 1 to `largest` holds, at most: its storage is
    // taken once, at its exact size, so this bounds it.
    static std::uint64_t storageNeeded(std::int32_t count, std::int32_t largest);

    // The values at positions j and j + 1 have been exchanged. After the k-th pass line, the
    // last k positions are settled: j + 1 stays below count - k.
    void exchanged(std::int32_t j)
    {
        if (__builtin_expect(j - runEnd_, 0) == 0) {
            runEnd_++;
            return;
        }
        if (runEnd_ > runStart_) {
            Storage::moveRun(starts_ + runStart_, runEnd_ - runStart_);
        }
        runStart_ = j;
        runEnd_ = j + 1;
    }

    // The list followed by a newline. The pieces last until the next call.
    LinePieces listLine()
    {
        const LinePieces line = storage_->listLine(runStart_, runEnd_ - runStart_);
        runStart_ = runEnd_;
        return line;
    }

    // Ends a pass, which settles the last unsorted value, and gives "End of Pass #pass: ", the
    // list, "compares =C, swaps = S" and a newline. The pieces last until the next call.
    LinePieces passLine(std::int32_t pass, std::int64_t compares, std::int64_t swaps)
    {
        const LinePieces line
            = storage_->passLine(runStart_, runEnd_ - runStart_, pass, compares, swaps);
        runStart_ = runEnd_;
        starts_ = storage_->starts();
        return line;
    }

private:
    // The text and where each value's text begins. A run of exchanges reaches it when the run
    // has ended.
    class Storage {
    public:
        Storage(const std::int32_t* values, std::int32_t count, Layout layout);
        Storage(const Storage&) = delete;
        Storage& operator=(const Storage&) = delete;
        Storage(Storage&&) = delete;
        Storage& operator=(Storage&&) = delete;
        ~Storage();
        // The run carried the value whose entry `starts` points to past the `passed` values
        // after it.
        static void moveRun(char** starts, std::int64_t passed) noexcept;
        // The first unsorted value's entry, which moves when a pass line does.
        char** starts() { return &start_[static_cast<std::size_t>(base_)]; }
        LinePieces listLine(std::int64_t first, std::int64_t passed);
        LinePieces passLine(std::int64_t first, std::int64_t passed, std::int32_t pass,
            std::int64_t compares, std::int64_t swaps);

    private:
        void finishRun(std::int64_t first, std::int64_t passed);
        void settleLast(std::int64_t first, std::int64_t passed);
        void settle(const char* at, std::size_t width);
        void moveFrontBack();
        char* sortedEnd();
        // Where the text of the value at unsorted position x begins.
        char*& start(std::int64_t x) { return start_[static_cast<std::size_t>(base_ + x)]; }

        // Room for a pass line's head, the front's text, free room, the sorted end's text and
        // room for a pass line's tail. The sorted end grows leftwards from the fixed place
        // sortedEnd().
        std::string text_;
        // The furthest right the front may start and still leave a chunk free before the sorted
        // end, however much of the list has been settled.
        char* frontStartLimit_ = nullptr;
        // Where each unsorted value's text begins, from index base_ on, with the end of the
        // front's text as the entry after the last.
        std::vector<char*> start_;
        std::int64_t base_ = 0;
        std::int64_t unsorted_ = 0;
        char* sortedStart_ = nullptr;
        // What may still be moved to keep the front right against the sorted end.
        std::size_t wholeLineAllowance_ = 0;
    };

    std::unique_ptr<Storage> storage_;
    // storage_->starts(), held here for the inner loop; only a pass line moves it.
    char** starts_;
    // Exchanges runStart_, runStart_ + 1, ..., runEnd_ - 1 are not yet in the text.
    std::int64_t runStart_ = 0;
    std::int64_t runEnd_ = 0;
};
