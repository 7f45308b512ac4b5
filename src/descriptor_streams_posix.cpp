// The descriptor streams' calls to a POSIX system: read, write, writev, poll and lseek.
#include "descriptor_streams.hpp"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace {

// After a read or write on `descriptor` failed with `error`: true when the call is worth making
// again, because a signal interrupted it, or because the descriptor was left non-blocking and
// has since become ready for `events` (POLLIN or POLLOUT), which this waits for.
bool readyToRetry(int descriptor, int error, short events)
{
    if (error == EINTR) {
        return true;
    }
    if (error != EAGAIN && error != EWOULDBLOCK) {
        return false;
    }
    pollfd ready { descriptor, events, 0 };
    return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

} // namespace

DescriptorInput::int_type DescriptorInput::underflow()
{
    for (;;) {
        const ssize_t got = read(descriptor_, buffer_.data(), buffer_.size());
        if (got > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(buffer_[0]);
        }
        if (got == 0) {
            // A terminal whose other end has gone reads as empty; only isatty tells it apart.
            if (isatty(descriptor_) == 0 && errno == EIO) {
                throw std::system_error(EIO, std::generic_category(), "read error");
            }
            return traits_type::eof();
        }
        const int error = errno;
        if (!readyToRetry(descriptor_, error, POLLIN)) {
            throw std::system_error(error, std::generic_category(), "read error");
        }
    }
}

int DescriptorInput::sync()
{
    const off_t unread = egptr() - gptr();
    if (unread > 0 && lseek(descriptor_, -unread, SEEK_CUR) >= 0) {
        setg(buffer_.data(), buffer_.data(), buffer_.data());
    }
    return 0;
}

void DescriptorOutput::close()
{
    writeOutOrThrow({});
    // Linux has closed the descriptor even when a signal interrupts the call.
    if (::close(std::exchange(descriptor_, -1)) != 0 && errno != EINTR) {
        throw std::system_error(errno, std::generic_category(), "write error");
    }
}

std::error_code DescriptorOutput::writeOut(std::string_view front, std::string_view back)
{
    std::array<iovec, 3> parts {};
    std::size_t last = 0;
    for (const std::string_view piece : { takeWaiting(), front, back }) {
        if (piece.empty()) {
            continue;
        }
        // Pieces that lie one after the other in memory go as one.
        if (last > 0
            && static_cast<const char*>(parts.at(last - 1).iov_base) + parts.at(last - 1).iov_len
                == piece.data()) {
            parts.at(last - 1).iov_len += piece.size();
        } else {
            parts.at(last++) = iovec { const_cast<char*>(piece.data()), piece.size() };
        }
    }
    std::size_t first = 0;
    while (first < last) {
        const iovec& next = parts.at(first);
        const ssize_t written = last - first == 1
            ? write(descriptor_, next.iov_base, next.iov_len)
            : writev(descriptor_, &next, static_cast<int>(last - first));
        if (written < 0) {
            const int error = errno;
            if (readyToRetry(descriptor_, error, POLLOUT)) {
                continue;
            }
            return { error, std::generic_category() };
        }
        auto left = static_cast<std::size_t>(written);
        for (; first < last && left >= parts.at(first).iov_len; first++) {
            left -= parts.at(first).iov_len;
        }
        if (first < last) {
            parts.at(first).iov_base = static_cast<char*>(parts.at(first).iov_base) + left;
            parts.at(first).iov_len -= left;
        }
    }
    return {};
}
