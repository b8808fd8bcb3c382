// Private profile calls over IniFile: load per call, save per change under a folder lock.
#include "platform/privateprofile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::ini {
namespace {

// Serialises the load-change-save of the files of one folder between processes and threads
// (each lock is its own open folder). Where the file system offers no locks the change still
// happens, unserialised, rather than not at all.
class FolderLock {
public:
    explicit FolderLock(const fs::path &file)
    {
        fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
        m_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd = -1;
};

template <class Change>
void modify(const fs::path &file, Change &&change)
{
    FolderLock lock(file);
    IniFile ini = IniFile::load(file);
    if (change(ini))
        ini.save(file);
}

int leadingNumber(std::string_view s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    uint32_t n = 0;  // wraps at 32 bits like the unsigned answer it stands for
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        n = n * 10 + uint32_t(s[i] - '0');
    return int(negative ? 0u - n : n);
}

// The buffer flavour reads an unreadable file as a missing one.
IniFile loadOrEmpty(const fs::path &file)
{
    try {
        return IniFile::load(file);
    } catch (const IniError &) {
        return IniFile();
    }
}

uint32_t copyText(std::string_view s, char *buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return uint32_t(n);
}

uint32_t copyList(const std::vector<std::string> &items, char *buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    std::string all;
    for (const std::string &item : items)
        all.append(item).push_back('\0');
    if (all.size() + 1 <= size) {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = 0;
        if (all.empty() && size >= 2)
            buffer[1] = 0;
        return uint32_t(all.size());
    }
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

} // namespace

void writeString(const fs::path &file, std::string_view section, std::string_view key,
                 std::optional<std::string_view> value)
{
    modify(file, [&](IniFile &ini) {
        if (!value)
            return ini.deleteKey(section, key);
        ini.setValue(section, key, *value);
        return true;
    });
}

void deleteSection(const fs::path &file, std::string_view section)
{
    modify(file, [&](IniFile &ini) { return ini.deleteSection(section); });
}

uint32_t getPrivateProfileString(const char *section, const char *key, const char *defaultValue,
                                 char *buffer, uint32_t size, const fs::path &file)
{
    IniFile ini = loadOrEmpty(file);
    if (!section)
        return copyList(ini.sectionNames(), buffer, size);
    if (!key)
        return copyList(ini.keyNames(section), buffer, size);
    if (auto v = ini.value(section, key))
        return copyText(*v, buffer, size);
    std::string_view d = defaultValue ? defaultValue : "";
    return copyText(d.substr(0, d.find_last_not_of(" \t") + 1), buffer, size);
}

int getPrivateProfileInt(const char *section, const char *key, int defaultValue,
                         const fs::path &file)
{
    if (!section || !key)
        return defaultValue;
    auto v = loadOrEmpty(file).value(section, key);
    return v && !v->empty() ? leadingNumber(*v) : defaultValue;
}

bool writePrivateProfileString(const char *section, const char *key, const char *value,
                               const fs::path &file)
{
    // All three null only asks to flush a cache, which there is not.
    if (!section)
        return !key && !value;
    try {
        if (!key)
            deleteSection(file, section);
        else
            writeString(file, section, key,
                        value ? std::optional<std::string_view>(value) : std::nullopt);
        return true;
    } catch (const IniError &) {
        return false;
    } catch (const std::invalid_argument &) {
        return false;
    }
}

} // namespace platform::ini
