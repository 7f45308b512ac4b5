// The descriptor streams on Windows: each C runtime descriptor is read and written through its
// own handle, with ReadFile and WriteFile, so that the runtime's text mode never turns a "\n"
// into "\r\n" and every line still goes to the system in one call.
#include "descriptor_streams.hpp"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The handle behind a runtime descriptor, or none where the descriptor has none, as a standard
// stream that the parent did not give: the runtime then hands out -1 or -2, which are the
// pseudo-handles of this process and this thread, not files.
HANDLE handleOf(int descriptor)
{
    const intptr_t handle = descriptor < 0 ? -1 : _get_osfhandle(descriptor);
    // The runtime hands handles out as integers.
    return handle == -1 || handle == -2
        ? nullptr
        : reinterpret_cast<HANDLE>(handle); // NOLINT(performance-no-int-to-ptr)
}

// The standard library's system category on Windows says what FormatMessage says.
std::error_code systemError(DWORD error)
{
    return { static_cast<int>(error), std::system_category() };
}

[[noreturn]] void fail(DWORD error, const char* what)
{
    throw std::system_error(systemError(error), what);
}

// At a console, Control-Z at the start of a line ends the input, as the runtime's own reads
// take it.
bool endsConsoleInput(HANDLE handle, const char* data, DWORD size)
{
    DWORD mode = 0;
    return size > 0 && data[0] == '\x1a' && GetFileType(handle) == FILE_TYPE_CHAR
        && GetConsoleMode(handle, &mode) != 0;
}

// The reader of the output has gone, as when `more` is quit: the program ends as a filter ends
// on Linux by SIGPIPE, at once and without a word, here with status 1. Wine says so of a Linux
// pipe whose reader has gone with "no process on the other end".
bool readerHasGone(DWORD error)
{
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE
        || error == ERROR_PIPE_NOT_CONNECTED;
}

// What one call of WriteFile is given at most: its count is 32 bits, and a line longer than
// this (N in the tens of millions) goes out in several calls.
constexpr std::size_t largestWrite = std::size_t { 1 } << 30;

// The pieces of a line that do not lie one after the other are copied here, so that the line
// still goes out in one call; it keeps the size of the longest line.
thread_local std::vector<char> gathered;

} // namespace

DescriptorInput::int_type DescriptorInput::underflow()
{
    HANDLE handle = handleOf(descriptor_);
    DWORD got = 0;
    if (handle == nullptr) {
        fail(ERROR_INVALID_HANDLE, "read error");
    }
    if (ReadFile(handle, buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr) == 0) {
        const DWORD error = GetLastError();
        // A pipe whose writer has closed it has come to its end.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return traits_type::eof();
        }
        fail(error, "read error");
    }
    if (got == 0 || endsConsoleInput(handle, buffer_.data(), got)) {
        return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(buffer_[0]);
}

int DescriptorInput::sync()
{
    HANDLE handle = handleOf(descriptor_);
    const std::ptrdiff_t unread = egptr() - gptr();
    LARGE_INTEGER back {};
    back.QuadPart = -static_cast<LONGLONG>(unread);
    if (unread > 0 && handle != nullptr && GetFileType(handle) == FILE_TYPE_DISK
        && SetFilePointerEx(handle, back, nullptr, FILE_CURRENT) != 0) {
        setg(buffer_.data(), buffer_.data(), buffer_.data());
    }
    return 0;
}

void DescriptorOutput::close()
{
    writeOutOrThrow({});
    if (_close(std::exchange(descriptor_, -1)) != 0) {
        throw std::system_error(errno, std::generic_category(), "write error");
    }
}

std::error_code DescriptorOutput::writeOut(std::string_view front, std::string_view back)
{
    // One piece goes as it is, and so do pieces that lie one after the other in memory; others
    // are put together after what waits, where it has room, or else in the gathering buffer.
    std::string_view line = takeWaiting();
    for (const std::string_view piece : { front, back }) {
        if (piece.empty()) {
            continue;
        }
        if (line.empty() || line.data() + line.size() == piece.data()) {
            line = { line.empty() ? piece.data() : line.data(), line.size() + piece.size() };
        } else if (line.data() == waiting_.data()
            && line.size() + piece.size() <= waiting_.size()) {
            std::memcpy(waiting_.data() + line.size(), piece.data(), piece.size());
            line = { waiting_.data(), line.size() + piece.size() };
        } else {
            if (line.data() != gathered.data()) {
                gathered.assign(line.begin(), line.end());
            }
            gathered.insert(gathered.end(), piece.begin(), piece.end());
            line = { gathered.data(), gathered.size() };
        }
    }
    if (line.empty()) {
        return {};
    }
    HANDLE handle = handleOf(descriptor_);
    if (handle == nullptr) {
        return systemError(ERROR_INVALID_HANDLE);
    }
    while (!line.empty()) {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(std::min(line.size(), largestWrite));
        if (WriteFile(handle, line.data(), size, &written, nullptr) == 0) {
            const DWORD error = GetLastError();
            if (readerHasGone(error)) {
                ExitProcess(1);
            }
            return systemError(error);
        }
        line.remove_prefix(written);
    }
    return {};
}
