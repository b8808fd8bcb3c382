// The record the host knows a window by: window number, tab number, type code, parent and
// children, option-group ring, style flags, mouse pointer, status-line text and cell placement.
// The terminal view is window 0; the remote GUI's forms and controls build on the same record.
// No widgets: the window that shows the object answers the few questions of geometry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/CScreenBuf.h"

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
    uint32_t GetCreationTick() const { return m_dwCreated; }
    const std::vector<CWMObj *> &children() const { return m_sons; }

    int AddChild(CWMObj *child);
    int RemoveChild(CWMObj *child);
    // The new child joins the ring of the first sibling of its type; 1 when it starts a ring.
    int JoinGroupRing(CWMObj *newChild, int32_t type);
    CWMObj *groupNext() const { return m_pGroupNext; }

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
    void SetTopRow(bool on) { m_bTopRow = on; }
    bool IsTopRow() const { return m_bTopRow; }

    const CellRect *GetCellRectPtr() const;
    void SetPixelRect(const CellRect &pixels) { m_rcPixels = pixels; }
    struct CellPlacement {
        int width, height, col, row;
    };
    // The cell placement, corrected by how far the user moved or sized the window since.
    CellPlacement GetCellRect() const;

    std::string Describe(bool longForm, std::string_view prefix = {}) const;

protected:
    // The screen rectangle of the showing window, none without one.
    virtual std::optional<CellRect> windowScreenRect() const { return std::nullopt; }
    virtual bool hasWindow() const { return false; }
    virtual void applyStyle(uint16_t /*flags*/) {}
    virtual std::string windowText() const { return {}; }

private:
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
    bool m_bTopRow = false;
    std::string m_strStatusLine;
    bool m_bContextMenu = false;
};

std::string_view GetWClassName(int32_t type);

} // namespace terminal
