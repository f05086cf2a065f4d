// Test helpers: worlds written to a fresh temporary folder, and the repository's data folders.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vrmltest-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // Writes text to name (which may contain sub-folders) inside the folder; returns the full name.
    std::string write(const std::string& name, const std::string& text) const
    {
        std::filesystem::path file = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

// The repository root (LUMORA_SOURCE_DIR when the test runs under CTest, else found from here).
inline std::string sourceDir()
{
    if (const char* dir = std::getenv("LUMORA_SOURCE_DIR"); dir && *dir) return dir;
    std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    return (here / "../../..").lexically_normal().string();
}

inline std::string readWholeFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
