// The view's window-number registry and the window commands it runs.
#include "terminal/WindowRegistry.h"

#include <algorithm>
#include <cstdio>

#include "platform/bytes.h"
#include "terminal/CWSWnd.h"

namespace terminal {

namespace {
bool validRect(const CellRect &r) { return r.left < r.right && r.top < r.bottom; }

// The window types OpenChild makes a window for.
bool opensWindow(uint16_t type)
{
    switch (type) {
    case wCLASS_GENERIC: case wCLASS_FORM: case wCLASS_BUTTON: case wCLASS_CHECK: case wCLASS_OPTION:
    case wCLASS_FRAME: case wCLASS_LABEL: case wCLASS_DRIVER:
        return true;
    default:
        return false;
    }
}

// A parameter of the packet; none when the packet is too short for it.
std::optional<int16_t> arg16(std::span<const uint8_t> packet, size_t offset)
{
    if (packet.size() < offset + 2)
        return std::nullopt;
    return int16_t(platform::loadLe16(packet.data() + offset));
}
std::optional<int32_t> arg32(std::span<const uint8_t> packet, size_t offset)
{
    if (packet.size() < offset + 4)
        return std::nullopt;
    return int32_t(platform::loadLe32(packet.data() + offset));
}
bool answer16(std::span<uint8_t> packet, size_t offset, uint16_t value)
{
    if (packet.size() < offset + 2)
        return false;
    platform::storeLe16(packet.data() + offset, value);
    return true;
}
} // namespace

std::optional<OpenParams> OpenParams::FromBytes(std::span<const uint8_t> b)
{
    if (b.size() < 16)
        return std::nullopt;
    auto s16 = [&](size_t at) { return int16_t(platform::loadLe16(b.data() + at)); };
    return OpenParams{s16(0), s16(2), s16(4), s16(6), s16(8), uint16_t(s16(10)), uint16_t(s16(12)), s16(14)};
}

WindowRegistry::WindowRegistry(RegistryHost &host) : m_host(host), m_active(&host.viewTerminal())
{
    m_children.emplace(0, Entry{&host.viewObject(), nullptr});
}

WindowRegistry::~WindowRegistry()
{
    // Each deletion takes the nested windows first, so no window outlives the one it sits in.
    for (auto at = m_children.begin(); at != m_children.end();) {
        if (at->second.owned) {
            deleteEntry(at);
            at = m_children.begin();
        } else {
            ++at;
        }
    }
}

int WindowRegistry::ReportWndError(int code, int32_t window)
{
    char line[120];
    std::snprintf(line, sizeof line, "Window=%d -----> ERROR = %d <-", int(window), code);
    m_host.Trace(line);
    m_host.SetRwmResult(uint8_t(code & 0xFF));
    std::optional<std::string> text = m_host.ErrorText(code);
    const bool known = text.has_value();
    if (!known) {
        std::snprintf(line, sizeof line, "Win = %d: Undefined ERROR = %d (0x%04x) <-", int(window), code,
                      unsigned(code) & 0xFFFF);
        text = line;
    }
    m_host.ShowWndError(*text);
    return known ? 0 : -1;
}

CWMObj *WindowRegistry::FindChild(int32_t number, FindMode mode)
{
    auto at = m_children.find(number);
    if (at == m_children.end()) {
        // The report names the number asked for, so the host sees which window is missing.
        if (mode != FindMode::Quiet)
            ReportWndError(kWndErrNotFound, number);
        return nullptr;
    }
    CWMObj *obj = at->second.obj;
    switch (mode) {
    case FindMode::Select:
    case FindMode::SelectInPlace: {
        SetOutWnd(*obj);
        if (mode == FindMode::Select && number == 0) {
            HideAllChildren();
        } else {
            if (ObjWindow *w = obj->GetWnd()) {
                w->setFocus();
                if (mode == FindMode::Select)
                    w->raise();
            }
        }
        break;
    }
    default:
        break;
    }
    return obj;
}

int32_t WindowRegistry::FindFirstFreeChild() const
{
    int32_t n = 1;
    for (auto at = m_children.upper_bound(0); at != m_children.end() && at->first == n; ++at)
        ++n;
    return n;
}

CWMObj *WindowRegistry::ParentFromNumber(int32_t number)
{
    if (number >= -3 && number <= -1)
        number = 0;
    CWMObj *obj = FindChild(number, FindMode::Quiet);
    if (!obj) {
        ReportWndError(kWndErrNoParent, number);
        return nullptr;
    }
    return obj;
}

CWMObj *WindowRegistry::InsertNewObject(int32_t number, std::unique_ptr<ObjWindow> window, CWMObj *parent,
                                        std::unique_ptr<CWMObj> obj)
{
    if (!obj)
        obj = std::make_unique<CWMObj>(number, wCLASS_GENERIC, nullptr, 0);
    if (window)
        obj->SetWnd(std::move(window));
    if (m_children.contains(number))
        return nullptr; // the number is taken: the object goes
    CWMObj *raw = obj.get();
    m_children.emplace(number, Entry{raw, std::move(obj)});
    if (parent)
        SetParentLink(parent, *raw);
    return raw;
}

void WindowRegistry::SetParentLink(CWMObj *parent, CWMObj &obj)
{
    if (obj.GetParentNumber() != 0)
        if (CWMObj *old = FindChild(obj.GetParentNumber(), FindMode::Quiet))
            old->RemoveChild(&obj);
    if (parent && !isView(*parent))
        parent->AddChild(&obj);
}

int32_t WindowRegistry::OpenChild(const OpenParams &p)
{
    m_host.Trace("\nOpenChild(IN)");
    if (!m_host.mainFrameExists())
        return -1;
    const CellRect cells{p.col, p.row, p.col + p.width, p.row + p.height};
    if (!validRect(cells)) {
        ReportWndError(kWndErrBadRect, p.number);
        return -1;
    }
    CWMObj *parent = ParentFromNumber(p.parent);
    if (!parent)
        return -1;
    const int32_t number = p.number == -1 ? FindFirstFreeChild() : p.number;
    if (m_children.contains(number)) {
        ResizeChild(number, cells);
        return number;
    }
    if (!opensWindow(p.type)) {
        char text[80];
        std::snprintf(text, sizeof text, "Unsupported class=%d (0x%04x)", int(p.type), unsigned(p.type));
        m_host.ShowWndError(text);
        return -1;
    }
    auto obj = std::make_unique<CWMObj>(number, wCLASS_GENERIC, &cells, 0);
    OpenParams numbered = p;
    numbered.number = number;
    ObjWindow *parentWindow = isView(*parent) ? nullptr : parent->GetWnd();
    std::unique_ptr<ObjWindow> window = m_host.CreateChildWindow(numbered, cells, parentWindow, *obj);
    if (!window) {
        ReportWndError(kWndErrCreate, number);
        return -1;
    }
    // A form is a window of its own on the desktop, without a parent link.
    if (!InsertNewObject(number, std::move(window), p.type == wCLASS_FORM ? nullptr : parent, std::move(obj)))
        return -1;
    m_host.Trace("\nOpenChild(): InsertNewObject(OUT)");
    return number;
}

int WindowRegistry::ShowChild(CWMObj &entry, bool show)
{
    if (!m_host.focusInside())
        return -1;
    ObjWindow *w = entry.GetWnd();
    if (!w)
        return 0;
    if (!show) {
        w->show(false);
        return 0;
    }
    const CWSWnd *terminal = entry.GetWSWnd();
    if (!terminal || terminal->IsShowEnabled())
        w->show(true);
    return 0;
}

void WindowRegistry::HideAllChildren()
{
    for (auto &[number, entry] : m_children)
        if (number != 0)
            ShowChild(*entry.obj, false);
}

int WindowRegistry::SelectChild(int32_t number, bool update)
{
    CWMObj *obj = FindChild(number, FindMode::Select);
    CWSWnd *terminal = obj ? obj->GetWSWnd() : nullptr;
    if (!terminal)
        return -1;
    terminal->EnableUpdate(update);
    ShowChild(*obj, true);
    return 0;
}

int WindowRegistry::ShowChildUpdated(int32_t number, bool update)
{
    CWMObj *obj = FindChild(number, FindMode::SelectInPlace);
    if (CWSWnd *terminal = obj ? obj->GetWSWnd() : nullptr) {
        terminal->EnableUpdate(update);
        ShowChild(*obj, true);
    }
    return 0;
}

int WindowRegistry::HideChild(int32_t number)
{
    CWMObj *obj = FindChild(number, FindMode::Find);
    return obj ? ShowChild(*obj, false) : 0xFFFF;
}

int WindowRegistry::RefreshWnd(int32_t number)
{
    CWMObj *obj = FindChild(number, FindMode::Find);
    if (!obj)
        return -1;
    if (ObjWindow *w = obj->GetWnd())
        w->show(true);
    if (CWSWnd *terminal = obj->GetWSWnd())
        terminal->RepaintAll();
    return 0;
}

int WindowRegistry::MoveChild(int32_t number, int col, int row)
{
    CWMObj *obj = FindChild(number, FindMode::Find);
    if (!obj)
        return -1;
    const auto [x, y] = m_host.CellToPixels(col, row);
    if (ObjWindow *w = obj->GetWnd())
        w->move(x, y);
    return 0;
}

int WindowRegistry::ResizeChild(int32_t number, CellRect cells)
{
    if (!validRect(cells)) {
        ReportWndError(kWndErrBadRect, number);
        return -1;
    }
    CWMObj *obj = FindChild(number, FindMode::Find);
    if (!obj)
        return -1;
    CWSWnd *terminal = obj->GetWSWnd();
    if (!terminal)
        return 0;
    const auto cols = uint16_t(cells.right - cells.left), rows = uint16_t(cells.bottom - cells.top);
    if (number == 0) {
        HideAllChildren();
        m_host.ResizeScreenKeepFrame(cols, rows);
    } else {
        // A child takes the size the host asked for, as the view does.
        terminal->ResizeBuffer(cols, rows);
    }
    return 0;
}

void WindowRegistry::deleteEntry(std::map<int32_t, Entry>::iterator at)
{
    const int32_t number = at->first;
    // Nested windows go with their parent, innermost first.
    for (auto child = m_children.begin(); child != m_children.end();) {
        if (child->first != number && child->second.obj->GetParentNumber() == number && child->second.owned) {
            deleteEntry(child);
            child = m_children.begin();
        } else {
            ++child;
        }
    }
    at = m_children.find(number);
    CWMObj &obj = *at->second.obj;
    if (obj.windowKind() == WindowKind::Frame)
        m_host.RestoreMainWindow();
    if (obj.GetWSWnd() == m_active && !isView(obj))
        setOutput(m_host.viewTerminal());
    if (obj.GetParentNumber() != 0)
        if (auto parent = m_children.find(obj.GetParentNumber()); parent != m_children.end())
            parent->second.obj->RemoveChild(&obj);
    m_children.erase(at); // deletes an owned object with its window
}

void WindowRegistry::DeleteChild(int32_t number)
{
    auto at = m_children.find(number);
    if (at == m_children.end())
        return;
    if (!at->second.owned) {
        m_children.erase(at); // the view leaves the registry but lives on
        return;
    }
    deleteEntry(at);
}

void WindowRegistry::KillChildren(bool thisToo)
{
    char line[60];
    std::snprintf(line, sizeof line, "\nKillChildren(bThisToo=%s)\n", thisToo ? "TRUE" : "FALSE");
    m_host.Trace(line);
    if (m_active != &m_host.viewTerminal())
        ShowChildUpdated(0, true);
    for (;;) {
        auto at = std::find_if(m_children.begin(), m_children.end(), [&](const auto &e) {
            return e.second.obj->GetParentNumber() == 0 && (thisToo || !isView(*e.second.obj));
        });
        if (at == m_children.end())
            break;
        DeleteChild(at->first);
    }
    m_host.Trace("\nChildren were killed !!!");
    setOutput(m_host.viewTerminal());
    m_host.viewTerminal().SetFillChar(0x20, true);
    m_host.viewTerminal().EnableUpdate(true);
    m_host.RwmInactive();
    m_host.CloseRemoteWindows(thisToo);
}

void WindowRegistry::SetOutWnd(CWMObj &obj)
{
    m_active->FlushOutput(true);
    if (CWSWnd *terminal = obj.GetWSWnd())
        setOutput(*terminal);
}

void WindowRegistry::setOutput(CWSWnd &output)
{
    const bool changed = &output != m_active;
    m_active = &output;
    if (changed)
        m_host.OutputWindowChanged(output);
}

int32_t WindowRegistry::copyCells(std::span<const uint8_t> p)
{
    const auto src = arg16(p, 16), col = arg16(p, 18), row = arg16(p, 20), width = arg16(p, 22),
               height = arg16(p, 24), dst = arg16(p, 26), toCol = arg16(p, 28), toRow = arg16(p, 30),
               take = arg16(p, 32);
    if (!take)
        return -1;
    CWMObj *from = FindChild(*src, FindMode::Find), *to = FindChild(*dst, FindMode::Find);
    CWSWnd *source = from ? from->GetWSWnd() : nullptr, *target = to ? to->GetWSWnd() : nullptr;
    if (!source || !target || *width <= 0 || *height <= 0 || *col < 0 || *row < 0 || *toCol < 0 || *toRow < 0)
        return -1;
    const CWSWnd::Size s = source->GetScreenSize(), t = target->GetScreenSize();
    if (*col + *width > s.cols || *row + *height > s.rows || *toCol + *width > t.cols || *toRow + *height > t.rows)
        return -1;
    const CellRect cells{*col, *row, *col + *width - 1, *row + *height - 1};
    target->CopyCellsFrom(*source, cells, uint16_t(*toCol), uint16_t(*toRow));
    if (*take)
        source->ClearRect(&cells);
    return 0;
}

int32_t WindowRegistry::frameCommand(CWSWnd &window, CWMObj &entry, uint16_t code)
{
    const int hundreds = code / 100 % 10, tens = code / 10 % 10, units = code % 10;
    window.SetAttrColors(uint8_t(tens), uint8_t(hundreds), uint8_t(tens), uint8_t(7 - hundreds));
    if (units <= 2 && entry.GetWnd())
        entry.GetWnd()->setFrameStyle(units);
    return 0;
}

int32_t WindowRegistry::RunWindowCommand(uint16_t command, std::span<uint8_t> packet)
{
    const std::optional<int16_t> window = arg16(packet, 16);
    // The entry's terminal window, reporting a missing number.
    auto terminalOf = [&](CWMObj **objOut = nullptr) -> CWSWnd * {
        CWMObj *obj = window ? FindChild(*window, FindMode::Find) : nullptr;
        if (objOut)
            *objOut = obj;
        return obj ? obj->GetWSWnd() : nullptr;
    };
    switch (command) {
    case cwFinish:
        KillChildren(false);
        return 0;
    case cwClose:
        if (!window)
            return -1;
        if (*window == -1) {
            KillChildren(false);
            return 0;
        }
        // The view stays registered: later commands still find window 0.
        if (*window == 0 || !FindChild(*window, FindMode::Quiet))
            return -1;
        DeleteChild(*window);
        return 0;
    case cwSize: {
        const auto col = arg16(packet, 18), row = arg16(packet, 20), w = arg16(packet, 22), h = arg16(packet, 24);
        if (!h)
            return -1;
        return ResizeChild(*window, {*col, *row, *col + *w, *row + *h});
    }
    case cwRefresh:
    case cwErase:
        return window ? RefreshWnd(*window) : -1;
    case cwSelect: {
        const auto update = arg16(packet, 18);
        return update ? SelectChild(*window, *update != 0) : -1;
    }
    case cwCopy:
        return copyCells(packet);
    case cwLocate: {
        CWSWnd *t = terminalOf();
        if (!t || packet.size() < 22)
            return -1;
        const CWSWnd::Pos pos = t->GetCursorPos();
        answer16(packet, 18, uint16_t(pos.col + 1));
        answer16(packet, 20, uint16_t(pos.row + 1));
        return 0;
    }
    case cwFrame: {
        CWMObj *obj = nullptr;
        CWSWnd *t = terminalOf(&obj);
        const auto code = arg16(packet, 18);
        return t && code ? frameCommand(*t, *obj, uint16_t(*code)) : -1;
    }
    case cwClip: {
        CWSWnd *t = terminalOf();
        const auto flag = arg16(packet, 18);
        if (!t || !flag)
            return -1;
        t->SetBufferWidthMode(*flag != 0);
        return 0;
    }
    case cwGetStr:
        return window && FindChild(*window, FindMode::Find) ? 0 : -1;
    case cwError: {
        return window ? ReportWndError(*window, -1) : -1;
    }
    case cwGetWindow:
        return int32_t(m_active->windowNumber()) + 1;
    case cwGetSession:
        return m_host.instanceHandle();
    case cwGetTerminal:
        return m_host.ownAddressLow16();
    case cwStatus:
        return window && FindChild(*window, FindMode::Quiet) ? 1 : 0;
    case cwSpace: {
        CWSWnd *t = terminalOf();
        const auto c = arg16(packet, 18);
        if (!t || !c)
            return -1;
        t->SetFillChar(uint8_t(*c), true);
        return 0;
    }
    case cwScroll: {
        CWMObj *obj = window ? FindChild(*window, FindMode::Find) : nullptr;
        const auto a = arg16(packet, 18), b = arg16(packet, 22), c = arg16(packet, 24), d = arg16(packet, 28);
        if (!obj || !d || !obj->GetWnd())
            return -1;
        return obj->GetWnd()->setScrollState(uint16_t(*a), uint16_t(*c), uint16_t(*b), uint16_t(*d)) ? 0 : -1;
    }
    case cwGetSize: {
        CWSWnd *t = terminalOf();
        if (!t || packet.size() < 22)
            return -1;
        const CWSWnd::Size s = t->GetVisibleSize();
        answer16(packet, 18, s.cols);
        answer16(packet, 20, s.rows);
        return 0;
    }
    case cwDisplayError:
        return 0; // every error is shown, whatever the host chooses
    case cwInvert: {
        CWSWnd *t = terminalOf();
        const auto value = arg16(packet, 18);
        if (!t || !value)
            return -1;
        if (*value & 0x08)
            t->ApplyScreenAttr(unsigned(uint16_t(*value)));
        return 0;
    }
    case cwDevice:
        return 37;
    case cwMouseAT: {
        const auto col = arg32(packet, 16), row = arg32(packet, 20);
        if (!row || !m_host.focusInside())
            return 0;
        const CWSWnd::Size s = m_host.viewTerminal().GetScreenSize();
        m_host.SetMousePos(std::clamp(*col - 1, 0, int(s.cols) - 1), std::clamp(*row - 1, 0, int(s.rows) - 1));
        return 0;
    }
    case cwEnable: {
        // A terminal window's frame takes no options: the request is only checked.
        if (!terminalOf() || !arg16(packet, 18))
            return -1;
        return 0;
    }
    case cwScreen: {
        const auto [cols, rows] = m_host.displayCells();
        if (!answer16(packet, 18, rows) || !answer16(packet, 16, cols))
            return -1;
        return 0;
    }
    case cwProcedure: {
        const auto target = arg16(packet, 18);
        CWMObj *obj = target ? FindChild(*target, FindMode::Find) : nullptr;
        return obj && obj->SetCallBack(packet) ? 0 : -1;
    }
    case cwSetList:
    case cwGetItem:
        // The combo boxes' lists are the remote GUI's; without it there is none to serve.
        return -1;
    case cwBypass: case cwColor: case cwOldStyle: case cwWinStat: case cwVersion: case cwConsole:
    case cwIntensity: case cwMouse: case cwLoadPicture: case cwSavePicture: case cwChild: case cwMsgBox:
    case cwsPlay: case cwsReadMixer: case cwsWriteMixer: case cwPoint: case cwLine: case cwShape:
    case cwFlip: case cwMirror: case cwInverse: case cwArc: case cwSetIndex: case cwGetIndex:
    case cwSetItem: case cwHelp:
        return 0;
    default:
        return -1;
    }
}

} // namespace terminal
