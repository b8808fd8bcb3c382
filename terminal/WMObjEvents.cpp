// The window object's events and host callbacks, and the keyboard of the forms: tab order,
// option groups, accelerator characters, default buttons and the right button.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "terminal/CWMObj.h"
#include "terminal/ObjTreeWalk.h"

namespace terminal {

namespace {
// The event-not-available text of the resource library.
constexpr std::string_view kEventNotAvailableText = "Event is not available for this object";

size_t eventIndex(uint16_t code)
{
    for (size_t i = 0; i < GetEventCount(); ++i)
        if (kEventList[i].code == code)
            return i;
    return GetEventCount();
}

bool keepsArrowKeys(WindowKind k)
{
    return k == WindowKind::Edit || k == WindowKind::ListView || k == WindowKind::ListBox ||
           k == WindowKind::Tree || k == WindowKind::ComboBox || k == WindowKind::DateTime;
}

bool isOption(const CWMObj *o) { return o->typeCode() == wCLASS_OPTION; }
} // namespace

bool CWMObj::SetupEvents()
{
    if (m_pEvents.empty()) {
        m_pEvents.assign(GetEventCount(), kEventNotAvailable);
        m_pEvents[eventIndex(wEVENT_MciEnd)] = kEventNoCallback;
    }
    return true;
}

int CWMObj::EnableEvent(uint16_t eventCode, uint16_t value)
{
    SetupEvents();
    const size_t i = eventIndex(eventCode);
    if (i == GetEventCount())
        return 0;
    m_pEvents[i] = value;
    if (eventCode == wEVENT_Context)
        m_bContextMenu = true;
    return 1;
}

void CWMObj::ReportEventError(uint16_t eventCode, std::string_view text, std::string_view eventName) const
{
    static bool reporting = false; // a report made while one is shown is dropped
    if (reporting || !remoteGui())
        return;
    reporting = true;
    char line[400];
    std::snprintf(line, sizeof line, "wnr=%d, %s- %.*s=0x%04x (%.*s) %s", int(m_nWnr),
                  std::string(GetWClassName(m_nType)).c_str(), int(text.size()), text.data(),
                  unsigned(eventCode), int(eventName.size()), eventName.data(),
                  m_pEvents.empty() ? "\n\nNeed to call to 'CWMObj::SetupEvents()'!!" : "");
    remoteGui()->ReportCmdError(line);
    reporting = false;
}

int CWMObj::GetEventIndex(uint16_t eventCode, std::string_view *nameOut) const
{
    if (m_bDying)
        return -2;
    const size_t i = eventIndex(eventCode);
    if (i == GetEventCount() || m_pEvents.empty()) {
        ReportEventError(eventCode, kEventNotAvailableText, GetEventName(eventCode));
        return -2;
    }
    if (nameOut)
        *nameOut = kEventList[i].name;
    return int(i);
}

const CCallBack *CWMObj::GetEventCallback(uint16_t eventCode, std::string *traceOut) const
{
    const CWMObj *form = GetFormObj(true);
    if (m_bDying || (form && form->m_bDying))
        return nullptr;
    std::string_view name;
    const int index = GetEventIndex(eventCode, &name);
    const uint16_t entry = index < 0 ? kEventNotAvailable : m_pEvents[size_t(index)];
    if (entry == kEventNotAvailable || entry == kEventNoCallback) {
        // A menu's context event is its owner's.
        if (eventCode == wEVENT_Context && windowKind() == WindowKind::Menu && m_pOwner != this)
            return m_pOwner->GetEventCallback(eventCode, traceOut);
        return nullptr;
    }
    const size_t slot = size_t(entry) - 1;
    if (slot >= m_pCallBacks.size() || !m_pCallBacks[slot])
        return nullptr;
    const CCallBack *callback = m_pCallBacks[slot].get();
    if (traceOut) {
        char head[80];
        std::snprintf(head, sizeof head, "wEvent=0x%04x (%.*s)", unsigned(eventCode), int(name.size()),
                      name.data());
        *traceOut = head + callback->Describe();
    }
    return callback;
}

bool CWMObj::HasEventCallback(uint16_t eventCode) const
{
    const CCallBack *c = GetEventCallback(eventCode);
    return c && c->procSegment != 0 && c->procOffset != 0;
}

int CWMObj::SetCallBack(std::span<const uint8_t> commandPacket)
{
    const std::optional<CCallBack> callback = CCallBack::FromCommand(commandPacket);
    if (!callback)
        return 0;
    std::string_view name;
    const int index = GetEventIndex(callback->event, &name);
    if (index < 0)
        return 0;
    uint16_t &entry = m_pEvents[size_t(index)];
    if (entry == kEventNotAvailable && callback->event == wEVENT_Context)
        EnableEvent(wEVENT_Context, kEventNoCallback);
    if (entry == kEventNotAvailable) {
        ReportEventError(callback->event, kEventNotAvailableText, name);
        return 0;
    }
    auto fresh = std::make_unique<CCallBack>(*callback);
    trace("\nProcedure (event=" + std::string(name) + "): " + Describe(false));
    if (entry != kEventNoCallback && size_t(entry) - 1 < m_pCallBacks.size()) {
        std::unique_ptr<CCallBack> &slot = m_pCallBacks[size_t(entry) - 1];
        trace("\nReassign Procedure:");
        if (slot)
            trace("\nOld Event Procedure:\n\t" + slot->Describe());
        slot = std::move(fresh); // the new one takes the old slot
    } else {
        m_pCallBacks.push_back(std::move(fresh));
        entry = ++m_nCallBacks;
    }
    trace("\nNew Event Procedure:\n\t" + m_pCallBacks[size_t(entry) - 1]->Describe());
    return 1;
}

void CWMObj::trace(const std::string &line) const
{
    if (remoteGui())
        remoteGui()->Trace(line);
}

int CWMObj::PostEventRecord(const CCallBack *callback, const EventData &data)
{
    if (!m_bEvents) {
        // Nothing to deliver, and that is no failure; the trace tells a host's developer why.
        trace("\n" + Describe(false) + "->Events are disabled");
        return 1;
    }
    if (!callback || !remoteGui())
        return 0;
    return remoteGui()->PostEvent(*this, BuildDwmMsg(*callback, data)) ? 1 : 0;
}

int CWMObj::FireEvent(uint16_t eventCode, const EventData *data)
{
    const CCallBack *callback = GetEventCallback(eventCode);
    if (!callback)
        return 0;
    if (data)
        return PostEventRecord(callback, *data);
    EventData fallback;
    fallback.wParam1 = uint16_t(IsButtonKind(windowKind()) ? m_pWnd->checkState() : 0);
    fallback.wParam2 = 1;
    fallback.lParam1 = 1;
    return PostEventRecord(callback, fallback);
}

int CWMObj::FireInputEvent(uint16_t eventCode, uint32_t key, uint32_t repeatCount, uint32_t messageFlags)
{
    const KeyState keys = desktop().keyState();
    // Key-down and key-up carry virtual keys; a character is tested only for the control
    // characters the control's own navigation takes (Tab, Backspace, Esc), so '#', '$', '%'
    // and the like, whose codes equal those of navigation keys, still reach the host.
    const bool navigation = eventCode == wEVENT_KeyPress
                                ? key == vk::Tab || key == vk::Back || key == vk::Escape
                                : IsNavigationKey(key, keys);
    if (navigation)
        return 0;
    const CCallBack *callback = GetEventCallback(eventCode);
    if (!callback)
        return 0;
    EventData data;
    data.wParam1 = uint16_t(key);
    data.wParam2 = uint16_t(messageFlags & 0xFF);
    data.lParam1 = repeatCount;
    data.lParam2 = KeyStateFlags(keys);
    return PostEventRecord(callback, data);
}

int CWMObj::FireCursorEvent(uint16_t eventCode, uint32_t value)
{
    const std::optional<CellRect> r = windowScreenRect();
    const std::optional<std::pair<int, int>> cursor = desktop().cursorPos();
    const CCallBack *callback = r && cursor ? GetEventCallback(eventCode) : nullptr;
    if (!callback)
        return 0;
    EventData data;
    data.wParam1 = uint16_t(cursor->first - r->left);
    data.wParam2 = uint16_t(cursor->second - r->top);
    data.lParam1 = value;
    return PostEventRecord(callback, data);
}

std::string CWMObj::ListEvents(bool verbose) const
{
    std::string text;
    for (size_t i = 0; i < m_pEvents.size(); ++i) {
        const uint16_t entry = m_pEvents[i];
        if (entry == kEventNotAvailable || entry == kEventNoCallback || size_t(entry) > m_pCallBacks.size())
            continue;
        if (verbose) {
            text += m_pCallBacks[entry - 1u]->Describe();
            continue;
        }
        if (!text.empty())
            text += ", ";
        text += kEventList[i].name.substr(7); // without "wEVENT_"
    }
    return text;
}

void CWMObj::SetEventsOn(bool on)
{
    m_bEvents = on;
    if (m_pWnd)
        m_pWnd->setEnabled(on);
}

// ---- keyboard ----

int CWMObj::OnControlChar(int kind, uint32_t key)
{
    if (kind != kKeyDown)
        return 0;
    if (key == vk::Tab) {
        const bool back = desktop().keyState().shift;
        if (!MoveFocus(!back))
            desktop().beep();
        return back ? 1 : 0; // a forward Tab still reaches the control's own handling
    }
    if (HandleDialogKey(key))
        return 1;
    if (key < 0x80 && std::isalnum(int(key)) && HandleMnemonic(key))
        return 1;
    return 0;
}

int CWMObj::HandleDialogKey(uint32_t key)
{
    const KeyState keys = desktop().keyState();
    CWMObj *form = GetFormObj(true);
    if (keys.shift || keys.ctrl || !form)
        return 0;
    switch (key) {
    case vk::Return: {
        CWMObj *button = form->GetDefButton();
        if (!button)
            return 0;
        button->m_pWnd->setFocus();
        button->m_pWnd->postClick();
        return 1;
    }
    case vk::Escape:
        return form->FireEvent(wEVENT_Terminate, nullptr);
    case vk::Left: case vk::Up: case vk::Right: case vk::Down:
        if (keepsArrowKeys(windowKind()))
            return 0;
        MoveInGroup(key == vk::Right || key == vk::Down);
        return 1;
    default:
        return 0;
    }
}

CWMObj *CWMObj::FindNextTabObj(int32_t tab, bool forward) const
{
    CWMObj *form = GetFormObj(true);
    if (!form || !remoteGui())
        return nullptr;
    int32_t n = tab;
    for (int steps = 0; steps < 0x10000; ++steps) {
        n += forward ? 1 : -1;
        if (n == 0)
            return nullptr;
        if (CWMObj *found = remoteGui()->FindTabStopObj(*form, n))
            return found;
        if (n == tab)
            return nullptr;
    }
    return nullptr;
}

bool CWMObj::CanTakeFocus() const
{
    if (!m_pWnd || !m_pWnd->isEnabled())
        return false;
    switch (m_pWnd->kind()) {
    case WindowKind::Static: case WindowKind::Frame: case WindowKind::FormView: case WindowKind::MessageBox:
    case WindowKind::PictureBox: case WindowKind::ImageList:
        return false;
    default:
        break;
    }
    static constexpr int32_t kFocusTypes[] = {0x000, 0x0F0, 0x210, 0x220, 0x230, 0x420, 0x520, 0x610,
                                              0x620, 0x640, 0x630, 0x710, 0x720, 0x730, 0x810, 0xB10};
    return std::find(std::begin(kFocusTypes), std::end(kFocusTypes), m_nType) != std::end(kFocusTypes);
}

bool CWMObj::TakeFocus()
{
    if (!m_pWnd)
        return false;
    const bool holds = m_pWnd->setFocus();
    const WindowKind k = m_pWnd->kind();
    return holds || k == WindowKind::SpinButton || k == WindowKind::ComboBox || k == WindowKind::DateTime;
}

int CWMObj::MoveFocus(bool forward)
{
    ObjWindow *before = desktop().focusWindow();
    CWMObj *candidate = this;
    for (int steps = 0; steps < 0x10000; ++steps) {
        candidate = FindNextTabObj(candidate->m_nTab, forward);
        if (!candidate || candidate == this)
            break;
        if (isOption(this) && IsInGroup(this, candidate))
            continue; // Tab leaves the option group; the arrows move inside it
        if (!candidate->CanTakeFocus())
            continue;
        if (GetCheckedInGroup(candidate)->TakeFocus())
            return 1;
    }
    desktop().giveFocusBack(before);
    return 0;
}

int CWMObj::MoveInGroup(bool forward)
{
    ObjWindow *before = desktop().focusWindow();
    for (CWMObj *m = forward ? m_pGroupNext : m_pGroupPrev; m != this;
         m = forward ? m->m_pGroupNext : m->m_pGroupPrev)
        if (m->CanTakeFocus() && m->TakeFocus())
            return 1;
    desktop().giveFocusBack(before);
    return 0;
}

bool CWMObj::IsInGroup(const CWMObj *a, const CWMObj *b)
{
    if (a->m_nType != b->m_nType)
        return false;
    for (const CWMObj *m = a->m_pGroupPrev; m != a; m = m->m_pGroupPrev)
        if (m == b)
            return true;
    return a == b;
}

CWMObj *CWMObj::GetCheckedInGroup(CWMObj *o)
{
    if (!isOption(o))
        return o;
    CWMObj *m = o;
    do {
        if (m->windowKind() != WindowKind::RadioButton || m->m_pWnd->checkState())
            return m;
        m = m->m_pGroupPrev;
    } while (m != o);
    return o;
}

namespace {
CWMObj *lowestTabInRing(CWMObj *start)
{
    CWMObj *lowest = start;
    for (CWMObj *m = start->groupPrev(); m != start; m = m->groupPrev())
        if (m->tabNumber() < lowest->tabNumber())
            lowest = m;
    return lowest;
}
bool isRadio(const CWMObj *o) { return isOption(o) && o->windowKind() == WindowKind::RadioButton; }
} // namespace

int CWMObj::SelectOptionInGroup()
{
    if (!isRadio(this))
        return 0;
    CWMObj *first = lowestTabInRing(this);
    CWMObj *m = first;
    do {
        if (!isRadio(m))
            return 0;
        m->m_pWnd->setChecked(m == this);
        m = m->m_pGroupNext;
    } while (m != first);
    return 1;
}

std::string CWMObj::GetGroupText() const
{
    CWMObj *first = lowestTabInRing(const_cast<CWMObj *>(this));
    std::string text;
    const CWMObj *m = first;
    do {
        if (!text.empty())
            text += ", ";
        text += std::to_string(unsigned(m->m_nWnr));
        m = m->m_pGroupNext;
    } while (m != first);
    return text;
}

// ---- accelerator characters ----

int CWMObj::HandleMnemonic(uint32_t ch)
{
    const KeyState keys = desktop().keyState();
    if (keys.shift || keys.alt || keys.ctrl || !m_pWnd || !m_pWnd->isEnabled())
        return 0;
    const WindowKind k = m_pWnd->kind();
    if (k != WindowKind::Static && k != WindowKind::SpinButton && !IsButtonKind(k))
        return 0;
    CWMObj *form = GetFormObj(true);
    return form ? form->ClickMnemonic(char(ch), m_nTab) : 0;
}

void CWMObj::collectMnemonics(char ch, std::vector<CWMObj *> &matches) const
{
    const int wanted = std::toupper(static_cast<unsigned char>(ch));
    // Containers are searched, not matched themselves.
    WalkDescendants(*this, [&](CWMObj &child) {
        if (!child.m_pWnd || child.windowKind() == WindowKind::Edit)
            return Walk::Skip;
        if (!child.m_sons.empty())
            return Walk::Descend;
        const std::string caption = child.m_pWnd->text();
        const size_t amp = caption.find('&');
        if (amp != std::string::npos && amp + 1 < caption.size() &&
            std::toupper(static_cast<unsigned char>(caption[amp + 1])) == wanted)
            matches.push_back(&child);
        return Walk::Skip;
    });
}

CWMObj *CWMObj::FindMnemonicObj(char ch, int32_t currentTab, bool *uniqueOut) const
{
    std::vector<CWMObj *> matches;
    collectMnemonics(ch, matches);
    if (uniqueOut)
        *uniqueOut = matches.size() == 1;
    CWMObj *after = nullptr, *lowest = nullptr;
    for (CWMObj *m : matches) {
        if (m->m_nTab > currentTab && (!after || m->m_nTab < after->m_nTab))
            after = m;
        if (!lowest || m->m_nTab < lowest->m_nTab)
            lowest = m;
    }
    return after ? after : lowest;
}

int CWMObj::ClickMnemonic(char ch, int32_t currentTab)
{
    bool unique = false;
    CWMObj *match = FindMnemonicObj(ch, currentTab, &unique);
    if (!match)
        return 0;
    if (!match->m_pWnd)
        return 1;
    if (unique || (match->m_nType == wCLASS_BUTTON && IsButtonKind(match->windowKind())))
        match->m_pWnd->postClick();
    else
        match->m_pWnd->setFocus();
    return 1;
}

// ---- default button ----

CWMObj *CWMObj::GetDefButton() const
{
    if (windowKind() != WindowKind::Dialog || !remoteGui())
        return nullptr;
    const std::optional<int> wnr = m_pWnd->defaultButton();
    CWMObj *button = wnr ? remoteGui()->LookupWindow(*wnr) : nullptr;
    if (!button || button->m_nType != wCLASS_BUTTON || !IsButtonKind(button->windowKind()))
        return nullptr;
    return button;
}

bool CWMObj::SetDefButton(int32_t wnr)
{
    CWMObj *form = GetFormObj(true);
    if (!form || form->windowKind() != WindowKind::Dialog)
        return false;
    form->m_pWnd->setDefaultButton(wnr);
    return true;
}

// ---- right button ----

int CWMObj::RouteMouseEvent(uint32_t flags, int x, int y, bool fromEdit)
{
    std::optional<CellRect> r = windowScreenRect();
    if (!r)
        return 0;
    const int sx = r->left + x, sy = r->top + y;
    if (CWMObj *child = FindChildAt(sx, sy)) {
        const CellRect c = *child->windowScreenRect();
        return child->RouteMouseEvent(flags, sx - c.left, sy - c.top, fromEdit);
    }
    return ShowContextMenu(flags, sx, sy, fromEdit);
}

int CWMObj::ShowContextMenu(uint32_t flags, int screenX, int screenY, bool fromEdit)
{
    constexpr uint32_t kMkShift = 0x04, kMkControl = 0x08;
    if ((flags & kMkControl) && !(fromEdit && windowKind() == WindowKind::Edit)) {
        if ((flags & kMkShift) && m_nType == wCLASS_BUTTON && IsButtonKind(windowKind())) {
            const CWMObj *form = GetFormObj(true);
            const CWMObj *current = form ? form->GetDefButton() : nullptr;
            return SetDefButton(current == this ? -1 : m_nWnr) ? 1 : 0;
        }
        return DebugHighlight(!m_bDbgBox);
    }
    if (!remoteGui())
        return 0;
    if (!m_bContextMenu) {
        trace("\n" + Describe(false) + "->Context Menu is disabled");
        return 0;
    }
    return remoteGui()->TrackContextMenu(*this, screenX, screenY);
}

} // namespace terminal
