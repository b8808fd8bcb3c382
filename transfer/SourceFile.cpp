/*
 * Opens a PC file for sending and gathers its name, size and time in one object that owns the
 * stream. The caller gets either a fully filled object or null with an error text.
 */
#include "transfer/SourceFile.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace transfer {

std::unique_ptr<SourceFile> SourceFile::open(const std::string &path, std::string &error)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    // Checked here because fopen can open a folder for reading and fail only at the first read.
    if (S_ISDIR(st.st_mode)) {
        error = path + ": is a folder";
        return nullptr;
    }
    auto f = std::make_unique<SourceFile>();
    // The "e" keeps child processes from inheriting the file.
    f->fp = std::fopen(path.c_str(), "rbe");
    if (!f->fp) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    // Large reads: the line may move tens of megabytes a second.
    std::setvbuf(f->fp, nullptr, _IOFBF, 1 << 16);
    f->path = path;
    size_t slash = path.rfind('/');
    f->name = slash == std::string::npos ? path : path.substr(slash + 1);
    f->size = uint64_t(st.st_size);
    f->mtime = st.st_mtime;
    return f;
}

SourceFile::~SourceFile()
{
    if (fp)
        std::fclose(fp);
}

} // namespace transfer
