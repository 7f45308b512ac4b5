#include "run.hpp"

#include "count_reading.hpp"
#include "error_line.hpp"
#include "line_output.hpp"
#include "list_text.hpp"
#include "memory_reserve.hpp"
#include "traced_sort.hpp"
#include "vector_size.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <system_error>

// The report's text is the program's contract, byte for byte, odd spellings and all: the
// lower-case "worst Case:", no blank after "logarithmic =" (and after "compares =" in the pass
// lines), and two blanks after the last "quadratic =". Do not tidy them.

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

const char* numbers(std::int32_t N) { return N == 1 ? " number" : " numbers"; }

} // namespace

// The rest of the machine goes on growing while the run fills its lists, and an estimate that
// took it all would leave the kernel to end this run, or another program. Three quarters of
// 4q + r is 3q and three quarters of r, which cannot overflow.
std::uint64_t runsShare(std::uint64_t available)
{
    return available / 4 * 3 + available % 4 * 3 / 4;
}

std::uint64_t memoryNeeded(std::int32_t N)
{
    const std::uint64_t lists
        = 3 * static_cast<std::uint64_t>(std::max(N, 0)) * sizeof(std::int32_t);
    // What else the run allocates while its lists live: small, and the same for every N. The
    // program's code and the runtime's own pools are there before any run and are not counted.
    constexpr std::uint64_t fixed = 32 << 10;
    return lists + ListText::storageNeeded(N, N) + fixed;
}

int run(std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed,
    const MemoryProbe& memoryAvailable, const std::function<void()>& closeOutput)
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
        std::uint64_t available = 0;
        try {
            available = runsShare(memoryAvailable());
        } catch (const std::bad_alloc&) {
            (ErrorLine() << "not enough memory to find out how much is available").writeTo(err);
            return 1;
        } catch (const std::system_error& error) {
            // what() is the file and the reason, made when the error was thrown.
            (ErrorLine() << "cannot find out how much memory is available: " << error.what())
                .writeTo(err);
            return 1;
        }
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
        if (closeOutput) {
            closeOutput();
        }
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
