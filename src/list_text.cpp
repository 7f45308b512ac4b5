#include "list_text.hpp"

#include "vector_size.hpp"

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
// Text is moved in chunks of 16 bytes, which hold the widest value's text. A chunk may reach
// past the text it moves by up to a chunk, so a chunk of free room follows the front.
constexpr std::size_t chunk = 16;
// A vector type rather than an array, so that both compilers keep a chunk in a register.
using Chunk = char __attribute__((vector_size(chunk)));
// The front may drift right by the list's text, in bytes, divided by this before it is moved
// back.
constexpr std::size_t driftDivisor = 8;
constexpr std::size_t headRoom = passHead.size() + digits32 + passMiddle.size();
constexpr std::size_t tailRoom = comparesLabel.size() + digits64 + swapsLabel.size() + digits64 + 1;
// "-2147483648, " is the widest a value's text can be.
constexpr std::size_t widestValue = digits32 + 2;
static_assert(widestValue <= chunk && chunk <= headRoom);

char* put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

char* put(char* at, std::int32_t number) { return std::to_chars(at, at + digits32, number).ptr; }

char* put(char* at, std::int64_t number) { return std::to_chars(at, at + digits64, number).ptr; }

std::size_t textWidth(std::int32_t value)
{
    std::array<char, widestValue> buffer {};
    return static_cast<std::size_t>(put(buffer.data(), value) - buffer.data()) + 2;
}

// The bytes of a text whose values take `listSize` bytes.
std::uint64_t textBytes(std::uint64_t listSize)
{
    return headRoom + listSize + listSize / driftDivisor + chunk + tailRoom;
}

std::string_view between(const char* first, const char* end)
{
    return { first, static_cast<std::size_t>(end - first) };
}

} // namespace

ListText::IndexedText::IndexedText(const std::int32_t* values, std::int32_t count)
    : textStarts_(vectorSize<char*>(static_cast<std::uint64_t>(std::max(count, 0)) + 1))
    , unsorted_(std::max(count, 0))
{
    std::uint64_t listSize = 0;
    for (std::int64_t x = 0; x < unsorted_; x++) {
        listSize += textWidth(values[x]);
    }
    // Sized once and never again, so that places in it stay valid.
    chars_.resize(vectorSize<char>(textBytes(listSize)));
    char* const frontStart = &chars_[headRoom];
    frontStartLimit_ = frontStart + listSize / driftDivisor;
    sortedStart_ = sortedEnd();
    char* at = frontStart;
    for (std::int64_t x = 0; x < unsorted_; x++) {
        textStart(x) = at;
        at = put(put(at, values[x]), ", ");
    }
    textStart(unsorted_) = at;
}

std::uint64_t ListText::IndexedText::storageHeld() const
{
    return sizeof(IndexedText) + chars_.capacity() + textStarts_.capacity() * sizeof(char*);
}

std::uint64_t ListText::storageNeeded(std::int32_t count, std::int32_t widest)
{
    const std::uint64_t values = static_cast<std::uint64_t>(std::max(count, 0));
    return sizeof(IndexedText) + textBytes(values * textWidth(widest))
        + (values + 1) * sizeof(char*);
}

// A pending run carried the value at position `first` past the `passed` values after it and
// moved each of those one place left: their text moves left by the carried value's width, and
// the carried text goes after them. The bytes that the moved text's last chunk and the carried
// chunk reach past their places are saved first and put back last. Its copies are of a fixed 16
// bytes, whose bounds the compiler checks itself, so they call the compiler's builtin rather
// than the C library's memcpy: under _FORTIFY_SOURCE clang passes every chunk through the stack
// on its way through the library's checking wrapper, and the traced run took 4% longer.
void ListText::IndexedText::moveRun(std::int64_t first, std::int64_t passed) noexcept
{
    char** const starts = &textStart(first);
    char* const runText = starts[0];
    char* const after = starts[passed + 1];
    const auto width = static_cast<std::size_t>(starts[1] - starts[0]);

    Chunk carried;
    Chunk following;
    __builtin_memcpy(&carried, runText, chunk);
    __builtin_memcpy(&following, after, chunk);
    const char* from = runText + width;
    for (char* to = runText; to < after - width; to += chunk, from += chunk) {
        // Source and destination overlap, so each chunk passes through a copy.
        Chunk piece;
        __builtin_memcpy(&piece, from, chunk);
        __builtin_memcpy(to, &piece, chunk);
    }
    __builtin_memcpy(after - width, &carried, chunk);
    __builtin_memcpy(after, &following, chunk);
    for (std::int64_t x = 1; x <= passed; x++) {
        starts[x] = starts[x + 1] - width;
    }
}

void ListText::IndexedText::finishRun(std::int64_t first, std::int64_t passed)
{
    if (passed > 0) {
        moveRun(first, passed);
    }
}

// The text of width `width` at `at` joins the front of the sorted end. Its last chunk is copied
// whole: what it brings along before the value lands in the free room.
void ListText::IndexedText::joinSortedEnd(const char* at, std::size_t width)
{
    std::memcpy(sortedStart_ - chunk, at + width - chunk, chunk);
    sortedStart_ -= width;
}

// The pass has put its largest value last among the unsorted ones, and it leaves the front.
// When the pass's last run carried it there, that value's text is still where the run began,
// and the gap it leaves is closed from the side that holds fewer values.
void ListText::IndexedText::settleLast(std::int64_t first, std::int64_t passed)
{
    const std::int64_t last = unsorted_ - 1;
    unsorted_--;
    if (passed == 0 || first + passed != last) {
        finishRun(first, passed);
        joinSortedEnd(
            textStart(last), static_cast<std::size_t>(textStart(last + 1) - textStart(last)));
        return;
    }
    char* const gap = textStart(first);
    const auto width = static_cast<std::size_t>(textStart(first + 1) - gap);
    joinSortedEnd(gap, width);
    if (first < last - first) {
        std::memmove(
            textStart(0) + width, textStart(0), static_cast<std::size_t>(gap - textStart(0)));
        for (std::int64_t x = first; x > 0; x--) {
            textStart(x) = textStart(x - 1) + width;
        }
        frontEntry_++;
        if (textStart(0) > frontStartLimit_) {
            moveFrontBack();
        }
    } else {
        std::memmove(gap, gap + width, static_cast<std::size_t>(textStart(last + 1) - gap) - width);
        for (std::int64_t x = first; x <= last; x++) {
            textStart(x) = textStart(x + 1) - width;
        }
    }
}

void ListText::IndexedText::moveFrontBack()
{
    char* const frontStart = &chars_[headRoom];
    const auto shift = static_cast<std::size_t>(textStart(0) - frontStart);
    std::memmove(
        frontStart, textStart(0), static_cast<std::size_t>(textStart(unsorted_) - textStart(0)));
    for (std::int64_t x = 0; x <= unsorted_; x++) {
        textStart(x) -= shift;
    }
}

char* ListText::IndexedText::sortedEnd() { return &chars_[chars_.size() - tailRoom]; }

LinePieces ListText::IndexedText::listLine(std::int64_t first, std::int64_t passed)
{
    finishRun(first, passed);
    *sortedEnd() = '\n';
    return { between(textStart(0), textStart(unsorted_)), between(sortedStart_, sortedEnd() + 1) };
}

LinePieces ListText::IndexedText::passLine(std::int64_t first, std::int64_t passed,
    std::int32_t pass, std::int64_t compares, std::int64_t swaps)
{
    if (unsorted_ > 0) {
        settleLast(first, passed);
    }
    std::array<char, headRoom> head {};
    char* headEnd = put(put(put(head.data(), passHead), pass), passMiddle);
    const auto headSize = static_cast<std::size_t>(headEnd - head.data());
    char* const lineStart = textStart(0) - headSize;
    std::memcpy(lineStart, head.data(), headSize);

    char* tail = sortedEnd();
    tail = put(put(put(put(tail, comparesLabel), compares), swapsLabel), swaps);
    *tail++ = '\n';
    return { between(lineStart, textStart(unsorted_)), between(sortedStart_, tail) };
}
