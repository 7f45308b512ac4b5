#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>

// Reads the element count from `in`: 16 when the input ends before anything but blanks,
// 0 when what is there is not a number, the nearest bound when it does not fit. A read that
// fails throws the exception the stream buffer threw (std::system_error for
// DescriptorInput). Afterwards the stream buffer is synchronised, which gives back to a
// DescriptorInput on a seekable file all that it read past the number.
std::int32_t readCount(std::istream& in);

// The banner and the growth values for N that the sort totals are set against.
void writeReferenceTable(std::ostream& out, std::int32_t N);

// The bytes a run of N numbers takes at most: the three lists and one list's text.
std::uint64_t memoryNeeded(std::int32_t N);

// The bytes this process can still get: what the system reports available, or less where a
// control group of the process sets a lower limit. The largest value when nothing is known.
std::uint64_t memoryAvailable();

// One whole run: prompt, read N, table, then the worst, random and best cases sorted and
// reported. The random case is drawn with srand(seed). Returns the exit status: 0, or 1
// after one line on `err` when the input cannot be read, when a run of N numbers needs more
// than `availableMemory` bytes or its memory is refused, or when the output cannot be written.
int run(std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed,
    std::uint64_t availableMemory);

// A stream buffer that reads a file descriptor and tells a failed read from the end of the
// input: a read the system refuses throws std::system_error("read error"). A descriptor left
// non-blocking is waited on until it has input. When synchronised, it gives back to a seekable
// file what it read beyond the reader's position, as head(1) does; a pipe or a terminal
// cannot take it back.
class DescriptorInput : public std::streambuf {
public:
    explicit DescriptorInput(int descriptor);

protected:
    int_type underflow() override;
    int sync() override;

private:
    int descriptor_;
    std::array<char, 4096> buffer_ {};
};
