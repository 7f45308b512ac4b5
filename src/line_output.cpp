#include "line_output.hpp"

#include "descriptor_streams.hpp"

void writeLine(std::ostream& out, const LinePieces& line)
{
    auto* const descriptor = dynamic_cast<DescriptorOutput*>(out.rdbuf());
    if (descriptor == nullptr || !out.good()) {
        out.write(line.front.data(), static_cast<std::streamsize>(line.front.size()));
        out.write(line.back.data(), static_cast<std::streamsize>(line.back.size()));
        out.flush();
        return;
    }
    try {
        descriptor->writeLine(line.front, line.back);
    } catch (...) {
        // Marked and passed on as the stream's own output functions do.
        try {
            out.setstate(std::ios::badbit);
        } catch (const std::ios_base::failure&) {
        }
        if ((out.exceptions() & std::ios::badbit) != 0) {
            throw;
        }
    }
}
