// The web update module over libarchive and libcrypto (liborvexws_update.so); see UpdateModule.h.
#include "support/UpdateModule.h"

#include "platform/filedescriptor.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace support::web {
namespace {

constexpr size_t kMaxEntries = 10000;
constexpr uint64_t kMaxContent = uint64_t(1) << 30;

// Opens (making when missing) each folder of parts[0..count) below root, never through a link.
int openFolders(int root, const std::vector<std::string> &parts, size_t count)
{
    int fd = ::dup(root);
    for (size_t i = 0; i < count && fd >= 0; ++i) {
        if (::mkdirat(fd, parts[i].c_str(), 0700) != 0 && errno != EEXIST) {
            ::close(fd);
            return -1;
        }
        const int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool writeEntry(archive *a, int folder, const std::string &leaf, mode_t perm, uint64_t &content, std::string &why)
{
    const mode_t mode = (perm & 0111) ? 0700 : 0600;
    platform::Fd out(::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out.get() < 0) {
        why = std::string("cannot create it: ") + std::strerror(errno);
        return false;
    }
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int rc;
    while ((rc = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
        content += size;
        if (content > kMaxContent) {
            why = "the archive holds more than 1 GiB";
            return false;
        }
        if (::pwrite(out.get(), block, size, offset) != ssize_t(size)) {
            why = std::string("cannot write it: ") + std::strerror(errno);
            return false;
        }
    }
    if (rc != ARCHIVE_EOF) {
        why = archive_error_string(a) ? archive_error_string(a) : "the archive is damaged";
        return false;
    }
    return true;
}

bool unpackInto(const char *archivePath, int root, std::string &why)
{
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), &archive_read_free);
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_xz(a.get());
    archive_read_support_filter_none(a.get());
    if (archive_read_open_filename(a.get(), archivePath, 64 * 1024) != ARCHIVE_OK) {
        why = std::string("not a readable archive: ") + (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
        return false;
    }
    archive_entry *entry = nullptr;
    uint64_t content = 0;
    size_t entries = 0;
    int rc;
    while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        const char *raw = archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        auto refuse = [&](const std::string &cause) {
            why = "entry '" + name + "': " + cause;
            return false;
        };
        if (++entries > kMaxEntries)
            return refuse("the archive holds more than 10000 entries");
        std::vector<std::string> parts;
        if (!SplitEntryName(name, parts))
            return refuse("an absolute name or one with \"..\"");
        const mode_t type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type == AE_IFLNK)
            return refuse("links are not taken");
        if (type != AE_IFREG && type != AE_IFDIR)
            return refuse("only plain files and folders are taken");
        if (parts.empty())
            continue; // "./" itself
        const size_t folders = type == AE_IFDIR ? parts.size() : parts.size() - 1;
        platform::Fd folder(openFolders(root, parts, folders));
        if (folder.get() < 0)
            return refuse(std::string("cannot make its folder: ") + std::strerror(errno));
        if (type == AE_IFREG) {
            std::string cause;
            if (!writeEntry(a.get(), folder.get(), parts.back(), archive_entry_perm(entry), content, cause))
                return refuse(cause);
        }
    }
    if (rc != ARCHIVE_EOF) {
        why = std::string("the archive is damaged: ") + (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
        return false;
    }
    if (entries == 0) {
        why = "the archive is empty";
        return false;
    }
    return true;
}

bool verifyEd25519(std::string_view data, std::string_view signature, std::string_view key, std::string &why)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key.data()),
                                    key.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        why = "the public key is not an Ed25519 key";
        return false;
    }
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                                    signature.size(), reinterpret_cast<const unsigned char *>(data.data()),
                                    data.size());
    if (ok != 1) {
        why = "the signature does not match the list";
        return false;
    }
    return true;
}

} // namespace
} // namespace support::web

extern "C" __attribute__((visibility("default"))) bool orvexws_unpack_into(const char *archive, int root, std::string &why)
{
    return support::web::unpackInto(archive, root, why);
}

extern "C" __attribute__((visibility("default"))) bool orvexws_verify_ed25519(std::string_view data,
                                                                              std::string_view signature,
                                                                              std::string_view key, std::string &why)
{
    return support::web::verifyEd25519(data, signature, key, why);
}
