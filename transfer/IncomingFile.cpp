#include "transfer/IncomingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace transfer {

std::unique_ptr<IncomingFile> IncomingFile::create(const std::string &folder,
                                                   const std::string &name, bool text,
                                                   std::string &error)
{
    std::unique_ptr<IncomingFile> f(new IncomingFile);
    std::string dir = folder.empty() ? std::string(".") : folder;
    if (dir.back() != '/')
        dir += '/';
    f->m_finalPath = dir + name;
    std::vector<char> temp(dir.begin(), dir.end());
    static constexpr char kPattern[] = ".zmodem-part-XXXXXX";
    temp.insert(temp.end(), kPattern, kPattern + sizeof kPattern);
    f->m_fd = mkostemp(temp.data(), O_CLOEXEC);
    if (f->m_fd < 0) {
        error = f->m_finalPath + ": " + std::strerror(errno);
        return nullptr;
    }
    f->m_tempPath = temp.data();
    f->m_text = text;
    return f;
}

std::unique_ptr<IncomingFile> IncomingFile::discard() { return std::unique_ptr<IncomingFile>(new IncomingFile); }

IncomingFile::~IncomingFile() { abandon(); }

void IncomingFile::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

namespace {
constexpr size_t kWriteChunk = 1 << 16;
} // namespace

bool IncomingFile::flushBuffer()
{
    const uint8_t *p = m_buffer.data();
    size_t n = m_buffer.size();
    while (n > 0 && !m_writeFailed) {
        ssize_t w = ::write(m_fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            m_writeFailed = true;
        else {
            p += w;
            n -= size_t(w);
        }
    }
    m_buffer.clear();
    return !m_writeFailed;
}

bool IncomingFile::writeOut(const uint8_t *p, size_t n)
{
    m_buffer.insert(m_buffer.end(), p, p + n);
    return m_buffer.size() < kWriteChunk || flushBuffer();
}

bool IncomingFile::write(std::span<const uint8_t> data)
{
    m_received += data.size();
    if (m_fd < 0 || m_ended)
        return true;
    if (!m_text)
        return writeOut(data.data(), data.size());
    for (uint8_t c : data) {
        if (c == 0x1A) {
            m_ended = true;
            break;
        }
        if (c != '\r' && !writeOut(&c, 1))
            return false;
    }
    return true;
}

bool IncomingFile::commit(std::optional<uint64_t> expectedLength, int64_t mtime, bool replace,
                          std::string &error)
{
    if (m_fd < 0 && m_tempPath.empty())
        return true; // the discarding sink
    if (expectedLength && *expectedLength != m_received) {
        error = m_finalPath + ": " + std::to_string(m_received) + " bytes arrived of " +
                std::to_string(*expectedLength);
        abandon();
        return false;
    }
    if (!flushBuffer()) {
        error = m_finalPath + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    ::fchmod(m_fd, 0644);
    if (mtime > 0) {
        timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
        ::futimens(m_fd, times);
    }
    bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed) {
        error = m_finalPath + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    int r = replace ? ::rename(m_tempPath.c_str(), m_finalPath.c_str())
                    : ::renameat2(AT_FDCWD, m_tempPath.c_str(), AT_FDCWD, m_finalPath.c_str(),
                                  RENAME_NOREPLACE);
    if (r != 0) {
        error = m_finalPath + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    m_tempPath.clear();
    return true;
}

} // namespace transfer
