#pragma once

#include <ostream>
#include <string_view>

// Every line of the output is flushed as soon as it is complete, so a reader sees it line by
// line. A write that fails ends the line there with the exception of the stream, which passes
// on its buffer's when badbit is in its exceptions mask.

// A newline, then a flush.
inline void endLine(std::ostream& out)
{
    out.put('\n');
    out.flush();
}

// Writes `line`, which carries its own newline, in one piece and flushes it.
inline void writeLine(std::ostream& out, std::string_view line)
{
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
}
