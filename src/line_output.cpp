#include "line_output.hpp"

#include <cerrno>
#include <streambuf>
#include <system_error>

void flushOrThrow(std::ostream& out)
{
    out.flush();
    if (!out) {
        // A stream that fails without a system error still gets a reason to show.
        const int error = errno != 0 ? errno : EIO;
        throw std::system_error(error, std::generic_category(), "write error");
    }
}

void endLine(std::ostream& out)
{
    out.put('\n');
    flushOrThrow(out);
}

void writeLine(std::ostream& out, std::string_view line)
{
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    flushOrThrow(out);
}
