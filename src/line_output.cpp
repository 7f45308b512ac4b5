#include "line_output.hpp"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

void flushOrThrow(std::ostream& out)
{
    out.flush();
    if (!out) {
        const int reason = errno;
        if (reason == 0) {
            throw std::runtime_error("write error");
        }
        throw std::system_error(reason, std::generic_category(), "write error");
    }
    // Cleared after every line that went out, so that the reason seen when a later line
    // fails was given for that line, not left over from something before it.
    errno = 0;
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

bool readyToRetry(int descriptor, short events)
{
    if (errno == EINTR) {
        return true;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    pollfd ready { descriptor, events, 0 };
    return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

DescriptorOutput::DescriptorOutput(int descriptor)
    : descriptor_(descriptor)
{
    setp(waiting_.data(), waiting_.data() + waiting_.size());
}

// Whatever the owner did not flush still goes out; a failure here has no one left to tell.
DescriptorOutput::~DescriptorOutput() { writeOut({}); }

int DescriptorOutput::sync() { return writeOut({}) ? 0 : -1; }

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch)
{
    if (!writeOut({})) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize count)
{
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), text, size);
        pbump(static_cast<int>(count));
        return count;
    }
    return writeOut({ text, size }) ? count : 0;
}

bool DescriptorOutput::writeOut(std::string_view more)
{
    std::array<iovec, 2> parts { iovec { pbase(), static_cast<std::size_t>(pptr() - pbase()) },
        iovec { const_cast<char*>(more.data()), more.size() } };
    std::size_t first = parts[0].iov_len == 0 ? 1 : 0;
    const std::size_t last = more.empty() ? 1 : 2;
    while (first < last) {
        const iovec& next = parts[first];
        const ssize_t written = last - first == 1
            ? write(descriptor_, next.iov_base, next.iov_len)
            : writev(descriptor_, &next, static_cast<int>(last - first));
        if (written < 0) {
            if (readyToRetry(descriptor_, POLLOUT)) {
                continue;
            }
            // What could not be written is dropped: nothing more reaches a failed output.
            setp(waiting_.data(), waiting_.data() + waiting_.size());
            return false;
        }
        auto left = static_cast<std::size_t>(written);
        for (; first < last && left >= parts[first].iov_len; first++) {
            left -= parts[first].iov_len;
        }
        if (first < last) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    setp(waiting_.data(), waiting_.data() + waiting_.size());
    return true;
}
