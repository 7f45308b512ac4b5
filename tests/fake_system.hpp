#pragma once

#include "run.hpp"
#include "system_memory_linux.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>

// Where the calls on one file fail: at its opening, or at its first or second read.
enum class FailsAt { Open, FirstRead, SecondRead };

// A call on the file at `path`, below the fake system's root, that fails with `error`; none
// where the path is empty.
struct Fault {
    std::string path;
    FailsAt at = FailsAt::Open;
    int error = 0;
};

// Contents that make, in place of a file, a named pipe that no one writes, or a link to `target`.
inline const std::string aNamedPipe(1, '\0');
inline std::string aLinkTo(const std::string& target) { return aNamedPipe + target; }

// Memory enough for any run the tests make.
inline const MemoryProbe everything = [] { return std::numeric_limits<std::uint64_t>::max(); };

// A proc and a control-group file system in miniature, made in a fresh directory and removed
// when done.
class FakeSystem {
public:
    explicit FakeSystem(const std::map<std::string, std::string>& files)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "memory-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
        for (const auto& [path, content] : files) {
            const std::filesystem::path file = root_ / path;
            std::filesystem::create_directories(file.parent_path());
            if (content == aNamedPipe) {
                mkfifo(file.c_str(), S_IRUSR | S_IWUSR);
            } else if (content.rfind(aNamedPipe, 0) == 0) {
                std::filesystem::create_symlink(content.substr(1), file);
            } else {
                std::ofstream(file) << content;
            }
        }
        std::filesystem::create_directories(root_ / "proc");
        std::filesystem::create_directories(root_ / "cgroup");
    }
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;
    FakeSystem(FakeSystem&&) = delete;
    FakeSystem& operator=(FakeSystem&&) = delete;
    ~FakeSystem() { std::filesystem::remove_all(root_); }

    [[nodiscard]] std::filesystem::path operator/(const std::string& path) const
    {
        return root_ / path;
    }

    // What the Linux probe finds in this tree, with the system's calls but for `fault`.
    [[nodiscard]] std::uint64_t available(const Fault& fault = {}) const
    {
        return linuxMemoryAvailable(
            failingCalls(fault), (root_ / "proc").string(), (root_ / "cgroup").string());
    }

private:
    // The system's calls, but for the one that `fault` makes fail, as the system would: -1 and
    // errno. Permission bits would not do, since they do not stop root.
    [[nodiscard]] FileCalls failingCalls(const Fault& fault) const
    {
        if (fault.path.empty()) {
            return {};
        }
        struct Reads {
            int descriptor = -1; // the faulty file's, while it is open
            int count = 0;
        };
        const auto reads = std::make_shared<Reads>();
        const std::string target = (root_ / fault.path).string();
        const int failingRead = fault.at == FailsAt::FirstRead ? 1 : 2;
        return { [fault, target, reads](const char* path) {
                    if (path == target && fault.at == FailsAt::Open) {
                        errno = fault.error;
                        return -1;
                    }
                    const int descriptor = FileCalls {}.open(path);
                    if (path == target) {
                        *reads = { descriptor, 0 };
                    } else if (descriptor == reads->descriptor) {
                        // The faulty file was closed and its number taken by another.
                        *reads = {};
                    }
                    return descriptor;
                },
            [fault, reads, failingRead](int descriptor, char* buffer, std::size_t size) {
                if (descriptor == reads->descriptor && ++reads->count == failingRead) {
                    errno = fault.error;
                    return ssize_t { -1 };
                }
                return read(descriptor, buffer, size);
            } };
    }

    std::filesystem::path root_;
};
