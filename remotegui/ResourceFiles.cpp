/*
 * Serves a host program's resource scripts by passing the calls on to the form engine, which is
 * given the executor's creators and a picture source at construction. Loading first turns the
 * host's file name into a local one through the executor's cache, and the id it returns is what
 * the later calls need.
 */
#include "remotegui/ResourceFiles.h"

#include <algorithm>
#include <array>

#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"

namespace remotegui {

std::optional<std::string> ResourceFiles::CachedPictures::GetCachedFile(std::string_view hostName)
{
    // A script names its pictures without a host-file record: the cache asks for them as they are.
    const std::array<uint8_t, HostFileRecord::kSize> noRecord{};
    const auto local = m_dwm.cache().GetCachedFile(hostName, noRecord);
    return local ? std::optional<std::string>(local->string()) : std::nullopt;
}

ResourceFiles::ResourceFiles(CDwm &dwm) : m_dwm(dwm), m_creators(dwm), m_pictures(dwm), m_forms(m_creators, m_pictures)
{
}

int32_t ResourceFiles::Load(const std::string &hostName, std::span<const uint8_t> trailer)
{
    if (hostName.empty())
        return -1;
    std::array<uint8_t, HostFileRecord::kSize> record{};
    // A trailer shorter than the record leaves the rest zero, a longer one is cut to the record's
    // size.
    std::copy_n(trailer.begin(), std::min(trailer.size(), record.size()), record.begin());
    const auto local = m_dwm.cache().GetCachedFile(hostName, record);
    if (!local) {
        m_dwm.SetErrorText(ResourceScriptNotAvailableText(hostName, m_dwm.cache().lastError()));
        return -1;
    }
    const int id = m_forms.AddFile(local->string());
    // Only negative ids are reported; the 0xFFFF for a full table goes back to the host without an
    // error text.
    if (id < 0)
        m_dwm.SetErrorText(ResourceScriptNotAvailableText(hostName, "it is no resource script that can be read."));
    return id;
}

int32_t ResourceFiles::RunForm(int id, const std::string &formName, bool setFocus)
{
    return m_forms.RunForm(id, formName, setFocus);
}

int32_t ResourceFiles::FindItem(int id, int slot, const std::string &itemName)
{
    return m_forms.FindItem(id, slot, itemName);
}

int32_t ResourceFiles::AttachMenu(int id, const std::string &menuName, int32_t window, bool context)
{
    return m_forms.AttachMenu(id, menuName, window, context);
}

int32_t ResourceFiles::Close(int id) { return m_forms.FreeFile(id) ? 0 : -1; }

} // namespace remotegui
