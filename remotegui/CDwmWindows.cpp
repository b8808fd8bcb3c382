// The executor's window table at work: lookups by number, the active object, deleting one
// window or all of them, the tab-stop search of the forms' keyboard, and the host errors.
#include <cstdio>

#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/FrameInsets.h"
#include "remotegui/HostWindows.h"
#include "terminal/CWSWnd.h"
#include "terminal/ObjTreeWalk.h"

namespace remotegui {

using terminal::CWMObj;
using terminal::Walk;
using terminal::WalkDescendants;

terminal::CWMObj *CDwm::LookupWindow(int32_t number, LookupMode mode)
{
    CWMObj *obj = m_windows.Find(number);
    if (!obj) {
        if (number >= 0 && mode != LookupMode::Quiet && mode != LookupMode::Remove)
            ReportHostError(kHostErrNoWindow, number, true);
        return nullptr;
    }
    if (mode != LookupMode::Quiet && mode != LookupMode::Remove)
        m_currentObj = obj;
    if ((mode == LookupMode::Activate || mode == LookupMode::Focus) && obj->HasWnd()) {
        m_active = obj;
        if (mode == LookupMode::Activate)
            obj->GetWnd()->raise();
        obj->GetWnd()->setFocus();
    }
    return obj;
}

void CDwm::HideTextWindows()
{
    for (int32_t n = 1; n <= m_windows.highest(); ++n)
        if (CWMObj *obj = m_windows.Find(n); obj && obj->GetWSWnd() && obj->HasWnd())
            obj->GetWnd()->show(false);
}

std::unique_ptr<terminal::CWMObj> CDwm::TakeWindow(int32_t number)
{
    CWMObj *obj = m_windows.Find(number);
    if (obj == m_active)
        m_active = m_windows.view();
    if (obj == m_currentObj)
        m_currentObj = nullptr;
    return m_windows.Remove(number);
}

int CDwm::DeleteWindowNumber(int32_t number)
{
    CWMObj *obj = m_windows.Find(number);
    if (!obj)
        return 0;
    if (m_windows.IsView(obj)) {
        if (m_active == obj)
            m_active = nullptr;
        m_windows.ForgetView();
        return 1;
    }
    // The object and its descendants, deepest last; they go deepest first, so none outlives
    // its father in the table. Only objects of the table are taken: each is deleted once.
    std::vector<int32_t> doomed{number};
    WalkDescendants(*obj, [&](CWMObj &child) {
        if (m_windows.Find(child.windowNumber()) != &child || m_windows.IsView(&child))
            return Walk::Skip;
        doomed.push_back(child.windowNumber());
        return Walk::Descend;
    });
    // The widgets go first, all at once with the father's: one by one each would be searched
    // out of the list of all its siblings, which makes the end of a large form quadratic.
    if (doomed.size() > 1) {
        for (int32_t n : doomed)
            m_windows.Find(n)->MarkDying();
        if (auto *window = dynamic_cast<HostWindow *>(obj->GetWnd()))
            window->destroyWithInnerWindows();
    }
    for (auto n = doomed.rbegin(); n != doomed.rend(); ++n)
        if (CWMObj *gone = m_windows.Find(*n))
            DeleteOneWindow(*gone);
    return 1;
}

void CDwm::DeleteOneWindow(CWMObj &obj)
{
    obj.MarkDying();
    // Menus the executor made for the object go with it (a menu that is going already stays).
    for (CWMObj *menu : {m_links.MenuBarOf(obj), m_links.ContextMenuOf(obj)})
        if (menu && !menu->isDying() && menu->GetParentNumber() == 0 && m_links.OwnerOf(*menu) == &obj)
            DeleteWindowNumber(menu->windowNumber());
    m_links.Forget(&obj);
    if (obj.typeCode() == terminal::wCLASS_IMAGE_LIST)
        ApplyImageLists();
    if (CWMObj *father = m_windows.Find(obj.GetParentNumber()); father && father != &obj)
        father->RemoveChild(&obj);
    std::unique_ptr<CWMObj> owned = TakeWindow(obj.windowNumber());
}

std::string CDwm::DumpWindows() const
{
    std::string text;
    for (int32_t n = 0; n <= m_windows.highest(); ++n)
        if (const CWMObj *obj = m_windows.Find(n)) {
            char head[64];
            std::snprintf(head, sizeof head, "\n--------[ix=%d]--------------------------\n", int(n));
            text += head + obj->Describe(true);
        }
    return text;
}

int CDwm::OnCheckDwmObj(const void *obj)
{
    // The address is only compared: a stale one finds no slot.
    for (int32_t n = 1; obj && n <= m_windows.highest(); ++n)
        if (m_windows.Find(n) == obj)
            return DeleteWindowNumber(n) ? 0 : 1;
    return 1;
}

int32_t CDwm::HostModelessBox(const MessageBoxRequest &request)
{
    CWMObj *view = m_windows.view();
    if (!view)
        return -1;
    const int32_t number = m_windows.FindFirstFree();
    auto obj = std::make_unique<CWMObj>(number, terminal::wCLASS_GENERIC, nullptr, 0);
    CWMObj *owner = obj.get();
    auto pressed = [this, alive = std::weak_ptr<bool>(m_alive), owner](int buttonId) {
        terminal::EventData data;
        data.wParam1 = uint16_t(buttonId);
        owner->FireEvent(terminal::wEVENT_Click, &data);
        // The box is in its own button's handler: the object and its box go afterwards.
        m_widgets.Post([this, alive, owner] {
            if (alive.lock())
                OnCheckDwmObj(owner);
        });
    };
    std::unique_ptr<HostWindow> box = m_widgets.CreateMessageBox(request, *owner, std::move(pressed));
    if (!box) {
        ReportHostError(kHostErrNoBox, number, true);
        return -1;
    }
    owner->SetWnd(std::move(box));
    if (!m_windows.Insert(number, std::move(obj)))
        return -1;
    view->AddChild(owner);
    return number;
}

int32_t CDwm::CloseAllWindows(bool withView)
{
    CWMObj *view = m_windows.view();
    // Each window goes with its father, under the view or under none of the table; a pass
    // over what is left takes windows whose fathers make a ring.
    auto hasFather = [this](const CWMObj &obj) {
        const CWMObj *father = m_windows.Find(obj.GetParentNumber());
        return father && father != &obj && !m_windows.IsView(father);
    };
    for (int32_t n = m_windows.highest(); n >= 1; --n)
        if (const CWMObj *obj = m_windows.Find(n); obj && !hasFather(*obj))
            DeleteWindowNumber(n);
    for (int32_t n = m_windows.highest(); n >= 1; --n)
        DeleteWindowNumber(n);
    if (view) {
        if (terminal::CWSWnd *terminal = view->GetWSWnd()) {
            terminal->SetFillChar(' ', true);
            terminal->EnableUpdate(true);
        }
    }
    if (withView)
        DeleteWindowNumber(0);
    m_active = m_windows.view();
    m_currentObj = nullptr;
    return 0;
}

terminal::CWMObj *CDwm::LookupForm(int32_t number)
{
    if (number >= -3 && number <= -1)
        number = 0;
    CWMObj *obj = LookupWindow(number, LookupMode::Quiet);
    if (!obj)
        SetErrorText(FatherMissingText(number));
    return obj;
}

HostWindow *CDwm::GetParentWindow(int32_t number)
{
    CWMObj *father = LookupWindow(number < 0 && number >= -3 ? 0 : number, LookupMode::Quiet);
    if (!father || m_windows.IsView(father))
        return nullptr;
    CWMObj *form = father->typeCode() == terminal::wCLASS_FORM ? father : father->GetFormObj(true);
    return form ? dynamic_cast<HostWindow *>(form->GetWnd()) : nullptr;
}

terminal::CWMObj *CDwm::FindTabStopObj(terminal::CWMObj &form, int32_t &tab)
{
    const int32_t highest = m_windows.highest();
    if (highest <= 0) {
        tab = 0;
        return nullptr;
    }
    if (tab <= 0)
        tab = highest;
    else if (tab > highest)
        tab = 1;
    auto belongs = [&form](CWMObj *o) { return o && o != &form && o->GetFormObj(true) == &form; };
    CWMObj *slot = m_windows.Find(tab);
    if (belongs(slot) && slot->tabNumber() == tab)
        return slot;
    for (int32_t n = 1; n <= highest; ++n) {
        CWMObj *o = m_windows.Find(n);
        if (belongs(o) && o->tabNumber() == tab && o->CanTakeFocus())
            return o;
    }
    return nullptr;
}

bool CDwm::CheckRect(const terminal::CellRect &r)
{
    if (r.right >= r.left && r.bottom >= r.top)
        return true;
    SetErrorText(BadRectText(r.left, r.right, r.top, r.bottom));
    return false;
}

bool CDwm::ReportHostError(int code, int32_t window, bool withWindowLine)
{
    const std::optional<std::string> message = HostErrorText(code);
    std::string text = withWindowLine ? WindowLineText(window) : std::string();
    if (!text.empty())
        text += '\n';
    text += message ? *message : UnknownHostErrorText(code);
    if (!withWindowLine) {
        Report(DwmReport::Error, text, CommandReportFlag(m_runningCode));
        return message.has_value();
    }
    if (!m_errorText.empty())
        m_errorText += '\n';
    m_errorText += text;
    return message.has_value();
}

std::optional<terminal::CellRect> CDwm::ScaleRect(const terminal::CellRect &pixels)
{
    return ScaleRectToUnits(pixels, m_cellWidth, m_cellHeight);
}

} // namespace remotegui
