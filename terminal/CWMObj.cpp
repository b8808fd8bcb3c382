// The window object record: tree, option rings, pointer, styles, cell placement and the
// window behind it. Events, callbacks and keyboard navigation are in WMObjEvents.cpp.
#include "terminal/CWMObj.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "terminal/CWSWnd.h"

namespace terminal {

namespace {
// Keeps the record of a window object: its place in the tree, its option ring, pointer, style and
// cell rectangle, and passes changes on to the window when there is one. The tree is linked twice.
// m_sons and m_pFather are plain pointers that AddChild, RemoveChild and the destructor keep in
// step, while m_nFatherWnr is a number that GetFormObj follows upwards through the remote GUI's
// lookup. That remote GUI and the desktop are shared by the objects and set from outside; without
// a remote GUI, lookups by number find nothing and sizes fall back to fixed cells.
struct ClassName {
    int32_t type;
    std::string_view name;
};
constexpr ClassName kClassNames[] = {
    {wCLASS_GENERIC, "wCLASS_GENERIC"},   {wCLASS_FORM, "wCLASS_FORM"},
    {wCLASS_BUTTON, "wCLASS_BUTTON"},     {wCLASS_CHECK, "wCLASS_CHECK"},
    {wCLASS_OPTION, "wCLASS_OPTION"},     {wCLASS_FRAME, "wCLASS_FRAME"},
    {wCLASS_HSCROLL, "wCLASS_HSCROLL"},   {wCLASS_VSCROLL, "wCLASS_VSCROLL"},
    {wCLASS_LABEL, "wCLASS_LABEL"},       {wCLASS_TEXT_BOX, "wCLASS_TEXT_BOX"},
    {wCLASS_IMAGE, "wCLASS_IMAGE"},       {wCLASS_HELP, "wCLASS_HELP"},
    {wCLASS_PICTURE, "wCLASS_PICTURE"},   {wCLASS_IMAGE_LIST, "wCLASS_IMAGE_LIST"},
    {wCLASS_DIP, "wCLASS_DIP"},           {wCLASS_LIST_BOX, "wCLASS_LIST_BOX"},
    {wCLASS_COMBO_BOX, "wCLASS_COMBO_BOX"}, {wCLASS_SPIN_BUTTON, "wCLASS_SPIN_BUTTON"},
    {wCLASS_TREE_LIST, "wCLASS_TREE_LIST"}, {wCLASS_DRIVER, "wCLASS_DRIVER"},
    {wCLASS_DIR, "wCLASS_DIR"},           {wCLASS_FILE, "wCLASS_FILE"},
    {wCLASS_DATA, "wCLASS_DATA"},         {wCLASS_MENU, "wCLASS_MENU"},
    {wCLASS_CONTEXT_MENU, "wCLASS_CONTEXT_MENU"}, {wCLASS_PROGRESS, "wCLASS_PROGRESS"},
    {wCLASS_PANEL, "wCLASS_PANEL"},       {wCLASS_DATE_TIME, "wCLASS_DATE_TIME"},
    {wCLASS_IP_ADDRESS, "wCLASS_IP_ADDRESS"}, {wCLASS_TOOL_BAR, "wCLASS_TOOL_BAR"},
};
// Borrowed, not owned, and null until SetRemoteGui is called, so it is tested before each use
// here.
DwmServices *g_remoteGui = nullptr;
ObjDesktop g_noDesktop;
ObjDesktop *g_desktop = &g_noDesktop;
} // namespace

void CWMObj::SetRemoteGui(DwmServices *dwm) { g_remoteGui = dwm; }
DwmServices *CWMObj::remoteGui() { return g_remoteGui; }
// Null brings back the built-in desktop, which lets desktop() return a reference without a test.
void CWMObj::SetDesktop(ObjDesktop *desktop) { g_desktop = desktop ? desktop : &g_noDesktop; }
ObjDesktop &CWMObj::desktop() { return *g_desktop; }

std::string_view GetWClassName(int32_t type)
{
    for (const ClassName &c : kClassNames)
        if (c.type == type)
            return c.name;
    return "wCLASS_?";
}

CWMObj::CWMObj(int32_t wnr, int32_t type, const CellRect *cells, uint32_t createdTick)
    : m_nWnr(wnr), m_nTab(wnr), m_nType(type), m_dwCreated(createdTick)
{
    if (cells)
        m_rcCells = *cells;
    SetupEvents();
}

namespace {
// Children mostly go in the reverse order they came (a form's last control first): the search
// starts at the end, so that a form of many controls empties in time proportional to them.
void DropSon(std::vector<CWMObj *> &sons, CWMObj *son)
{
    const auto at = std::find(sons.rbegin(), sons.rend(), son);
    // A reverse iterator's base() is the element after the one it names, hence the step before the
    // conversion. For sons A, B, C and a search for C, at.base() is the end of the list and
    // std::next(at).base() is C.
    if (at != sons.rend())
        sons.erase(std::next(at).base());
}
} // namespace

CWMObj::~CWMObj()
{
    // Set first, so that the object already counts as dying when CloseDebugBox gets it.
    m_bDying = true;
    if (m_bDbgBox && remoteGui())
        remoteGui()->CloseDebugBox(*this);
    // Neither the parent nor the children keep a pointer to this object.
    if (m_pFather)
        DropSon(m_pFather->m_sons, this);
    // The children are not deleted. They are marked as dying and lose the pointer to this object,
    // but m_nFatherWnr still holds its number.
    for (CWMObj *child : m_sons) {
        child->m_bDying = true;
        child->m_pFather = nullptr;
    }
    // Leave the option ring so the siblings' links stay sound.
    m_pGroupPrev->m_pGroupNext = m_pGroupNext;
    // Removing B from the ring A, B, C leaves A and C linked to each other. An object alone has to
    // be linked to itself, not to null; both lines then write only its own fields.
    m_pGroupNext->m_pGroupPrev = m_pGroupPrev;
}

int CWMObj::AddChild(CWMObj *child)
{
    // A child is in its father's list exactly while it names him.
    if (child->m_pFather != this)
        m_sons.push_back(child);
    // Both tests need the old father, so they come before m_pFather is overwritten. Adding a child
    // to the father it already has puts no second entry in the list, and a child of another father
    // leaves that one's list.
    if (child->m_pFather && child->m_pFather != this)
        DropSon(child->m_pFather->m_sons, child);
    child->m_pFather = this;
    child->m_nFatherWnr = m_nWnr;
    return 1;
}

int CWMObj::RemoveChild(CWMObj *child)
{
    if (child->m_pFather == this) {
        DropSon(m_sons, child);
        child->m_pFather = nullptr;
    }
    // Done even when the pointer did not match, so a child whose father was destroyed also loses
    // the number it still held.
    child->m_nFatherWnr = 0;
    return 1;
}

// Puts the new child at the end of the ring formed by the sons of the given type. Returns 1 when
// there is no such sibling and the caller has a first member; returns 0 when it joined, and also
// for a form, which joins no ring. The child's old links are overwritten without being undone, so
// it must not be in another ring.
int CWMObj::JoinGroupRing(CWMObj *newChild, int32_t type)
{
    if (newChild->m_nType == wCLASS_FORM)
        return 0;
    for (CWMObj *first : m_sons) {
        if (first == newChild || first->m_nType != type)
            continue;
        // The ring is closed, so the first member's predecessor is the last one. With A and B in
        // the ring, C goes between B and A, and B is followed by C, then A.
        CWMObj *last = first->m_pGroupPrev;
        newChild->m_pGroupPrev = last;
        newChild->m_pGroupNext = first;
        last->m_pGroupNext = newChild;
        first->m_pGroupPrev = newChild;
        return 0;
    }
    return 1;
}

int CWMObj::SetMousePointer(int32_t id)
{
    if (id == -1) {
        m_nMousePointer = -1;
        m_strMousePointer.clear();
        return 1;
    }
    // An id outside the table selects entry 0 and is reported with 0; -1 above means no pointer at
    // all and is a success.
    const bool known = id >= 0 && size_t(id) < std::size(kMousePointers);
    m_nMousePointer = known ? id : 0;
    m_strMousePointer = kMousePointers[size_t(m_nMousePointer)].name;
    return known ? 1 : 0;
}

std::optional<MousePointer> CWMObj::mousePointer() const
{
    // SetMousePointer stores either -1 or an index inside the table, so this one test is enough.
    if (m_nMousePointer < 0)
        return std::nullopt;
    return kMousePointers[size_t(m_nMousePointer)];
}

int CWMObj::SetStyleFlags(uint16_t request)
{
    m_wStyleRequest = request;
    // The high byte says which old bits to clear, and 0 stands for all of them. The low byte goes
    // in whole, even outside the mask. From style 0x05, request 0x0402 clears 0x04, keeps 0x01 and
    // adds 0x02, giving 0x03; request 0x0002 gives just 0x02.
    uint8_t mask = uint8_t(request >> 8);
    if (mask == 0)
        mask = 0xFF;
    const uint16_t flags = uint16_t((request & 0xFF) | (m_wStyle & ~mask & 0xFF));
    if (flags == m_wStyle)
        return 0;
    m_wStyle = flags;
    // 1 means the style changed but there is no window yet to show it. An unchanged style and one
    // passed to the window both give 0.
    if (!m_pWnd)
        return 1;
    m_pWnd->applyStyle(flags);
    m_pWnd->setEnabled(!(flags & kStyleDisabled));
    return 0;
}

const CellRect *CWMObj::GetCellRectPtr() const
{
    // A rectangle without width or height counts as no cell placement, and callers then go by the
    // window's own rectangle.
    const bool empty = m_rcCells.right <= m_rcCells.left || m_rcCells.bottom <= m_rcCells.top;
    return empty ? nullptr : &m_rcCells;
}

namespace {
CellRect toHostUnits(const CellRect &pixels)
{
    if (DwmServices *dwm = CWMObj::remoteGui())
        if (std::optional<CellRect> scaled = dwm->ScaleRect(pixels))
            return *scaled;
    // The edges are divided one by one, so the size comes out in whole cells between them. If a
    // cell were 8 pixels wide, edges 20 and 44 would become 2 and 5, a width of 3.
    return {pixels.left / kObjCellWidth, pixels.top / kObjCellHeight, pixels.right / kObjCellWidth,
            pixels.bottom / kObjCellHeight};
}
} // namespace

CWMObj::CellPlacement CWMObj::GetCellRect() const
{
    const CellRect &c = m_rcCells;
    const std::optional<CellRect> window = windowScreenRect();
    const bool pixelsEmpty = m_rcPixels.right <= m_rcPixels.left || m_rcPixels.bottom <= m_rcPixels.top;
    if (GetCellRectPtr()) {
        // Without a pixel rectangle from the placing, or without a window, there is no drift to
        // measure and the stored cells are the answer.
        if (pixelsEmpty || !window)
            return {c.right - c.left, c.bottom - c.top, c.left, c.top};
        // Whole cells the window drifted since it was placed (division truncates towards 0).
        const int dl = (m_rcPixels.left - window->left) / kObjCellWidth;
        const int dr = (m_rcPixels.right - window->right) / kObjCellWidth;
        const int dt = (m_rcPixels.top - window->top) / kObjCellHeight;
        const int db = (m_rcPixels.bottom - window->bottom) / kObjCellHeight;
        // If cells were 8 pixels wide and a window placed at 100 to 180 now spans 84 to 180, dl is
        // 2 and dr is 0: the left cell goes down by 2 and the width up by 2. A plain move changes
        // dl and dr alike, so the width stays.
        return {c.right - c.left + dl - dr, c.bottom - c.top + dt - db, c.left - dl, c.top - dt};
    }
    if (!window)
        return {0, 0, 0, 0};
    // The host asks in its own units, never in this screen's pixels.
    const CellRect units = toHostUnits(*window);
    return {units.right - units.left, units.bottom - units.top, units.left, units.top};
}

std::optional<CellRect> CWMObj::windowScreenRect() const
{
    return m_pWnd ? m_pWnd->screenRect() : std::nullopt;
}

void CWMObj::SetWnd(ObjWindow *window)
{
    // Destroys a window owned so far, so the argument must not be that same window. The new one
    // still belongs to the caller.
    m_ownedWnd.reset();
    m_pWnd = window;
}

void CWMObj::SetWnd(std::unique_ptr<ObjWindow> window)
{
    m_ownedWnd = std::move(window);
    // Read from the member because the argument is empty after the move.
    m_pWnd = m_ownedWnd.get();
}

CWSWnd *CWMObj::GetWSWnd()
{
    if (CWSWnd *own = ownTerminal())
        return own;
    return m_pWnd ? m_pWnd->terminalWindow() : nullptr;
}

namespace {
bool isFormWindow(const CWMObj &o)
{
    return o.HasWnd() && (o.windowKind() == WindowKind::Frame || o.windowKind() == WindowKind::Dialog);
}
} // namespace

CWMObj *CWMObj::GetFormObj(bool formsOnly) const
{
    // The walk is bounded: a parent chain that loops back ends it.
    int32_t parent = m_nFatherWnr;
    for (int steps = 0; g_remoteGui && parent != 0 && steps < 4096; ++steps) {
        CWMObj *ancestor = g_remoteGui->LookupWindow(parent);
        if (!ancestor || ancestor->m_nWnr == 0)
            break;
        // The nearest ancestor that qualifies wins: with formsOnly it has to be a frame or dialog,
        // otherwise having a window is enough.
        if (ancestor->HasWnd() && (!formsOnly || isFormWindow(*ancestor)))
            return ancestor;
        parent = ancestor->m_nFatherWnr;
    }
    // The object itself is considered last, so a form inside another form yields the outer one.
    // Without formsOnly it still has to be a form window.
    return isFormWindow(*this) ? const_cast<CWMObj *>(this) : nullptr;
}

CWMObj *CWMObj::GetActiveChild() const
{
    // The active child is remembered by number, so one destroyed since leaves no dangling pointer
    // here, just a lookup that has to be checked.
    if (m_nActiveChild < 0 || !g_remoteGui)
        return nullptr;
    // A window given the number since counts only while it is one of this form's.
    CWMObj *child = g_remoteGui->LookupWindow(m_nActiveChild);
    return child && child != this && child->GetFormObj(true) == this ? child : nullptr;
}

int32_t CWMObj::GetFormNumber() const
{
    const CWMObj *form = GetFormObj(true);
    return form ? form->m_nWnr : 0;
}

CWMObj *CWMObj::FindChildAt(int x, int y) const
{
    auto childAt = [x, y](const CWMObj &parent) -> CWMObj * {
        for (CWMObj *child : parent.m_sons) {
            const int32_t t = child->m_nType;
            if (t == wCLASS_IMAGE_LIST || t == wCLASS_DIP || t == wCLASS_MENU || t == wCLASS_CONTEXT_MENU)
                continue;
            const std::optional<CellRect> r = child->windowScreenRect();
            // The point is in screen coordinates. Right and bottom edges are outside, so two
            // children side by side do not both claim the shared edge; where children overlap, the
            // earlier one in the list wins.
            if (r && x >= r->left && x < r->right && y >= r->top && y < r->bottom)
                return child;
        }
        return nullptr;
    };
    // Down the children that hold the point; a chain that comes back ends the search.
    std::unordered_set<const CWMObj *> seen{this};
    CWMObj *deepest = nullptr;
    // A child without a window rectangle is passed over along with everything below it. If no
    // child holds the point, the result is null and not this object.
    for (CWMObj *hit = childAt(*this); hit && seen.insert(hit).second; hit = childAt(*hit))
        deepest = hit;
    return deepest;
}

int CWMObj::GetPosPart(int part) const
{
    const std::optional<CellRect> window = windowScreenRect();
    if (!window || part < 1 || part > 4)
        return -1;
    const CellRect *cells = GetCellRectPtr();
    // A form is reported from its window even when it has cells. Other objects give their stored
    // cells, without the drift GetCellRect works out.
    const CellRect r = m_nType != wCLASS_FORM && cells ? *cells : toHostUnits(*window);
    switch (part) {
    case 1: return r.top;
    case 2: return r.left;
    case 3: return r.right - r.left;
    default: return r.bottom - r.top;
    }
}

int CWMObj::SetPosPart(int part, int value)
{
    CellRect &c = m_rcCells;
    // The size is taken before an edge moves, so parts 1 and 2 shift the rectangle whole. From top
    // 5 and bottom 8, part 1 with value 10 gives 10 to 13; part 4 with value 5 then moves just the
    // bottom, to 15.
    const int width = c.right - c.left, height = c.bottom - c.top;
    switch (part) {
    case 1: c.top = value, c.bottom = value + height; break;
    case 2: c.left = value, c.right = value + width; break;
    case 3: c.right = c.left + value; break;
    case 4: c.bottom = c.top + value; break;
    default: return 0;
    }
    // Without a window or remote GUI the new cells are merely stored. The result is 0 in either
    // case, and for an unknown part too.
    if (m_pWnd && g_remoteGui)
        if (std::optional<CellRect> pixels = g_remoteGui->CalcChildRect(m_nFatherWnr, m_nType, c))
            m_pWnd->place(*pixels);
    return 0;
}

std::string CWMObj::Describe(bool longForm, std::string_view prefix) const
{
    // snprintf cuts longer text to 399 characters and a closing zero, so a long title cannot
    // overrun the buffer.
    char text[400];
    const std::string title = m_pWnd ? m_pWnd->text() : std::string();
    const std::string cls(GetWClassName(m_nType));
    if (longForm)
        std::snprintf(text, sizeof text, "wnr=%u tab=%u (%s)\ntype=%s - %s", unsigned(m_nWnr),
                      unsigned(m_nTab), title.c_str(), cls.c_str(), "CWMObj");
    else
        std::snprintf(text, sizeof text, "%.*swnr=%u tab=%u (%s)-type=(%s)[%s]", int(prefix.size()),
                      prefix.data(), unsigned(m_nWnr), unsigned(m_nTab), title.c_str(),
                      "CWMObj", cls.c_str());
    return text;
}

} // namespace terminal
