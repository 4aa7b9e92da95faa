#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// A read that cannot deliver every byte it was asked for ("Stream read
// error"): the stream ended, or the system failed to read.
class StreamReadError : public std::runtime_error {
public:
    StreamReadError() : std::runtime_error("Stream read error") {}
};

// A file that cannot be opened; the message reads
// Cannot open file "<path>". <the system's reason>
class FileOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A readable, seekable run of bytes. Reads are exact and advance the
// position; a read that cannot deliver every byte throws StreamReadError.
// Seeking anywhere is allowed, past the end included: the next read fails.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    virtual void Read(uint8_t* buffer, std::size_t count) = 0;

    uint64_t Position() const { return Pos; }
    void Seek(uint64_t position) { Pos = position; }

protected:
    uint64_t Pos = 0;
};

// Bytes held by the caller, who keeps them alive while the stream is used.
class MemoryByteStream : public ByteStream {
public:
    MemoryByteStream(const uint8_t* data, std::size_t size) : Data(data), Size(size) {}

    void Read(uint8_t* buffer, std::size_t count) override;

private:
    const uint8_t* Data;
    std::size_t Size;
};

// A file opened for reading only, so every other reader and writer may keep
// using it. Reads go to the file at the stream's position without read-ahead,
// so BytesRead() tells exactly how much of the file was read.
class FileByteStream : public ByteStream {
public:
    // Throws FileOpenError when the path cannot be opened as a file (a
    // folder cannot either).
    explicit FileByteStream(const std::string& path);
    ~FileByteStream() override;
    FileByteStream(const FileByteStream&) = delete;
    FileByteStream& operator=(const FileByteStream&) = delete;

    void Read(uint8_t* buffer, std::size_t count) override;

    uint64_t BytesRead() const { return Total; }

private:
    int Fd = -1;
    uint64_t Total = 0;
};
