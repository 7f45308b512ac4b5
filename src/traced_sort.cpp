/*
 * Sorts the caller's array in place while reporting progress to the stream. One text object, built
 * over the array before any swap, is told of each exchange and supplies the pass lines and both
 * lists. No pass ends the sort early, so the compare total depends on N alone.
 */
#include "traced_sort.hpp"

#include "line_output.hpp"
#include "list_text.hpp"

void bubbleSort(std::string_view title, std::int32_t* a, std::int32_t N, std::ostream& out)
{
    ListText text(a, N);
    endLine(out);
    out << title;
    endLine(out);
    out << "**********************************";
    endLine(out);
    out << "Our original list of " << N << " numbers (unsorted):";
    endLine(out);
    writeLine(out, text.listLine());

    // The total reaches N(N-1)/2, which passes 32 bits from N = 65537.
    std::int64_t compareCount = 0;
    std::int64_t swapCount = 0;
    // Written as i + 1 < N rather than i < N - 1, which overflows for the smallest N.
    for (std::int32_t i = 0; i + 1 < N; i++) {
        // Each pass leaves its largest value last, so the next stops one pair sooner.
        for (std::int32_t j = 0; j < N - i - 1; j++) {
            compareCount++;
            if (a[j] > a[j + 1]) {
                swapCount++;
                std::int32_t temp = a[j];
                a[j] = a[j + 1];
                a[j + 1] = temp;
                text.exchanged(j);
            }
        }
        writeLine(out, text.passLine(i, compareCount, swapCount));
    }

    out << "\nOur Bubblesort of " << N << " numbers:";
    endLine(out);
    writeLine(out, text.listLine());
    endLine(out);
    out << "Number of elements (N) = " << N;
    endLine(out);
    out << "Number of compares = " << compareCount;
    endLine(out);
    out << "Number of swaps = " << swapCount;
    endLine(out);
    out << "What behavior in terms of N does your # of compares imply????";
    endLine(out);
    out << "What behavior in terms of N does your # of swaps imply????";
    endLine(out);
}
