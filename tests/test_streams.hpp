#pragma once

#include <cerrno>
#include <cstddef>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

// Accepts `budget` characters, then refuses every write as a full disk would: it throws
// std::system_error with `reason`, as the program's own stream buffer does, or, with a reason
// of 0, fails without saying why, as a stream buffer that only reports failure does.
class FullDevice : public std::streambuf {
public:
    explicit FullDevice(std::size_t budget, int reason = ENOSPC)
        : budget_(budget)
        , reason_(reason)
    {
    }

    [[nodiscard]] const std::string& written() const { return written_; }
    [[nodiscard]] int writesAfterFailure() const { return writesAfterFailure_; }

protected:
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        const char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        if (failed_ || written_.size() + static_cast<std::size_t>(count) > budget_) {
            writesAfterFailure_ += failed_ ? 1 : 0;
            failed_ = true;
            if (reason_ != 0) {
                throw std::system_error(reason_, std::generic_category(), "write error");
            }
            return 0;
        }
        written_.append(text, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::size_t budget_;
    int reason_;
    std::string written_;
    int writesAfterFailure_ = 0;
    bool failed_ = false;
};

// Holds what is written until the stream is flushed, as a file's buffer does, and records
// where each flush ended, so a test can see which text reached the device together.
class FlushRecorder : public std::streambuf {
public:
    FlushRecorder() { setp(pending_.data(), pending_.data() + pending_.size()); }

    // All text that reached the device, in order.
    [[nodiscard]] const std::string& device() const { return device_; }
    // The device's size after each flush that carried text.
    [[nodiscard]] const std::vector<std::size_t>& flushEnds() const { return flushEnds_; }
    [[nodiscard]] std::size_t pending() const { return static_cast<std::size_t>(pptr() - pbase()); }

protected:
    int sync() override
    {
        if (pending() > 0) {
            device_.append(pbase(), pending());
            flushEnds_.push_back(device_.size());
            setp(pending_.data(), pending_.data() + pending_.size());
        }
        return 0;
    }

    // A full buffer would have to go out without a flush; the tests keep well under it.
    int_type overflow(int_type /*ch*/) override { return traits_type::eof(); }

private:
    std::vector<char> pending_ = std::vector<char>(std::size_t { 1 } << 20);
    std::string device_;
    std::vector<std::size_t> flushEnds_;
};

// Passes every write straight through, as an unbuffered error stream does, and counts them.
class WriteCounter : public std::streambuf {
public:
    [[nodiscard]] const std::string& written() const { return written_; }
    [[nodiscard]] int writes() const { return writes_; }

protected:
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            const char c = traits_type::to_char_type(ch);
            xsputn(&c, 1);
        }
        return traits_type::not_eof(ch);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        written_.append(text, static_cast<std::size_t>(count));
        writes_++;
        return count;
    }

private:
    std::string written_;
    int writes_ = 0;
};

// Refuses every read with `reason`, as the program's own stream buffer does.
class UnreadableInput : public std::streambuf {
public:
    explicit UnreadableInput(int reason)
        : reason_(reason)
    {
    }

protected:
    int_type underflow() override
    {
        throw std::system_error(reason_, std::generic_category(), "read error");
    }

private:
    int reason_;
};
