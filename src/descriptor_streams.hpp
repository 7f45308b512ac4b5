#pragma once

#include "line_output.hpp"

#include <array>
#include <cstddef>
#include <streambuf>
#include <string_view>
#include <system_error>

// What each stream buffer holds between calls to the system: 4096 bytes, a page on most kernels.
inline constexpr std::size_t descriptorBufferSize = 4096;

// Stream buffers over a file descriptor that report what the system refuses as
// std::system_error carrying its reason ("read error: ...", "write error: ..."). A stream
// passes that exception on when badbit is in its exceptions mask. A call that a signal
// interrupts is made again, and a descriptor left non-blocking is waited on until it is ready.

// Reads a descriptor and tells a failed read from the end of the input, including a terminal
// that has hung up, which reads as empty. When synchronised, it gives back to a seekable file
// what it read beyond the reader's position, as head(1) does; a pipe or a terminal cannot take
// it back.
class DescriptorInput : public std::streambuf {
public:
    explicit DescriptorInput(int descriptor);
    DescriptorInput(const DescriptorInput&) = delete;
    DescriptorInput& operator=(const DescriptorInput&) = delete;
    DescriptorInput(DescriptorInput&&) = delete;
    DescriptorInput& operator=(DescriptorInput&&) = delete;
    ~DescriptorInput() override = default;

protected:
    int_type underflow() override;
    int sync() override;

private:
    int descriptor_;
    std::array<char, descriptorBufferSize> buffer_ {};
};

// Hands each flushed line to the system in one call of write or writev, whatever the standard
// library's own buffers would do: short text waits in a small buffer until the flush, and text
// too long for it goes out straight from the caller's memory, together with what was waiting.
// A write the system takes only in part is continued; one that fails drops what was waiting and
// throws.
class DescriptorOutput final : public LineBuffer {
public:
    explicit DescriptorOutput(int descriptor);
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;
    DescriptorOutput(DescriptorOutput&&) = delete;
    DescriptorOutput& operator=(DescriptorOutput&&) = delete;
    ~DescriptorOutput() override;

    // In one system call unless the system takes only part of it.
    void writeLine(std::string_view front, std::string_view back) override;

    // Writes what is waiting and closes the descriptor: a file system that writes back late
    // reports only then what it could not write. Throws where either fails.
    void close();

protected:
    int sync() override;
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    // Writes what is waiting, then `front` and `back`, with this system's calls; the system's
    // reason for a refused write, or none.
    std::error_code writeOut(std::string_view front, std::string_view back = {});
    // The same, throwing where the system refuses.
    void writeOutOrThrow(std::string_view front, std::string_view back = {});
    // What is waiting, which from now on waits no more.
    std::string_view takeWaiting();

    int descriptor_;
    std::array<char, descriptorBufferSize> waiting_ {};
};
