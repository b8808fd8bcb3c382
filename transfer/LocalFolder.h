// The plain files and folders of a PC folder, as the transfer dialog and the transfer list
// see them: by name, without links, devices, "." and "..", and following nothing inside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

struct LocalFolderEntry {
    std::string name;
    bool folder = false;
    uint64_t size = 0; // 0 for folders
};

enum class FolderLink { Follow, Refuse };

// Sorted by name; empty when the folder cannot be read (or, with Refuse, is itself a link).
std::vector<LocalFolderEntry> LocalFolderEntries(const std::string &folder, FolderLink link);

// A size in the 32 bits the transfer records hold, the largest when it does not fit.
inline uint32_t ClampedSize(uint64_t size) { return size > UINT32_MAX ? UINT32_MAX : uint32_t(size); }

} // namespace transfer
