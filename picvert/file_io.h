// File reads and writes that report every failure, short reads and writes included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

namespace picvert {

// An open file for reading; closed when it goes.
class InputFile {
public:
    explicit InputFile(const char *path);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    uint64_t size() const { return m_size; }
    // Reads out.size() bytes from the file's offset; fewer is an error.
    void readAt(uint64_t offset, std::span<uint8_t> out) const;

private:
    const char *m_path;
    int m_fd;
    uint64_t m_size;
};

// Bytes left uninitialised until read into, so a large file is not cleared first.
struct FileBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    std::span<const uint8_t> span() const { return {data.get(), size}; }
};

// The whole file; one larger than maxSize is refused.
FileBytes readWholeFile(const char *path, uint64_t maxSize);

// A file created (or truncated) for writing; closed when it goes.
class OutputFile {
public:
    explicit OutputFile(const char *path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Writes all of bytes at the offset; a short write is an error.
    void writeAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Closes the file, reporting a failure of the last writes that close() brings to light.
    void close();

private:
    const char *m_path;
    int m_fd;
};

// Creates or truncates the file and writes all the pieces to it, one after another.
void writeWholeFile(const char *path, std::initializer_list<std::span<const uint8_t>> pieces);

} // namespace picvert
