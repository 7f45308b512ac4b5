#include "descriptor_streams.hpp"

#include "line_output.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The runtime's descriptors for the two ends of a pipe, in the runtime's text mode, which
// would turn each "\n" written through the runtime into "\r\n".
std::array<int, 2> textModePipe()
{
    std::array<int, 2> ends { -1, -1 };
    EXPECT_EQ(_pipe(ends.data(), 1 << 16, _O_TEXT), 0);
    return ends;
}

// The runtime hands handles out as integers.
HANDLE handleOf(int descriptor)
{
    const intptr_t handle = _get_osfhandle(descriptor);
    return reinterpret_cast<HANDLE>(handle); // NOLINT(performance-no-int-to-ptr)
}

// Every message or every byte that arrives on `handle` until its writer closes it.
std::vector<std::string> messagesOn(HANDLE handle)
{
    std::vector<std::string> messages;
    std::string message(1 << 16, '\0');
    for (DWORD got = 0;;) {
        if (ReadFile(handle, message.data(), static_cast<DWORD>(message.size()), &got, nullptr)
            == 0) {
            break;
        }
        messages.push_back(message.substr(0, got));
    }
    return messages;
}

std::string joined(const std::vector<std::string>& pieces)
{
    std::string all;
    for (const std::string& piece : pieces) {
        all += piece;
    }
    return all;
}

// A line written to a descriptor in the runtime's text mode still ends in "\n" alone: the
// output is the same bytes as on Linux, for every way text reaches the system.
TEST(DescriptorOutput, WritesLineEndsAsTheyAre)
{
    const auto ends = textModePipe();
    std::string received;
    std::thread reader([&] { received = joined(messagesOn(handleOf(ends[0]))); });
    const std::string front = "End of Pass #0: " + std::string(descriptorBufferSize, '1');
    const std::string back = std::string(descriptorBufferSize, '2') + "compares =1\n";
    {
        DescriptorOutput output(ends[1]);
        std::ostream out(&output);
        out.exceptions(std::ios::badbit);
        out << "N? Bubble Sort Optimizations\n-----\n" << std::flush;
        writeLine(out, { "1, ", "2, \n" });
        writeLine(out, { front, back });
        out << "\n";
        output.close();
    }
    reader.join();
    _close(ends[0]);
    EXPECT_EQ(received, "N? Bubble Sort Optimizations\n-----\n1, 2, \n" + front + back + "\n");
}

// Each write on a message pipe arrives as a message of its own, so the messages show how the
// text reached the system: a line in two pieces, apart in memory and each longer than the
// buffer, goes out in one call, with what waited before it, as a short line does.
TEST(DescriptorOutput, LineInTwoPiecesIsOneWrite)
{
    const std::string name
        = R"(\\.\pipe\bubble-trace-test-)" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 1 << 20, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    HANDLE client = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(client), _O_WRONLY);
    ASSERT_GE(descriptor, 0);
    std::vector<std::string> messages;
    std::thread reader([&] { messages = messagesOn(server); });
    const std::string front = "End of Pass #3: " + std::string(descriptorBufferSize, '1');
    const std::string back = std::string(descriptorBufferSize, '2') + "compares =3\n";
    {
        DescriptorOutput output(descriptor);
        std::ostream out(&output);
        out.exceptions(std::ios::badbit);
        out << "N? ";
        writeLine(out, { front, back });
        writeLine(out, { "3, ", "4, \n" });
        output.close();
    }
    reader.join();
    CloseHandle(server);
    EXPECT_EQ(messages, (std::vector<std::string> { "N? " + front + back, "3, 4, \n" }));
}

// A file of this test's own, removed when done. Opened for reading only it refuses writes, and
// opened for writing only it refuses reads: each failure carries Windows' own reason.
class TestFile {
public:
    TestFile() { std::ofstream { path_ }; }
    TestFile(const TestFile&) = delete;
    TestFile& operator=(const TestFile&) = delete;
    TestFile(TestFile&&) = delete;
    TestFile& operator=(TestFile&&) = delete;
    ~TestFile() { std::filesystem::remove(path_); }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_ = std::filesystem::temp_directory_path()
        / ("bubble-trace-" + std::to_string(GetCurrentProcessId()) + ".txt");
};

std::string reasonFor(DWORD error)
{
    return std::error_code(static_cast<int>(error), std::system_category()).message();
}

TEST(DescriptorOutput, RefusedWriteThrowsWindowsReason)
{
    const TestFile file;
    std::ofstream(file.path()) << "3\n";
    const int descriptor = _open(file.path().string().c_str(), _O_RDONLY);
    ASSERT_GE(descriptor, 0);
    {
        DescriptorOutput output(descriptor);
        std::ostream out(&output);
        out.exceptions(std::ios::badbit);
        out << "N? ";
        try {
            out.flush();
            ADD_FAILURE() << "the write did not fail";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
            EXPECT_EQ(std::string(error.what()), "write error: " + reasonFor(ERROR_ACCESS_DENIED));
        }
    }
    _close(descriptor);
}

TEST(DescriptorOutput, DescriptorWithoutAHandleIsAnInvalidHandle)
{
    DescriptorOutput output(-1);
    std::ostream out(&output);
    out.exceptions(std::ios::badbit);
    try {
        out << "N? " << std::flush;
        ADD_FAILURE() << "the write did not fail";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()), "write error: " + reasonFor(ERROR_INVALID_HANDLE));
    }
}

// What a descriptor gives, read to its end; throws what the stream buffer throws.
std::string readAll(int descriptor)
{
    DescriptorInput input(descriptor);
    return { std::istreambuf_iterator<char>(&input), std::istreambuf_iterator<char>() };
}

TEST(DescriptorInput, ReadsAPipeToItsEnd)
{
    const auto ends = textModePipe();
    const std::string text = "5 7\r\n" + std::string(10000, '3');
    std::thread writer([&] {
        DWORD written = 0;
        WriteFile(
            handleOf(ends[1]), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        _close(ends[1]);
    });
    EXPECT_EQ(readAll(ends[0]), text);
    writer.join();
    _close(ends[0]);
}

TEST(DescriptorInput, RefusedReadThrowsWindowsReason)
{
    const TestFile file;
    const int descriptor = _open(file.path().string().c_str(), _O_WRONLY);
    ASSERT_GE(descriptor, 0);
    try {
        readAll(descriptor);
        ADD_FAILURE() << "the read did not fail";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
        EXPECT_EQ(std::string(error.what()), "read error: " + reasonFor(ERROR_ACCESS_DENIED));
    }
    _close(descriptor);
}

// A seekable file gets back what was read past the reader's position.
TEST(DescriptorInput, GivesBackWhatWasNotUsedToAFile)
{
    const TestFile file;
    std::ofstream(file.path(), std::ios::binary) << "3\nrest of the file\n";
    const int descriptor = _open(file.path().string().c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_GE(descriptor, 0);
    {
        DescriptorInput input(descriptor);
        std::istream in(&input);
        int N = 0;
        in >> N;
        EXPECT_EQ(N, 3);
        in.rdbuf()->pubsync();
    }
    EXPECT_EQ(_lseek(descriptor, 0, SEEK_CUR), 1);
    _close(descriptor);
}

} // namespace
