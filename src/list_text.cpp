#include "list_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

constexpr std::string_view passHead = "End of Pass #";
constexpr std::string_view passMiddle = ": ";
constexpr std::string_view comparesLabel = "compares =";
constexpr std::string_view swapsLabel = ", swaps = ";
constexpr std::size_t digits32 = std::numeric_limits<std::int32_t>::digits10 + 2;
constexpr std::size_t digits64 = std::numeric_limits<std::int64_t>::digits10 + 2;
// The unit in which text is moved: 16 bytes, which hold the widest value's text. The tail room
// lets a chunk reach past the list's end.
constexpr std::size_t chunk = 16;
using Chunk = std::array<char, chunk>;
// Text longer than this, such as the worst case's whole line, is moved by memmove.
constexpr std::size_t longRun = 8 * chunk;
constexpr std::size_t headRoom = passHead.size() + digits32 + passMiddle.size();
constexpr std::size_t tailRoom
    = std::max(comparesLabel.size() + digits64 + swapsLabel.size() + digits64 + 1, 2 * chunk);
// "-2147483648, " is the widest a value's text can be.
constexpr std::size_t widestValue = digits32 + 2;
static_assert(widestValue <= chunk);

char* put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

char* put(char* at, std::int32_t number) { return std::to_chars(at, at + digits32, number).ptr; }

char* put(char* at, std::int64_t number) { return std::to_chars(at, at + digits64, number).ptr; }

} // namespace

ListText::ListText(const std::int32_t* values, std::int32_t count)
    : start_(static_cast<std::size_t>(std::max(count, 0)) + 1)
{
    std::array<char, widestValue> buffer {};
    std::size_t size = headRoom + tailRoom;
    for (std::size_t x = 0; x + 1 < start_.size(); x++) {
        size += static_cast<std::size_t>(put(buffer.data(), values[x]) - buffer.data()) + 2;
    }
    // Sized once, exactly: a string grown by appending would hold its old and new buffers
    // together at every step, well past what storageNeeded promises.
    text_.resize(size);
    char* at = &text_[headRoom];
    for (std::size_t x = 0; x + 1 < start_.size(); x++) {
        start_[x] = static_cast<std::size_t>(at - text_.data());
        at = put(put(at, values[x]), ", ");
    }
    start_.back() = static_cast<std::size_t>(at - text_.data());
}

std::uint64_t ListText::storageNeeded(std::int32_t count, std::int32_t largest)
{
    const std::uint64_t values = static_cast<std::uint64_t>(std::max(count, 0));
    std::array<char, widestValue> buffer {};
    const auto widest = static_cast<std::uint64_t>(put(buffer.data(), largest) - buffer.data()) + 2;
    return headRoom + tailRoom + values * widest + (values + 1) * sizeof(std::size_t);
}

void ListText::startRun(std::int32_t j)
{
    moveRun();
    runStart_ = j;
    runEnd_ = j + 1;
}

// The run carried the value at runStart_ to runEnd_ and moved the values between one
// place left: their text moves left by the carried value's width and its text goes after
// them. Runs are mostly a few values long, so the text is moved in fixed-size chunks that
// the compiler keeps inline; a chunk may spill past the moved text, and the bytes it spills
// over are saved first and put back last. The carried text fits one chunk, so the
// moved text's last chunk spills no further than the carried chunk covers.
void ListText::moveRun()
{
    if (runStart_ == runEnd_) {
        return;
    }
    const auto first = static_cast<std::size_t>(runStart_);
    const auto last = static_cast<std::size_t>(runEnd_);
    char* const runText = &text_[start_[first]];
    char* const after = &text_[start_[last + 1]];
    const std::size_t width = start_[first + 1] - start_[first];

    Chunk carried;
    Chunk following;
    std::memcpy(carried.data(), runText, chunk);
    std::memcpy(following.data(), after, chunk);
    const auto moved = static_cast<std::size_t>(after - runText) - width;
    if (moved > longRun) {
        std::memmove(runText, runText + width, moved);
    } else {
        const char* from = runText + width;
        for (char* to = runText; to < after - width; to += chunk, from += chunk) {
            // Source and destination overlap, so each chunk passes through a copy.
            Chunk piece;
            std::memcpy(piece.data(), from, chunk);
            std::memcpy(to, piece.data(), chunk);
        }
    }
    std::memcpy(after - width, carried.data(), chunk);
    std::memcpy(after, following.data(), chunk);

    for (std::size_t x = first + 1; x <= last; x++) {
        start_[x] = start_[x + 1] - width;
    }
    runStart_ = runEnd_;
}

std::string_view ListText::listLine()
{
    moveRun();
    text_[start_.back()] = '\n';
    return std::string_view(text_).substr(headRoom, start_.back() + 1 - headRoom);
}

std::string_view ListText::passLine(std::int32_t pass, std::int64_t compares, std::int64_t swaps)
{
    moveRun();
    std::array<char, headRoom> head {};
    char* headEnd = put(put(put(head.data(), passHead), pass), passMiddle);
    const auto headSize = static_cast<std::size_t>(headEnd - head.data());
    const std::size_t lineStart = headRoom - headSize;
    std::memcpy(&text_[lineStart], head.data(), headSize);

    char* tail = &text_[start_.back()];
    tail = put(put(put(put(tail, comparesLabel), compares), swapsLabel), swaps);
    *tail++ = '\n';
    return std::string_view(text_).substr(
        lineStart, static_cast<std::size_t>(tail - &text_[lineStart]));
}
