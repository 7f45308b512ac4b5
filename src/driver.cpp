#include "driver.hpp"

#include "line_output.hpp"
#include "traced_sort.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

std::int32_t readCount(std::istream& in)
{
    std::int32_t N = 16;
    in >> N;
    return N;
}

void writeReferenceTable(std::ostream& out, std::int32_t N)
{
    // 64-bit products stay exact for every 32-bit N.
    const std::int64_t n = N;
    const double logN = std::log2(static_cast<double>(N));
    // log2 reports a pole or domain error through errno, which is no write's reason.
    errno = 0;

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

namespace {

void runCases(std::int32_t N, std::ostream& out)
{
    // A negative N gets empty lists; the reports still show N as it was read.
    const auto size = static_cast<std::size_t>(std::max(N, 0));
    std::vector<std::int32_t> randomCase(size);
    std::vector<std::int32_t> worstCase(size);
    std::vector<std::int32_t> bestCase(size);
    for (std::int32_t i = 0; i < N; i++) {
        randomCase[static_cast<std::size_t>(i)] = std::rand() % N + 1;
    }
    for (std::int32_t i = 0; i < N; i++) {
        worstCase[static_cast<std::size_t>(i)] = N - i;
        bestCase[static_cast<std::size_t>(i)] = i + 1;
    }

    bubbleSort("worst Case:", worstCase.data(), N, out);
    bubbleSort("Random Case:", randomCase.data(), N, out);
    bubbleSort("Best Case:", bestCase.data(), N, out);
}

} // namespace

namespace {

// The whole line goes to `err` in one write, so that runs sharing one error stream do not
// interleave their messages.
void reportError(std::ostream& err, const std::string& reason)
{
    const std::string line = "bubble-trace: " + reason + "\n";
    err.write(line.data(), static_cast<std::streamsize>(line.size()));
    err.flush();
}

} // namespace

int run(std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed)
{
    std::srand(seed);
    std::int32_t N = 16;
    errno = 0;
    try {
        out << "N? ";
        flushOrThrow(out);
        N = readCount(in);
        writeReferenceTable(out, N);
        runCases(N, out);
        return 0;
    } catch (const std::bad_alloc&) {
        reportError(err, "not enough memory for lists of " + std::to_string(N) + " numbers");
    } catch (const std::runtime_error& error) {
        reportError(err, error.what());
    }
    return 1;
}
