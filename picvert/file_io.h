// File reads and writes that report every failure, short reads and writes included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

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

// A file written whole: it replaces the named regular file at close(), and one dropped before
// close() leaves the named file as it was. A device or pipe is written directly.
class OutputFile {
public:
    explicit OutputFile(const char *path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Writes all of bytes at the offset; a short write is an error.
    void writeAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Closes the file and gives it the target's name, reporting a failure of the last writes
    // that close() brings to light.
    void close();

private:
    void discard();

    const char *m_path;
    std::string m_target;
    std::string m_temp;  // the sibling being written; empty when writing the target directly
    int m_fd;
};

// Writes all the pieces, one after another, as the whole new content of the file.
void writeWholeFile(const char *path, std::initializer_list<std::span<const uint8_t>> pieces);

} // namespace picvert
