// The resource object: its items, names and change state.
#include "designer/CQhRes.h"

#include "designer/HostNames.h"

#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"

namespace designer {

bool CQhDlg::addEvent(uint32_t code, std::string handler)
{
    for (auto &slot : events)
        if (slot.code == 0) {
            slot.code = code;
            slot.handler = std::move(handler);
            return true;
        }
    return false;
}

CQhRes::CQhRes(CQhResFile &file, bool cell)
    : fontSize(cell ? -14 : -16), cellMode(cell), m_file(file)
{
    banner.kind = kKindBanner;
    banner.name = "-1";
    banner.flags = 0x622;
}

CQhRes::~CQhRes() = default;

CQhDlg *CQhRes::NewItem()
{
    m_items.push_back(std::make_unique<CQhDlg>());
    return m_items.back().get();
}

void CQhRes::MarkChanged()
{
    m_modified = true;
    m_writeFromItems = true;
}

NameCheck CQhRes::RenameItem(CQhDlg &item, std::string_view newName)
{
    if (&item == Form())
        return m_file.RenameRes(*this, newName);
    if (newName.empty())
        return NameCheck::Empty;
    if (!IsHostIdentifier(newName))
        return NameCheck::NotIdentifier;
    for (const auto &other : m_items)
        if (other.get() != &item && other->name == newName)
            return NameCheck::Duplicate;
    item.name = std::string(newName);
    MarkChanged();
    return NameCheck::Ok;
}

} // namespace designer
