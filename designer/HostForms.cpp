// Resource files of host programs and the run-time requests on them.
#include "designer/HostForms.h"

namespace designer {

CQhResFile *HostForms::File(int fileSlot) const
{
    return fileSlot >= 0 && fileSlot < kHostFileSlots ? m_files[size_t(fileSlot)].get() : nullptr;
}

int HostForms::AddFile(const std::string &localPath)
{
    auto file = std::make_unique<CQhResFile>(localPath, "rt");
    if (!file->Load())
        return -1;
    for (int slot = 0; slot < kHostFileSlots; ++slot)
        if (!m_files[size_t(slot)]) {
            m_files[size_t(slot)] = std::move(file);
            return slot;
        }
    return kNoFreeSlot;
}

int HostForms::RunForm(int fileSlot, std::string_view formName, bool setFocus)
{
    // Without a name a search would parse every dialog and answer with their count, which names
    // no resource: such a request finds nothing.
    CQhResFile *file = File(fileSlot);
    if (!file || formName.empty())
        return -1;
    int slot = file->LoadDialogs(formName);
    CQhRes *res = file->GetRes(slot);
    if (!res)
        return -1;
    res->RunForm(m_gui, m_cache);
    if (setFocus)
        res->SetInitialFocus(m_gui);
    return slot;
}

int HostForms::FindItem(int fileSlot, int resourceSlot, std::string_view itemName) const
{
    CQhResFile *file = File(fileSlot);
    CQhRes *res = file ? file->GetRes(resourceSlot) : nullptr;
    return res ? res->FindItemId(itemName) : -1;
}

int HostForms::AttachMenu(int fileSlot, std::string_view menuName, int window, bool context)
{
    CQhResFile *file = File(fileSlot);
    if (!file || menuName.empty())
        return -1;
    int slot = file->LoadMenus(menuName);
    CQhRes *res = file->GetRes(slot);
    if (!res)
        return -1;
    res->AttachMenu(m_gui, window, context);
    return slot;
}

bool HostForms::FreeFile(int fileSlot)
{
    if (!File(fileSlot))
        return false;
    m_files[size_t(fileSlot)].reset();
    return true;
}

} // namespace designer
