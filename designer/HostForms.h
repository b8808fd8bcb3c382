// The resource files that host programs load through the remote GUI: up to 20 per session, each
// an object of its own, and the requests that run forms, find their items and attach menus.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "designer/CQhResFile.h"
#include "designer/LocalCreators.h"

namespace designer {

inline constexpr int kHostFileSlots = 20;
inline constexpr int kNoFreeSlot = 0xFFFF;

class HostForms {
public:
    HostForms(LocalCreators &gui, HostFileCache &cache) : m_gui(gui), m_cache(cache) {}

    // Loads a script that the host-file cache has made local: the file slot, 0xFFFF when all
    // are in use, -1 when the file cannot be read.
    int AddFile(const std::string &localPath);
    // The resource slot of the form now running, -1 when the file slot is empty or the dialog is
    // not in the file (or all its resource slots are used).
    int RunForm(int fileSlot, std::string_view formName, bool setFocus);
    int FindItem(int fileSlot, int resourceSlot, std::string_view itemName) const;
    int AttachMenu(int fileSlot, std::string_view menuName, int window, bool context);
    // False when the slot held no file.
    bool FreeFile(int fileSlot);

    CQhResFile *File(int fileSlot) const;

private:
    LocalCreators &m_gui;
    HostFileCache &m_cache;
    std::array<std::unique_ptr<CQhResFile>, kHostFileSlots> m_files;
};

} // namespace designer
