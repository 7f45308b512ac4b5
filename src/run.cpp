#include "run.hpp"

#include "cases.hpp"
#include "count_reading.hpp"
#include "error_line.hpp"
#include "memory_budget.hpp"
#include "memory_reserve.hpp"
#include "reference_table.hpp"
#include "traced_sort.hpp"

#include <cstdlib>
#include <new>
#include <system_error>

namespace {

const char* numbers(std::int32_t N) { return N == 1 ? " number" : " numbers"; }

} // namespace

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
