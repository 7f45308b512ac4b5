#pragma once

#include <ostream>
#include <string_view>

// Every line of the report is flushed as soon as it is complete, so a reader sees the
// output line by line. A write that fails throws std::system_error carrying the
// reason the system gave, which ends the run.
void flushOrThrow(std::ostream& out);
void endLine(std::ostream& out);

// Writes `line`, which carries its own newline, in one piece and flushes it.
void writeLine(std::ostream& out, std::string_view line);
