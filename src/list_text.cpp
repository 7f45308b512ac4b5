#include "list_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr std::string_view passHead = "End of Pass #";
constexpr std::string_view passMiddle = ": ";
constexpr std::string_view comparesLabel = "compares =";
constexpr std::string_view swapsLabel = ", swaps = ";
constexpr std::size_t digits32 = std::numeric_limits<std::int32_t>::digits10 + 2;
constexpr std::size_t digits64 = std::numeric_limits<std::int64_t>::digits10 + 2;
// The unit in which text is moved: 16 bytes, which hold the widest value's text. A chunk may
// reach past the front's end, into the free room or, while the line is whole, into the sorted
// end or the tail's room, whose bytes a run puts back.
constexpr std::size_t chunk = 16;
// A vector type, which clang++ too keeps in a register: as an array it went through the stack.
using Chunk = char __attribute__((vector_size(chunk)));
// Text longer than this, such as a long run's, is moved by memmove.
constexpr std::size_t longRun = 8 * chunk;
// The front may creep this share of the list's length to the right before it is moved back.
constexpr std::size_t driftShare = 8;
// A line in one piece goes out in a write(2), in two in a writev(2), which costs about as much
// more as moving this much text. The first passes over a random list carry its largest values
// all the way, which moves up to a few times the list's length before the lines pay it back.
constexpr std::size_t wholeLineAllowancePerLine = 2048;
constexpr std::size_t wholeLineListLengths = 8;
constexpr std::size_t headRoom = passHead.size() + digits32 + passMiddle.size();
constexpr std::size_t tailRoom = comparesLabel.size() + digits64 + swapsLabel.size() + digits64 + 1;
// "-2147483648, " is the widest a value's text can be.
constexpr std::size_t widestValue = digits32 + 2;
static_assert(widestValue <= chunk && chunk <= headRoom && chunk <= tailRoom);

char* put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

char* put(char* at, std::int32_t number) { return std::to_chars(at, at + digits32, number).ptr; }

char* put(char* at, std::int64_t number) { return std::to_chars(at, at + digits64, number).ptr; }

std::string_view between(const char* first, const char* end)
{
    return { first, static_cast<std::size_t>(end - first) };
}

// The values after a run's carried one each start one place earlier, and `width` bytes
// earlier: starts[0] is the carried value's, starts[passed + 1] that of the value after the run.
void shiftStarts(char** starts, std::int64_t passed, std::size_t width)
{
    for (std::int64_t x = 1; x <= passed; x++) {
        starts[x] = starts[x + 1] - width;
    }
}

// A long run's text is moved by memmove: in a function of its own, which moveRun calls last,
// so that the short runs' path saves no registers for it.
[[gnu::noinline]] void moveLongRun(
    char* runText, char* after, std::size_t width, char** starts, std::int64_t passed)
{
    Chunk carried;
    Chunk following;
    std::memcpy(&carried, runText, chunk);
    std::memcpy(&following, after, chunk);
    std::memmove(runText, runText + width, static_cast<std::size_t>(after - runText) - width);
    std::memcpy(after - width, &carried, chunk);
    std::memcpy(after, &following, chunk);
    shiftStarts(starts, passed, width);
}

} // namespace

ListText::Storage::Storage(const std::int32_t* values, std::int32_t count, Layout layout)
    : start_(static_cast<std::size_t>(std::max(count, 0)) + 1)
    , unsorted_(std::max(count, 0))
{
    std::array<char, widestValue> buffer {};
    std::size_t listSize = 0;
    for (std::int64_t x = 0; x < unsorted_; x++) {
        listSize += static_cast<std::size_t>(put(buffer.data(), values[x]) - buffer.data()) + 2;
    }
    // Sized once, exactly: a string grown by appending would hold its old and new buffers
    // together at every step, well past what storageNeeded promises. Nor does it move later, so
    // places in it stay valid.
    const std::size_t drift = listSize / driftShare;
    const std::size_t sortedStart = headRoom + listSize + drift + chunk;
    text_.resize(sortedStart + tailRoom);
    frontStartLimit_ = &text_[headRoom + drift];
    sortedStart_ = &text_[sortedStart];
    wholeLineAllowance_ = wholeLineListLengths * listSize;
    char* at = layout == Layout::wholeWhileCheap ? sortedStart_ - listSize : &text_[headRoom];
    for (std::int64_t x = 0; x < unsorted_; x++) {
        start(x) = at;
        at = put(put(at, values[x]), ", ");
    }
    start(unsorted_) = at;
}

ListText::Storage::~Storage() = default;

std::uint64_t ListText::storageNeeded(std::int32_t count, std::int32_t largest)
{
    const std::uint64_t values = static_cast<std::uint64_t>(std::max(count, 0));
    std::array<char, widestValue> buffer {};
    const auto widest = static_cast<std::uint64_t>(put(buffer.data(), largest) - buffer.data()) + 2;
    const std::uint64_t listSize = values * widest;
    return sizeof(Storage) + headRoom + listSize + listSize / driftShare + chunk + tailRoom
        + (values + 1) * sizeof(char*);
}

// A run of exchanges carried the value whose text starts at starts[0] past the `passed` values
// after it and moved each of those one place left: their text moves left by the carried value's
// width and its text goes after them. Runs are mostly a few values long, so the text is moved in
// fixed-size chunks that the compiler keeps inline; a chunk may spill past the moved text, and
// the bytes it spills over are saved first and put back last. The carried text fits one chunk,
// so the moved text's last chunk spills no further than the carried chunk covers.
void ListText::Storage::moveRun(char** starts, std::int64_t passed) noexcept
{
    char* const runText = starts[0];
    char* const after = starts[passed + 1];
    const auto width = static_cast<std::size_t>(starts[1] - starts[0]);
    if (static_cast<std::size_t>(after - runText) - width > longRun) {
        moveLongRun(runText, after, width, starts, passed);
        return;
    }

    Chunk carried;
    Chunk following;
    std::memcpy(&carried, runText, chunk);
    std::memcpy(&following, after, chunk);
    const char* from = runText + width;
    for (char* to = runText; to < after - width; to += chunk, from += chunk) {
        // Source and destination overlap, so each chunk passes through a copy.
        Chunk piece;
        std::memcpy(&piece, from, chunk);
        std::memcpy(to, &piece, chunk);
    }
    std::memcpy(after - width, &carried, chunk);
    std::memcpy(after, &following, chunk);
    shiftStarts(starts, passed, width);
}

// The run still pending at a line goes into the text; an empty one moves nothing.
void ListText::Storage::finishRun(std::int64_t first, std::int64_t passed)
{
    if (passed > 0) {
        moveRun(&start(first), passed);
    }
}

// The text of width `width` at `at` joins the front of the sorted end. Its last chunk is copied
// whole: what it brings along before the value lands in the free room before the sorted end.
void ListText::Storage::settle(const char* at, std::size_t width)
{
    std::memcpy(sortedStart_ - chunk, at + width - chunk, chunk);
    sortedStart_ -= width;
}

// The pass has put its largest value last among the unsorted ones; it leaves the front. While
// the front lies against the sorted end, that value's text already ends where the sorted end
// begins, once any run is moved, however far it carried. Otherwise, when the pass's last run
// carried it there, that run's gap is closed from whichever side holds fewer values.
void ListText::Storage::settleLast(std::int64_t first, std::int64_t passed)
{
    const std::int64_t last = unsorted_ - 1;
    const bool carriedToEnd = passed > 0 && first + passed == last;
    if (start(last + 1) == sortedStart_) {
        const auto moved
            = static_cast<std::size_t>(carriedToEnd ? start(last + 1) - start(first) : 0);
        if (moved <= wholeLineAllowance_) {
            wholeLineAllowance_ = wholeLineAllowance_ - moved + wholeLineAllowancePerLine;
            finishRun(first, passed);
            unsorted_--;
            sortedStart_ = start(last);
            return;
        }
        // From here on the line is in two pieces, with room between them.
        moveFrontBack();
    }
    unsorted_--;
    if (!carriedToEnd) {
        finishRun(first, passed);
        settle(start(last), static_cast<std::size_t>(start(last + 1) - start(last)));
        return;
    }
    char* const gap = start(first);
    const auto width = static_cast<std::size_t>(start(first + 1) - gap);
    settle(gap, width);
    if (first < last - first) {
        std::memmove(start(0) + width, start(0), static_cast<std::size_t>(gap - start(0)));
        for (std::int64_t x = first; x > 0; x--) {
            start(x) = start(x - 1) + width;
        }
        base_++;
        if (start(0) > frontStartLimit_) {
            moveFrontBack();
        }
    } else {
        std::memmove(gap, gap + width, static_cast<std::size_t>(start(last + 1) - gap) - width);
        for (std::int64_t x = first; x <= last; x++) {
            start(x) = start(x + 1) - width;
        }
    }
}

void ListText::Storage::moveFrontBack()
{
    char* const head = &text_[headRoom];
    const auto shift = static_cast<std::size_t>(start(0) - head);
    std::memmove(head, start(0), static_cast<std::size_t>(start(unsorted_) - start(0)));
    for (std::int64_t x = 0; x <= unsorted_; x++) {
        start(x) -= shift;
    }
}

char* ListText::Storage::sortedEnd() { return &text_[text_.size() - tailRoom]; }

LinePieces ListText::Storage::listLine(std::int64_t first, std::int64_t passed)
{
    finishRun(first, passed);
    *sortedEnd() = '\n';
    return { between(start(0), start(unsorted_)), between(sortedStart_, sortedEnd() + 1) };
}

LinePieces ListText::Storage::passLine(std::int64_t first, std::int64_t passed, std::int32_t pass,
    std::int64_t compares, std::int64_t swaps)
{
    if (unsorted_ > 0) {
        settleLast(first, passed);
    }
    std::array<char, headRoom> head {};
    char* headEnd = put(put(put(head.data(), passHead), pass), passMiddle);
    const auto headSize = static_cast<std::size_t>(headEnd - head.data());
    char* const lineStart = start(0) - headSize;
    std::memcpy(lineStart, head.data(), headSize);

    char* tail = sortedEnd();
    tail = put(put(put(put(tail, comparesLabel), compares), swapsLabel), swaps);
    *tail++ = '\n';
    return { between(lineStart, start(unsorted_)), between(sortedStart_, tail) };
}
