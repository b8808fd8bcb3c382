// The record the host knows a window by: window number, tab number, type code, parent and
// children, option-group ring, style flags, mouse pointer, status-line text and cell placement,
// the events it offers with the host's callbacks, and the keyboard navigation of forms (tab
// order, option groups, accelerator characters, default buttons).
// The terminal view is window 0; the remote GUI's forms and controls build on the same record.
// No widgets: the window that shows the object (ObjWindow) answers what the object asks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/CScreenBuf.h"
#include "terminal/ObjWindow.h"
#include "terminal/WMEvents.h"

namespace terminal {

enum WClass : int32_t {
    wCLASS_GENERIC = 0x000, wCLASS_FORM = 0x100, wCLASS_BUTTON = 0x210, wCLASS_CHECK = 0x220,
    wCLASS_OPTION = 0x230, wCLASS_FRAME = 0x310, wCLASS_HSCROLL = 0x320, wCLASS_VSCROLL = 0x330,
    wCLASS_LABEL = 0x410, wCLASS_TEXT_BOX = 0x420, wCLASS_IMAGE = 0x510, wCLASS_HELP = 0x520,
    wCLASS_PICTURE = 0x530, wCLASS_IMAGE_LIST = 0x540, wCLASS_DIP = 0x550, wCLASS_LIST_BOX = 0x610,
    wCLASS_COMBO_BOX = 0x620, wCLASS_SPIN_BUTTON = 0x630, wCLASS_TREE_LIST = 0x640,
    wCLASS_DRIVER = 0x710, wCLASS_DIR = 0x720, wCLASS_FILE = 0x730, wCLASS_DATA = 0x810,
    wCLASS_MENU = 0x910, wCLASS_CONTEXT_MENU = 0x920, wCLASS_PROGRESS = 0xA00,
    wCLASS_PANEL = 0xB00, wCLASS_DATE_TIME = 0xB10, wCLASS_IP_ADDRESS = 0xB20,
    wCLASS_TOOL_BAR = 0xB30,
};

// Mouse pointers by the host's id; the shape is the showing window's business.
enum class PointerShape : uint8_t {
    Arrow, Cross, IBeam, Hand, SizeAll, SizeNeSw, SizeNS, SizeNwSe, SizeWE, UpArrow, Busy,
    NoDrop, AppStarting, Help, Hidden,
};
struct MousePointer {
    std::string_view name;
    PointerShape shape;
};
inline constexpr MousePointer kMousePointers[] = {
    {"wMP_DEFAULT", PointerShape::Arrow},     {"wMP_ARROW", PointerShape::Arrow},
    {"wMP_CROSS", PointerShape::Cross},       {"wMP_I_BEAM", PointerShape::IBeam},
    {"wMP_HAND", PointerShape::Hand},         {"wMP_MOVE", PointerShape::SizeAll},
    {"wMP_SIZE_NE_SW", PointerShape::SizeNeSw}, {"wMP_SIZE_N_S", PointerShape::SizeNS},
    {"wMP_SIZE_NW_SE", PointerShape::SizeNwSe}, {"wMP_SIZE_W_E", PointerShape::SizeWE},
    {"wMP_UP_ARROW", PointerShape::UpArrow},  {"wMP_BUSY", PointerShape::Busy},
    {"wMP_NO_DROP", PointerShape::NoDrop},    {"wMP_WAIT", PointerShape::AppStarting},
    {"wMP_HELP", PointerShape::Help},         {"wMP_SIZE_ALL", PointerShape::SizeAll},
    {"wMP_CUSTOM", PointerShape::Arrow},      {"wMP_HIDE", PointerShape::Hidden},
};

// Style flags.
inline constexpr uint16_t kStyleNoSizing = 0x01, kStyleNoMaximize = 0x02, kStyleNoMinimize = 0x04,
                          kStyleNoSysMenu = 0x10, kStyleNoBoxes = 0x20, kStyleDisabled = 0x40;

// Pixels of one cell wherever window pixels and cells are converted for the host.
inline constexpr int kObjCellWidth = 8, kObjCellHeight = 16;

class CWMObj {
public:
    CWMObj(int32_t wnr, int32_t type, const CellRect *cells, uint32_t createdTick);
    virtual ~CWMObj();
    CWMObj(const CWMObj &) = delete;
    CWMObj &operator=(const CWMObj &) = delete;

    int32_t windowNumber() const { return m_nWnr; }
    int32_t tabNumber() const { return m_nTab; }
    int32_t typeCode() const { return m_nType; }
    int32_t GetParentNumber() const { return m_nFatherWnr; }
    const std::vector<CWMObj *> &children() const { return m_sons; }

    int AddChild(CWMObj *child);
    int RemoveChild(CWMObj *child);
    // The new child joins the ring of the first sibling of its type; 1 when it starts a ring.
    int JoinGroupRing(CWMObj *newChild, int32_t type);
    CWMObj *groupPrev() const { return m_pGroupPrev; }
    // The object a menu object belongs to; the object itself otherwise.
    void SetOwner(CWMObj *owner) { m_pOwner = owner ? owner : this; }

    // 1 for a known id, 0 (and the default pointer) for an unknown one; -1 clears it.
    int SetMousePointer(int32_t id);
    std::optional<MousePointer> mousePointer() const;

    // High byte: the bits to change (0 = all); 0 when unchanged or applied, 1 without a window.
    int SetStyleFlags(uint16_t request);
    uint16_t styleFlags() const { return m_wStyle; }

    void SetStatusText(std::string_view text) { m_strStatusLine = text; }
    const std::string &GetStatusText() const { return m_strStatusLine; }
    void SetContextMenuOn(bool on) { m_bContextMenu = on; }
    bool IsContextMenuOn() const { return m_bContextMenu; }
    void SetUpdate(bool on) { m_bUpdate = on; }
    bool GetUpdate() const { return m_bUpdate; }

    const CellRect *GetCellRectPtr() const;
    void SetPixelRect(const CellRect &pixels) { m_rcPixels = pixels; }
    struct CellPlacement {
        int width, height, col, row;
    };
    // The cell placement, corrected by how far the user moved or sized the window since.
    CellPlacement GetCellRect() const;
    // The rectangle's top (1), left (2), width (3) or height (4) in host units; -1 without a
    // window or for another number.
    int GetPosPart(int part) const;
    // Changes the cell rectangle (top and left keep the size) and places the window there.
    int SetPosPart(int part, int value);

    std::string Describe(bool longForm, std::string_view prefix = {}) const;
    // The object for traces and the debug view: its description and its parent's, its events,
    // its children (by number, or each dumped below it); with full its group, style, placement,
    // status line, pointer and a form's default button.
    std::string DumpObject(bool verbose, bool sonsAsNumbers, std::string_view prefix, bool full) const;
    // The debug view: on, the object's window is framed and the object's dump (extraText on a
    // line of its own) shown in a box unless one is open; off, both go. Then the window
    // numbers are shown or taken away. Ctrl with the right button toggles it.
    int DebugHighlight(bool on, std::string_view extraText = {});
    // The number of the object's window and of each child's painted on them, or taken away.
    void ShowWindowNumbers(bool on);

    // The remote GUI and the desktop every object talks to; none: no events are delivered,
    // no ancestor is found, no key is held.
    static void SetRemoteGui(DwmServices *dwm);
    static DwmServices *remoteGui();
    static void SetDesktop(ObjDesktop *desktop);
    static ObjDesktop &desktop();

    // The window that shows the object: borrowed, or owned and destroyed with the object.
    void SetWnd(ObjWindow *window);
    void SetWnd(std::unique_ptr<ObjWindow> window);
    bool HasWnd() const { return m_pWnd != nullptr; }
    ObjWindow *GetWnd() const { return m_pWnd; }
    WindowKind windowKind() const { return m_pWnd ? m_pWnd->kind() : WindowKind::Other; }
    // The terminal window: the object itself when it is one, else the one its window shows.
    CWSWnd *GetWSWnd();
    // The nearest ancestor with a window (with formsOnly, a frame or dialog), by the remote
    // GUI's registry up to the terminal view; else the object itself when it is a form.
    CWMObj *GetFormObj(bool formsOnly) const;
    int32_t GetFormNumber() const;
    // The control that took the focus last inside this form, while it is still there.
    CWMObj *GetActiveChild() const;
    void SetActiveChild(const CWMObj &child) { m_nActiveChild = child.m_nWnr; }
    // The deepest child whose window holds the screen point.
    CWMObj *FindChildAt(int x, int y) const;
    void MarkDying() { m_bDying = true; }
    bool isDying() const { return m_bDying; }

    // Events and callbacks.
    bool SetupEvents();
    // 0 for a code outside the event list.
    int EnableEvent(uint16_t eventCode, uint16_t value);
    // -2 for an unknown code or a missing table (reported), or while dying (quietly).
    int GetEventIndex(uint16_t eventCode, std::string_view *nameOut = nullptr) const;
    const CCallBack *GetEventCallback(uint16_t eventCode, std::string *traceOut = nullptr) const;
    bool HasEventCallback(uint16_t eventCode) const;
    // The host's callback command; 1 when registered.
    int SetCallBack(std::span<const uint8_t> commandPacket);
    int FireEvent(uint16_t eventCode, const EventData *data);
    int FireInputEvent(uint16_t eventCode, uint32_t key, uint32_t repeatCount, uint32_t messageFlags);
    int FireCursorEvent(uint16_t eventCode, uint32_t value);
    int PostEventRecord(const CCallBack *callback, const EventData &data);
    std::string ListEvents(bool verbose) const;
    void SetEventsOn(bool on);
    bool GetEventsOn() const { return m_bEvents; }

    // Keyboard of the controls: kind 256 key-down, 257 key-up; nonzero when consumed.
    static constexpr int kKeyDown = 256, kKeyUp = 257;
    int OnControlChar(int kind, uint32_t key);
    int HandleDialogKey(uint32_t key);
    CWMObj *FindNextTabObj(int32_t tab, bool forward) const;
    bool CanTakeFocus() const;
    bool TakeFocus();

    // Option groups: the ring of siblings of one type.
    int MoveInGroup(bool forward);
    static bool IsInGroup(const CWMObj *a, const CWMObj *b);
    static CWMObj *GetCheckedInGroup(CWMObj *o);
    int SelectOptionInGroup();
    std::string GetGroupText() const;

    // Accelerator characters ('&' in the captions of labels and buttons).
    int HandleMnemonic(uint32_t ch);
    CWMObj *FindMnemonicObj(char ch, int32_t currentTab, bool *uniqueOut) const;
    int ClickMnemonic(char ch, int32_t currentTab);

    // Default push button of a form whose window is a dialog.
    CWMObj *GetDefButton() const;
    bool SetDefButton(int32_t wnr);

    // Right button: routed to the child under the point, else the context menu.
    int RouteMouseEvent(uint32_t flags, int x, int y, bool fromEdit);
    int ShowContextMenu(uint32_t flags, int screenX, int screenY, bool fromEdit);

protected:
    // A terminal window that is its own window object answers itself.
    virtual CWSWnd *ownTerminal() { return nullptr; }
    std::optional<CellRect> windowScreenRect() const;

private:
    int MoveFocus(bool forward);
    void CloseDebugView();
    void ReportEventError(uint16_t eventCode, std::string_view text, std::string_view eventName) const;
    void collectMnemonics(char ch, std::vector<CWMObj *> &matches) const;
    // A line for the remote GUI's trace.
    void trace(const std::string &line) const;

    CWMObj *m_pOwner = this;
    CWMObj *m_pFather = nullptr; // whose children list holds this object
    ObjWindow *m_pWnd = nullptr;
    std::unique_ptr<ObjWindow> m_ownedWnd;
    bool m_bDying = false;
    // By number, not pointer: a child closed since is not found any more.
    int32_t m_nActiveChild = -1;
    uint16_t m_nCallBacks = 0;
    std::vector<std::unique_ptr<CCallBack>> m_pCallBacks;
    std::vector<uint16_t> m_pEvents;

    int32_t m_nWnr;
    int32_t m_nTab;
    std::vector<CWMObj *> m_sons;
    int32_t m_nFatherWnr = 0;
    int32_t m_nType;
    int32_t m_nMousePointer = -1;
    std::string m_strMousePointer;
    bool m_bUpdate = true;
    uint32_t m_dwCreated;
    bool m_bEvents = true;
    CWMObj *m_pGroupNext = this;
    CWMObj *m_pGroupPrev = this;
    uint16_t m_wStyleRequest = 0;
    uint16_t m_wStyle = 0;
    CellRect m_rcCells{0, 0, 0, 0};
    CellRect m_rcPixels{0, 0, 0, 0};
    std::string m_strStatusLine;
    bool m_bContextMenu = false;
    bool m_bDbgBox = false; // the remote GUI shows this object's debug box
};

std::string_view GetWClassName(int32_t type);

} // namespace terminal
