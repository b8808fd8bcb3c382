// A file being sent: opened for reading with its size, time and the name the receiver sees.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace transfer {

struct SourceFile {
    std::string path;
    std::string name; // without folders
    std::FILE *fp = nullptr;
    uint64_t size = 0;
    int64_t mtime = 0;

    // nullptr with the reason when path is a folder or cannot be read.
    static std::unique_ptr<SourceFile> open(const std::string &path, std::string &error);
    ~SourceFile();
    SourceFile() = default;
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;
};

} // namespace transfer
