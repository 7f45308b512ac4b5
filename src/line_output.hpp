#pragma once

#include <ostream>
#include <string_view>

// Every line of the output is flushed as soon as it is complete, so a reader sees it line by
// line. A write that fails ends the line there with the exception of the stream, which passes
// on its buffer's when badbit is in its exceptions mask.

// A line held in two places: the front, then the back, which ends with the newline.
struct LinePieces {
    std::string_view front;
    std::string_view back;
};

// A newline, then a flush.
inline void endLine(std::ostream& out)
{
    out.put('\n');
    out.flush();
}

// Writes the line's pieces and flushes them, in one write(2) where the stream's buffer is a
// DescriptorOutput.
void writeLine(std::ostream& out, const LinePieces& line);

inline void writeLine(std::ostream& out, std::string_view line) { writeLine(out, { line, {} }); }
