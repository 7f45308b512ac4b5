#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string_view>

// Every line of the report is flushed as soon as it is complete, so a reader sees the
// output line by line. A write that fails throws std::system_error carrying the reason the
// system gave for it, or plain "write error" when it gave none, which ends the run.
void flushOrThrow(std::ostream& out);
void endLine(std::ostream& out);

// Writes `line`, which carries its own newline, in one piece and flushes it.
void writeLine(std::ostream& out, std::string_view line);

// After a read or write on `descriptor` has failed: true when the call is worth making again,
// because a signal interrupted it, or because the descriptor was left non-blocking and has
// since become ready for `events` (POLLIN or POLLOUT), which this waits for.
bool readyToRetry(int descriptor, short events);

// A stream buffer over a file descriptor that hands each flushed line to the system in one
// write(2), whatever the standard library's own buffers would do: short text waits in a small
// buffer until the flush, and text too long for it goes out straight from the caller's memory,
// together with what was waiting. A write the system takes only in part is continued; a write
// that fails makes the flush fail, with errno left as the system set it, and drops what it held.
class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int descriptor);
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;
    DescriptorOutput(DescriptorOutput&&) = delete;
    DescriptorOutput& operator=(DescriptorOutput&&) = delete;
    ~DescriptorOutput() override;

protected:
    int sync() override;
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    // Writes what is waiting, then `more`; false when the system refuses.
    bool writeOut(std::string_view more);

    int descriptor_;
    std::array<char, 4096> waiting_ {};
};
