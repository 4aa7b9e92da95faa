// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// The whole file as bytes; empty where it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of its own under the system's temporary folder (made unique by
// mkdtemp, so test programs running side by side never share one), removed
// with everything in it when the object goes. Throws where it cannot be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder " + pattern);
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes bytes to name inside the folder (its subfolders made as
    // needed) and returns the file's path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = path_ / name;
        std::filesystem::create_directories(path.parent_path());
        WriteAll(path, bytes);
        return path.string();
    }

private:
    std::filesystem::path path_;
};

// Writes a file into a folder of this test program's own (made at the first
// call, removed when the program ends) and returns its path.
inline std::string WriteTemp(const std::string& name, const std::string& bytes)
{
    static const TempFolder kFolder("sortiva-test");
    return kFolder.Write(name, bytes);
}
