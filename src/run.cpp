#include "run.hpp"

#include "line_output.hpp"
#include "traced_sort.hpp"
#include "vector_size.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>

// The report's text is the program's contract, byte for byte, odd spellings and all: the
// lower-case "worst Case:", no blank after "logarithmic =" (and after "compares =" in the pass
// lines), and two blanks after the last "quadratic =". Do not tidy them.

std::int32_t readCount(std::istream& in)
{
    // Parsed here as the stream's extraction of an int parses it in the classic locale: libc++
    // holds the whole run of digits in memory first, however long it is.
    std::streambuf& input = *in.rdbuf();
    const auto& characters = std::use_facet<std::ctype<char>>(in.getloc());
    using Traits = std::char_traits<char>;
    Traits::int_type next = input.sgetc();
    while (!Traits::eq_int_type(next, Traits::eof())
        && characters.is(std::ctype_base::space, Traits::to_char_type(next))) {
        next = input.snextc();
    }
    std::int32_t N = countWithoutInput;
    if (!Traits::eq_int_type(next, Traits::eof())) {
        const bool negative = next == '-';
        if (negative || next == '+') {
            next = input.snextc();
        }
        // Every digit is read, however many: past the bounds the value only stops growing.
        constexpr std::int64_t beyondBounds = std::int64_t { 1 } << 32;
        constexpr std::int64_t radix = 10;
        std::int64_t magnitude = 0;
        bool anyDigit = false;
        for (; next >= '0' && next <= '9'; next = input.snextc()) {
            magnitude = std::min(magnitude * radix + (next - '0'), beyondBounds);
            anyDigit = true;
        }
        constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
        N = !anyDigit ? 0
                      : static_cast<std::int32_t>(
                          std::clamp(negative ? -magnitude : magnitude, lowest, highest));
    }
    input.pubsync();
    return N;
}

void writeReferenceTable(std::ostream& out, std::int32_t N)
{
    // 64-bit products stay exact for every 32-bit N.
    const std::int64_t n = N;
    const double logN = std::log2(static_cast<double>(N));

    out << "Bubble Sort Optimizations\n"
        << "----------------------------------------";
    endLine(out);
    out << "Reference Values for N = " << N;
    endLine(out);
    out << "Log(N) = logarithmic =" << logN;
    endLine(out);
    out << "NLog(N) = linearithmic = " << static_cast<double>(N) * logN;
    endLine(out);
    out << "(1+2+...+N) = N(N-1)/2 = N-squared = quadratic = " << n * (n - 1) / 2;
    endLine(out);
    out << "N^2 = N-squared = quadratic = " << n * n;
    endLine(out);
    out << "(N-1)^2 = (N-1) squared = quadratic =  " << (n - 1) * (n - 1);
    endLine(out);
    endLine(out);
}

Cases buildCases(std::int32_t N)
{
    // A negative N gets empty lists; the reports still show N as it was read.
    const std::size_t size = vectorSize<std::int32_t>(static_cast<std::uint64_t>(std::max(N, 0)));
    Cases cases { std::vector<std::int32_t>(size), std::vector<std::int32_t>(size),
        std::vector<std::int32_t>(size) };
    for (std::size_t i = 0; i < size; i++) {
        cases.randomCase[i] = std::rand() % N + 1;
    }
    for (std::size_t i = 0; i < size; i++) {
        cases.worstCase[i] = N - static_cast<std::int32_t>(i);
        cases.bestCase[i] = static_cast<std::int32_t>(i) + 1;
    }
    return cases;
}

namespace {

// One line for the error stream, composed in place, since reporting that memory ran out must
// not need any; what does not fit is cut short.
class ErrorLine {
public:
    ErrorLine() { *this << "bubble-trace: "; }

    ErrorLine& operator<<(std::string_view text)
    {
        const std::size_t fits = std::min(text.size(), text_.size() - 1 - size_);
        std::copy_n(text.data(), fits, text_.data() + size_);
        size_ += fits;
        return *this;
    }

    ErrorLine& operator<<(std::int64_t number)
    {
        const auto written
            = std::to_chars(text_.data() + size_, text_.data() + text_.size() - 1, number);
        if (written.ec == std::errc()) {
            size_ = static_cast<std::size_t>(written.ptr - text_.data());
        }
        return *this;
    }

    // The whole line goes to `err` in one write, so that runs sharing one error stream do not
    // interleave their messages.
    void writeTo(std::ostream& err)
    {
        text_.at(size_) = '\n';
        err.write(text_.data(), static_cast<std::streamsize>(size_ + 1));
        err.flush();
    }

private:
    // Room for the longest line the run can make, with a system's reason of fair length.
    static constexpr std::size_t longestLine = 256;
    std::array<char, longestLine> text_ {};
    std::size_t size_ = 0;
};

// An amount of memory in whole units, the largest that it fills at least once.
struct Amount {
    std::uint64_t whole;
    const char* unit;
};

// "41 KiB", rounded up for what is needed and down for what is available, so that the two never
// look alike when refused.
Amount amount(std::uint64_t bytes, bool roundUp)
{
    constexpr std::array<const char*, 4> units { "bytes", "KiB", "MiB", "GiB" };
    constexpr std::uint64_t step = 1024;
    std::size_t unit = 0;
    std::uint64_t size = 1;
    while (unit + 1 < units.size() && bytes >= size * step) {
        size *= step;
        unit++;
    }
    const std::uint64_t whole = roundUp ? bytes / size + (bytes % size != 0 ? 1 : 0) : bytes / size;
    return { whole, whole == 1 && unit == 0 ? "byte" : units.at(unit) };
}

ErrorLine& operator<<(ErrorLine& line, const Amount& amount)
{
    return line << static_cast<std::int64_t>(amount.whole) << " " << amount.unit;
}

const char* numbers(std::int32_t N) { return N == 1 ? " number" : " numbers"; }

// The runtime allocates every exception it throws, std::bad_alloc too, and libstdc++ ends the
// program when neither the heap nor the pool it tries to make at start-up has room for it. So a
// run takes this much from the heap before its prompt, whatever the library, and hands it back
// the moment an allocation fails, just before that allocation's std::bad_alloc is thrown and
// needs it; the line that reports it needs none. It is larger than the blocks that glibc keeps
// for reuse by their own size alone, so that any small request can have it.
constexpr std::size_t reserveSize = 4096;
void* reservedBlock = nullptr;

[[noreturn]] void handBackTheReserve()
{
    std::free(std::exchange(reservedBlock, nullptr));
    throw std::bad_alloc();
}

// Holds the reserve for one run, and puts back the new-handler that was there before.
class MemoryReserve {
public:
    MemoryReserve()
        : previousHandler_(std::set_new_handler(handBackTheReserve))
    {
        std::free(std::exchange(reservedBlock, std::malloc(reserveSize)));
    }
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;
    MemoryReserve(MemoryReserve&&) = delete;
    MemoryReserve& operator=(MemoryReserve&&) = delete;
    ~MemoryReserve()
    {
        std::free(std::exchange(reservedBlock, nullptr));
        std::set_new_handler(previousHandler_);
    }

    [[nodiscard]] static bool held() { return reservedBlock != nullptr; }

private:
    std::new_handler previousHandler_;
};

} // namespace

int run(std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed,
    const MemoryProbe& memoryAvailable)
{
    std::srand(seed);
    const MemoryReserve reserve;
    if (!MemoryReserve::held()) {
        (ErrorLine() << "not enough memory to start").writeTo(err);
        return 1;
    }
    std::int32_t N = countWithoutInput;
    try {
        out.exceptions(std::ios::badbit);
        out << "N? ";
        out.flush();
        N = readCount(in);
        writeReferenceTable(out, N);
        // Refused before any of it is touched: an allocation the system grants without the
        // memory to back it would end in the kernel's out-of-memory killer, not here.
        const std::uint64_t needed = memoryNeeded(N);
        const std::uint64_t available = memoryAvailable();
        if (needed > available) {
            const Amount left = amount(available, false);
            (ErrorLine() << "a run of " << N << numbers(N) << " needs " << amount(needed, true)
                         << "; " << left << (left.whole == 1 ? " is available" : " are available"))
                .writeTo(err);
            return 1;
        }
        Cases cases = buildCases(N);
        bubbleSort("worst Case:", cases.worstCase.data(), N, out);
        bubbleSort("Random Case:", cases.randomCase.data(), N, out);
        bubbleSort("Best Case:", cases.bestCase.data(), N, out);
        return 0;
    } catch (const std::bad_alloc&) {
        // A count of 0 or less makes no lists: what ran out was the rest of the run.
        (ErrorLine() << (N > 0 ? "not enough memory for lists of "
                               : "not enough memory for a run of ")
                     << N << numbers(N))
            .writeTo(err);
    } catch (const std::ios_base::failure&) {
        // A stream buffer that failed without saying why.
        (ErrorLine() << "write error").writeTo(err);
    } catch (const std::system_error& error) {
        (ErrorLine() << error.what()).writeTo(err);
    }
    return 1;
}
