// The resource scripts a host program loads into its session: up to 20 files by a small id,
// fetched through the executor's host-file cache, whose forms and menus run through the
// executor's local creators as if the host had sent their commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "designer/HostForms.h"
#include "remotegui/DwmLocalCreators.h"

namespace remotegui {

class CDwm;

class ResourceFiles {
public:
    explicit ResourceFiles(CDwm &dwm);

    // The new id; 0xFFFF when all 20 are taken; -1 (reported) when the script cannot be had.
    int32_t Load(const std::string &hostName, std::span<const uint8_t> trailer);
    // The resource slot of the form now running, or -1.
    int32_t RunForm(int id, const std::string &formName, bool setFocus);
    // The window number of the named item of a running resource (the form for an empty
    // name), or -1.
    int32_t FindItem(int id, int slot, const std::string &itemName);
    // The slot of the menu put on the window, or -1.
    int32_t AttachMenu(int id, const std::string &menuName, int32_t window, bool context);
    // 0 when the id held a file, -1 otherwise.
    int32_t Close(int id);

private:
    // Pictures a script names come through the executor's cache too.
    class CachedPictures final : public designer::HostFileCache {
    public:
        explicit CachedPictures(CDwm &dwm) : m_dwm(dwm) {}
        std::optional<std::string> GetCachedFile(std::string_view hostName) override;

    private:
        CDwm &m_dwm;
    };

    CDwm &m_dwm;
    DwmLocalCreators m_creators;
    CachedPictures m_pictures;
    designer::HostForms m_forms;
};

} // namespace remotegui
