// The terminal view's registry of the windows a host program opens on it, by window number:
// host terminal windows in frames and a few simple controls, each a window object. It runs the
// RWM protocol's window commands and, under the application's option 512, the remote GUI's.
// Window 0 is the view itself. The windows are made and shown by the view (RegistryHost).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/CWMObj.h"

namespace terminal {

class CWSWnd;

// Window commands of the remote GUI the view runs.
enum WindowCommand : uint16_t {
    cwFinish = 1, cwClose = 3, cwSize = 4, cwRefresh = 5, cwErase = 6, cwSelect = 7, cwCopy = 8,
    cwLocate = 9, cwFrame = 10, cwClip = 11, cwGetStr = 12, cwError = 14, cwGetWindow = 15,
    cwGetSession = 16, cwGetTerminal = 17, cwStatus = 18, cwSpace = 19, cwScroll = 20,
    cwGetSize = 21, cwDisplayError = 22, cwInvert = 23, cwDevice = 25, cwMouseAT = 30,
    cwEnable = 31, cwColor = 33, cwBypass = 36, cwScreen = 37, cwOldStyle = 41, cwWinStat = 42,
    cwVersion = 43, cwConsole = 44, cwIntensity = 45, cwProcedure = 48, cwMouse = 50,
    cwLoadPicture = 53, cwSavePicture = 54, cwChild = 57, cwMsgBox = 59, cwsPlay = 61,
    cwsReadMixer = 64, cwsWriteMixer = 65, cwPoint = 67, cwLine = 68, cwShape = 69, cwFlip = 70,
    cwMirror = 71, cwInverse = 73, cwArc = 76, cwSetList = 81, cwSetIndex = 83, cwGetIndex = 84,
    cwSetItem = 85, cwGetItem = 86, cwHelp = 104,
};

// Error codes of the window commands; the text of code n is string 15000 + n.
inline constexpr int kWndErrNotFound = 1, kWndErrBadRect = 4, kWndErrCreate = 10,
                     kWndErrObject = 11, kWndErrNoParent = 0x1111;

// What OpenChild asks for: the 16 bytes after the command header.
struct OpenParams {
    int32_t number; // -1: the first free one
    int16_t col, row, width, height;
    uint16_t type;
    uint16_t style;
    int32_t parent; // -1 .. -3: the view
    static std::optional<OpenParams> FromBytes(std::span<const uint8_t> sixteen);
};

class RegistryHost {
public:
    virtual ~RegistryHost() = default;
    virtual CWMObj &viewObject() = 0;
    virtual CWSWnd &viewTerminal() = 0;
    virtual bool mainFrameExists() const { return true; }
    // The window of a new entry by its type code (the number resolved), inside the parent's
    // window (none: the view), for the entry's object; null when it could not be made.
    virtual std::unique_ptr<ObjWindow> CreateChildWindow(const OpenParams &params, CellRect cells,
                                                         ObjWindow *parentWindow, CWMObj &owner) = 0;
    // A cell position of the view in its client pixels.
    virtual std::pair<int, int> CellToPixels(int col, int row) const = 0;
    virtual bool ResizeScreenKeepFrame(uint16_t cols, uint16_t rows) = 0;
    virtual void ShowWndError(std::string_view text) = 0;
    // String 15000 + code; none when it does not exist.
    virtual std::optional<std::string> ErrorText(int code) const = 0;
    virtual void SetRwmResult(uint8_t /*code*/) {}
    virtual void Trace(std::string_view /*text*/) {}
    virtual bool focusInside() const { return true; }
    virtual void RestoreMainWindow() {}
    virtual void RwmInactive() {}
    virtual void CloseRemoteWindows(bool /*thisToo*/) {}
    // cwMouseAT: the pointer to a cell of the view (0-based, already limited to the screen).
    virtual void SetMousePos(int /*col*/, int /*row*/) {}
    virtual uint16_t instanceHandle() const { return 0; }
    virtual uint16_t ownAddressLow16() const { return 0; }
    // The display's resolution in cells of 8 by 16 pixels.
    virtual std::pair<uint16_t, uint16_t> displayCells() const { return {80, 25}; }
    // The output window became another one (the view's own terminal included).
    virtual void OutputWindowChanged(CWSWnd & /*output*/) {}
};

class WindowRegistry {
public:
    // Find reports a missing number; Select makes the window the output window with the
    // focus and on top (window 0: the children hide); SelectInPlace neither raises nor hides.
    enum class FindMode { Find, Select, SelectInPlace, Quiet };

    explicit WindowRegistry(RegistryHost &host);
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry &) = delete;
    WindowRegistry &operator=(const WindowRegistry &) = delete;

    CWMObj *FindChild(int32_t number, FindMode mode);
    int32_t FindFirstFreeChild() const;
    CWMObj *ParentFromNumber(int32_t number);
    // Binds the window, inserts the object (null: a new generic one) and links its parent.
    CWMObj *InsertNewObject(int32_t number, std::unique_ptr<ObjWindow> window, CWMObj *parent,
                            std::unique_ptr<CWMObj> obj);
    void SetParentLink(CWMObj *parent, CWMObj &obj);

    int32_t OpenChild(const OpenParams &params);
    int ShowChild(CWMObj &entry, bool show);
    void HideAllChildren();
    int SelectChild(int32_t number, bool update);
    int ShowChildUpdated(int32_t number, bool update);
    int HideChild(int32_t number);
    int RefreshWnd(int32_t number);
    int MoveChild(int32_t number, int col, int row);
    int ResizeChild(int32_t number, CellRect cells);
    void DeleteChild(int32_t number);
    void KillChildren(bool thisToo);
    void SetOutWnd(CWMObj &obj);
    CWSWnd *outputWindow() const { return m_active; }
    size_t size() const { return m_children.size(); }

    int ReportWndError(int code, int32_t window);

    // One window command packet (16-byte header, parameters, room for the answers).
    int32_t RunWindowCommand(uint16_t command, std::span<uint8_t> packet);

private:
    struct Entry {
        CWMObj *obj;
        std::unique_ptr<CWMObj> owned; // none for the view
    };
    bool isView(const CWMObj &obj) const { return &obj == &m_host.viewObject(); }
    int32_t copyCells(std::span<const uint8_t> packet);
    int32_t frameCommand(CWSWnd &window, CWMObj &entry, uint16_t code);
    void deleteEntry(std::map<int32_t, Entry>::iterator at);
    void setOutput(CWSWnd &output);

    RegistryHost &m_host;
    std::map<int32_t, Entry> m_children;
    CWSWnd *m_active;
};

} // namespace terminal
