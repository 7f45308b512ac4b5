#include "line_output.hpp"

void writeLine(std::ostream& out, const LinePieces& line)
{
    auto* const lineBuffer = dynamic_cast<LineBuffer*>(out.rdbuf());
    if (lineBuffer == nullptr || !out.good()) {
        out.write(line.front.data(), static_cast<std::streamsize>(line.front.size()));
        out.write(line.back.data(), static_cast<std::streamsize>(line.back.size()));
        out.flush();
        return;
    }
    try {
        lineBuffer->writeLine(line.front, line.back);
    } catch (...) {
        // setstate throws a failure of its own where badbit is in the mask: the buffer's
        // exception, which carries the system's reason, is the one passed on.
        try {
            out.setstate(std::ios::badbit);
        } catch (const std::ios_base::failure&) {
        }
        if ((out.exceptions() & std::ios::badbit) != 0) {
            throw;
        }
    }
}
