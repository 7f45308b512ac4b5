#pragma once

#include "line_pieces.hpp"

#include <ostream>
#include <streambuf>
#include <string_view>

// Every line of the output is flushed as soon as it is complete, so that a reader sees it line
// by line. A line that cannot be written fails as the stream's own output does: it sets badbit,
// and passes on what the stream's buffer threw where badbit is in the exceptions mask.

// A stream buffer that can take a line's two pieces, and whatever text waits before them, in
// one call to the system.
class LineBuffer : public std::streambuf {
public:
    // Writes what is waiting, then `front` and `back`, and throws where the system refuses.
    virtual void writeLine(std::string_view front, std::string_view back) = 0;
};

// A newline, then a flush.
inline void endLine(std::ostream& out)
{
    out.put('\n');
    out.flush();
}

// Writes the line's pieces and flushes them: in one call to the system, with whatever text
// waits before them, where the stream's buffer is a LineBuffer.
void writeLine(std::ostream& out, const LinePieces& line);

inline void writeLine(std::ostream& out, std::string_view line) { writeLine(out, { line, {} }); }
