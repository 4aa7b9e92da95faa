#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Where the segment walk takes its bytes from: an open file or bytes in
// memory. Read returns how many bytes it delivered (fewer than asked only at
// the end of the data) and throws DecodeFailure on a read error.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual std::size_t Read(char* out, std::size_t count) = 0;

    // One byte; false at the end of the data.
    bool ReadByte(unsigned char& byte)
    {
        char c;
        if (Read(&c, 1) != 1)
            return false;
        byte = static_cast<unsigned char>(c);
        return true;
    }
};

// A file opened read-only; reads only as far as the walk asks.
class TFileSource : public TByteSource {
public:
    // Throws DecodeFailure with the system's text when the file cannot be opened.
    explicit TFileSource(const std::string& path);
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;
    std::size_t Read(char* out, std::size_t count) override;

private:
    std::FILE* file_ = nullptr;
};

// Bytes in memory (kept by reference: they must outlive the source).
class TMemorySource : public TByteSource {
public:
    explicit TMemorySource(const std::string& bytes) : bytes_(bytes) {}
    std::size_t Read(char* out, std::size_t count) override;

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};
