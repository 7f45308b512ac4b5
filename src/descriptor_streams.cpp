// What the descriptor streams do alike on every system; the system's calls are in
// descriptor_streams_posix.cpp and descriptor_streams_windows.cpp.
#include "descriptor_streams.hpp"

#include <cstring>
#include <system_error>

DescriptorInput::DescriptorInput(int descriptor)
    : descriptor_(descriptor)
{
    setg(buffer_.data(), buffer_.data(), buffer_.data());
}

DescriptorOutput::DescriptorOutput(int descriptor)
    : descriptor_(descriptor)
{
    setp(waiting_.data(), waiting_.data() + waiting_.size());
}

// Whatever the owner did not flush still goes out; a failure here has no one left to tell.
DescriptorOutput::~DescriptorOutput() { writeOut({}); }

int DescriptorOutput::sync()
{
    writeOutOrThrow({});
    return 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch)
{
    writeOutOrThrow({});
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
    } else {
        writeOutOrThrow({ text, size });
    }
    return count;
}

void DescriptorOutput::writeLine(std::string_view front, std::string_view back)
{
    writeOutOrThrow(front, back);
}

void DescriptorOutput::writeOutOrThrow(std::string_view front, std::string_view back)
{
    const std::error_code error = writeOut(front, back);
    if (error) {
        throw std::system_error(error, "write error");
    }
}

std::string_view DescriptorOutput::takeWaiting()
{
    const std::string_view waiting(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Nothing waits any more, whatever happens: nothing more reaches a failed output.
    setp(waiting_.data(), waiting_.data() + waiting_.size());
    return waiting;
}
