/*
 * Builds a message in a fixed array: size_ marks where the next append goes, and writeTo puts the
 * newline there.
 */
#include "error_line.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

ErrorLine::ErrorLine() { *this << "bubble-trace: "; }

// The last byte is kept for the newline.
ErrorLine& ErrorLine::operator<<(std::string_view text)
{
    // size_ never passes 255, so this cannot wrap: with 250 bytes held, 5 more fit.
    const std::size_t fits = std::min(text.size(), text_.size() - 1 - size_);
    std::copy_n(text.data(), fits, text_.data() + size_);
    size_ += fits;
    return *this;
}

ErrorLine& ErrorLine::operator<<(std::int64_t number)
{
    const auto written
        = std::to_chars(text_.data() + size_, text_.data() + text_.size() - 1, number);
    // A number that does not fit is left out whole, as size_ stays put.
    if (written.ec == std::errc()) {
        size_ = static_cast<std::size_t>(written.ptr - text_.data());
    }
    return *this;
}

void ErrorLine::writeTo(std::ostream& err)
{
    text_.at(size_) = '\n';
    err.write(text_.data(), static_cast<std::streamsize>(size_ + 1));
    err.flush();
}
