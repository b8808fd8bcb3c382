// The web update module's contract (liborvexws_update.so, beside the program's libraries): the
// transfers run over Qt Network (WebTransfer.h), the update list's signature is checked with
// OpenSSL's libcrypto and the product archive is read with libarchive (which brings libxml2,
// libacl, libbz2 and Nettle), so all three live in a module opened when a web update first
// makes its session, checks a list or unpacks an archive, not at the program's start. The rule
// of the entries' names both sides use is here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace support::web {

inline constexpr const char *kUpdateModule = "liborvexws_update.so";

// Unpacks the archive's plain files and folders into the folder `root` is open on; false with
// `why` at the first entry refused (see UnpackArchive).
using UnpackInto = bool(const char *archive, int root, std::string &why);
inline constexpr const char *kUnpackEntry = "orvexws_unpack_into";

// The Ed25519 check of VerifyEd25519 on a key of 32 raw bytes and a signature of 64.
using VerifySignature = bool(std::string_view data, std::string_view signature, std::string_view key, std::string &why);
inline constexpr const char *kVerifyEntry = "orvexws_verify_ed25519";

class WebSession;

// A new session over Qt Network, the caller's to delete (see OpenWebSession).
using MakeWebSession = WebSession *(const std::string &caFile);
inline constexpr const char *kWebSessionEntry = "orvexws_web_session";

// The module's entry, opened at the first call; null with `why` saying that updates cannot be
// fetched, checked or unpacked, and why.
void *UpdateModuleEntry(const char *entry, std::string &why);

// The entry's name as components; false for an absolute name or one with "..".
inline bool SplitEntryName(const std::string &name, std::vector<std::string> &parts)
{
    if (name.empty() || name.front() == '/')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return true;
}

} // namespace support::web
