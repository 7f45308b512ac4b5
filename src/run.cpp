#include "run.hpp"

#include "line_output.hpp"
#include "traced_sort.hpp"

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
        std::int64_t magnitude = 0;
        bool anyDigit = false;
        for (; next >= '0' && next <= '9'; next = input.snextc()) {
            magnitude = std::min(magnitude * 10 + (next - '0'), beyondBounds);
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
    const auto size = static_cast<std::size_t>(std::max(N, 0));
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

// "41 KiB": whole units, the largest that the amount fills at least once; rounded up for what
// is needed and down for what is available, so that the two never look alike when refused.
std::string amount(std::uint64_t bytes, bool roundUp)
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
    return std::to_string(whole) + " " + units.at(unit);
}

// The whole line goes to `err` in one write, so that runs sharing one error stream do not
// interleave their messages.
void reportError(std::ostream& err, const std::string& reason)
{
    const std::string line = "bubble-trace: " + reason + "\n";
    err.write(line.data(), static_cast<std::streamsize>(line.size()));
    err.flush();
}

} // namespace

int run(std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed,
    const MemoryProbe& memoryAvailable)
{
    std::srand(seed);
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
            reportError(err,
                "a run of " + std::to_string(N) + " numbers needs " + amount(needed, true) + "; "
                    + amount(available, false) + " is available");
            return 1;
        }
        Cases cases = buildCases(N);
        bubbleSort("worst Case:", cases.worstCase.data(), N, out);
        bubbleSort("Random Case:", cases.randomCase.data(), N, out);
        bubbleSort("Best Case:", cases.bestCase.data(), N, out);
        return 0;
    } catch (const std::bad_alloc&) {
        reportError(err, "not enough memory for lists of " + std::to_string(N) + " numbers");
    } catch (const std::ios_base::failure&) {
        // A stream buffer that failed without saying why.
        reportError(err, "write error");
    } catch (const std::system_error& error) {
        reportError(err, error.what());
    }
    return 1;
}
