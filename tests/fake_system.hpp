#pragma once

#include "memory_budget.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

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
            std::ofstream(file) << content;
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

    [[nodiscard]] std::uint64_t available() const
    {
        return SystemMemory((root_ / "proc").string(), (root_ / "cgroup").string()).available();
    }

private:
    std::filesystem::path root_;
};
