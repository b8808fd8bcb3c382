// The temporary profile file: the live profile of a connected instance, rewritten after every
// change, so that an instance started later can take the session over. It lies in this login
// session's private temporary folder, is readable by its owner only and is held locked by the
// instance that keeps it.
#include "session/profile/CProfile.h"

#include "session/profile/ProfileShell.h"

#include "platform/bytes.h"
#include "platform/filehold.h"
#include "session/crypt/system_random.h"
#include "support/CWork4WTS.h"

#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace session::profile {

namespace {

// Opens (creating when missing) a private regular file and takes it for this process alone;
// -1 when it cannot be had or another process holds it.
int openPrivate(const std::string &path, int extraFlags)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | extraFlags, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || !platform::holdWholeFile(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A name the program gives its temporary profiles ("qhp" ... ".TMP", any case).
bool isTempProfileName(const std::string &path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return name.size() > 7 && equalsNoCase(name.substr(0, 3), "qhp") && endsWithNoCase(name, ".tmp");
}

bool readExactly(int fd, uint8_t *buffer, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool writeExactly(int fd, const uint8_t *buffer, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, buffer + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool CProfile::OpenTempProfileFile(const std::string *name)
{
    if (name) {
        // A file to take over exists already; none is made under a name from outside.
        m_hTempFile = openPrivate(*name, 0);
        if (m_hTempFile >= 0)
            m_strTempFile = *name;
        return m_hTempFile >= 0;
    }
    std::string folder;
    if (CWork4WTS::GetTempPathA(4096, folder) == 0)
        return false;
    // "qhp", four hexadecimal digits and ".TMP", as the recovery at start-up looks for them.
    for (int attempt = 0; attempt < 64; ++attempt) {
        char file[16];
        std::snprintf(file, sizeof file, "qhp%04X.TMP", unsigned(crypt::randomBelow(0x10000)));
        const std::string path = folder + file;
        const int fd = openPrivate(path, O_CREAT | O_EXCL);
        if (fd >= 0) {
            m_hTempFile = fd;
            m_strTempFile = path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void CProfile::WriteTempProfile(bool takeHostAccount)
{
    const ProfileShell &sh = shell();
    if (!sh.hasMainFrame() || !sh.isConnected())
        return;
    if (m_hTempFile < 0 && !OpenTempProfileFile(nullptr))
        return;
    std::vector<uint8_t> image = BuildTempTextRecord();
    platform::LeWriter out(image);
    WriteSettingsBlock(out);
    // Always from the start: the file stays exactly one image long.
    if (!writeExactly(m_hTempFile, image.data(), image.size(), 0))
        return;
    if (takeHostAccount && m_strProfileFile.empty() && !m_bAccountFixed && !m_strHostAccount.empty()) {
        if (m_strAccount.empty())
            markChanged(change::kAccount);
        m_strAccount = m_strHostAccount;
    }
}

bool CProfile::ReadTempProfile(const std::string &path)
{
    CloseTempFile();
    if (!OpenTempProfileFile(&path))
        return false;
    std::vector<uint8_t> image(kTempFileSize);
    int32_t col = 0, row = 0;
    bool ok = readExactly(m_hTempFile, image.data(), image.size(), 0);
    if (ok) {
        const std::span<const uint8_t> all(image);
        // The text record is checked whole before anything is taken.
        ok = ApplyTempTextRecord(all.first(kTempTextSize), col, row);
        if (ok) {
            platform::LeReader in(all.subspan(kTempTextSize));
            ReadSettingsBlock(in);
            ok = in.ok();
        }
    }
    if (ok) {
        shell().resizeView(m_nCols, m_nRows);
        shell().setCaret(col, row);
        DeleteTempProfile();
    } else if (isTempProfileName(path)) {
        DeleteTempProfile();
    } else {
        // A file of another kind named on the command line is the user's, not ours to delete.
        CloseTempFile();
        m_strTempFile.clear();
    }
    return ok;
}

void CProfile::DeleteTempProfile()
{
    if (m_hTempFile < 0 || m_strTempFile.empty())
        return;
    ProfileShell &sh = shell();
    const bool remove = !(sh.app.options & opt::kTestPrompts) || sh.confirmDeleteTempProfile(m_strTempFile);
    // Removed while still held, so no other instance can take it in between.
    if (remove)
        ::unlink(m_strTempFile.c_str());
    ::close(m_hTempFile);
    m_hTempFile = -1;
    m_strTempFile.clear();
}

void CProfile::CloseTempFile()
{
    if (m_hTempFile >= 0)
        ::close(m_hTempFile);
    m_hTempFile = -1;
}

} // namespace session::profile
