// What the executor asks of the widget layer: the terminal view's object (window 0), the
// windows of new host objects by their type code, and the few desktop answers the window
// commands need. The program gives Qt widgets; tests may give windows of their own.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "remotegui/ItemList.h"
#include "terminal/CWMObj.h"
#include "terminal/LogFont.h"

namespace remotegui {

// One drawing command of a picture box, in the box's pixels; colours as 0x00BBGGRR. An arc
// lies on the ellipse of x1 to y2, from the ray towards x3, y3 counterclockwise to the ray
// towards x4, y4.
struct PictureDrawing {
    enum class Op { Point, Line, Shape, Flip, Mirror, Rotate, Inverse, Arc };
    Op op;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0;
    int x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    uint32_t pen = 0, fill = 0;
    uint16_t pattern = 0;
    int fillStyle = 0, shape = 0, mode = 0, degrees = 0;
};

// The host's spin record of cwSpinButton; flags bit 0: the number is hexadecimal.
struct SpinRecord {
    int32_t value = 0, minimum = 0, maximum = 0, step = 0;
    uint32_t flags = 0;
};

// The window of a host object beyond what every window object asks of it (ObjWindow). An
// operation a kind does not have answers false or none: the command then fails for it.
class HostWindow : public terminal::ObjWindow {
public:
    // The window text (caption, label, text box contents) in ANSI.
    virtual void setText(const std::string &ansi) = 0;
    // cwColor: colours as 0x00BBGGRR; false for kinds without their own colours.
    virtual bool setTextColor(uint32_t /*colorRef*/) { return false; }
    virtual bool setBackColor(uint32_t /*colorRef*/) { return false; }
    // A font of the PC by face and height (negative: the characters' height, positive: the
    // cell's, in pixels); a form's controls made afterwards take it too. False when the
    // system has no such face.
    virtual bool setFont(const std::string & /*face*/, int /*height*/) { return false; }
    // cwFrame on a window that is no terminal window: a border and the client edges, or none.
    virtual void setBorder(bool on) = 0;
    // cwScroll on a window that is no terminal window.
    virtual void setScrollBars(uint16_t hPos, uint16_t hTotal, uint16_t vPos, uint16_t vTotal) = 0;
    // Forms: the status bar's text (shown on first use).
    virtual void showStatusText(const std::string & /*ansi*/) {}
    // Text boxes: the host's style word and text limit; 0, -1 when re-creating failed, none
    // for other kinds.
    virtual std::optional<int> setTextBoxStyle(uint16_t /*flags*/, int /*limit*/) { return std::nullopt; }
    // Progress bars: a property set or read; none when not done.
    virtual std::optional<int32_t> setProgressProperty(int /*property*/, int32_t /*value*/) { return std::nullopt; }
    virtual std::optional<int32_t> progressProperty(int /*property*/) const { return std::nullopt; }
    // Lists: the sort column (1 on; 0 the host's order), the sort key (bit 0 descending, bit 1
    // by number) and the column the user may edit in place (1 on; 0 none), set or read; none
    // for other kinds.
    virtual std::optional<int32_t> setListProperty(int /*property*/, int32_t /*value*/) { return std::nullopt; }
    virtual std::optional<int32_t> listProperty(int /*property*/) const { return std::nullopt; }
    // Spin buttons: a spin property set or read; none when not done.
    virtual std::optional<int32_t> setSpinProperty(int /*property*/, int32_t /*value*/) { return std::nullopt; }
    virtual std::optional<int32_t> spinProperty(int /*property*/) const { return std::nullopt; }
    // Spin buttons: cwSpinButton's record; 1 when applied, none for other kinds.
    virtual std::optional<int> initSpin(const SpinRecord & /*record*/) { return std::nullopt; }
    // Forms: 0 shown normally, 2 minimised, 3 maximised; none for controls.
    virtual std::optional<int> showState() const { return std::nullopt; }
    virtual bool setShowState(int /*state*/) { return false; }
    // The text alignment index (0 left, 1 centre, 2 right) of labels and buttons.
    virtual std::optional<int> alignment() const { return std::nullopt; }
    virtual bool setAlignment(int /*index*/) { return false; }
    // Text boxes: the caret's column (from its line's start) and line; none for other kinds.
    virtual std::optional<std::pair<int, int>> caret() const { return std::nullopt; }
    virtual bool setCaret(std::optional<int> /*column*/, std::optional<int> /*line*/) { return false; }
    // Scrolling windows: the scroll bar's position.
    virtual std::optional<int> scrollPosition(bool /*vertical*/) const { return std::nullopt; }
    virtual bool setScrollPosition(bool /*vertical*/, int /*position*/) { return false; }
    // Push buttons: the icon file shown on the button and the picture's alignment (0 or 1).
    virtual bool setButtonIcon(const std::filesystem::path & /*iconFile*/) { return false; }
    virtual std::optional<int> buttonIconAlignment() const { return std::nullopt; }
    virtual bool setButtonIconAlignment(int /*alignment*/) { return false; }
    // Text boxes: the browse button's kind (0 none, 1 custom "...", 2 calculator, 3 file,
    // 4 folder), and the font given (none: the view's font).
    virtual std::optional<int> browseKind() const { return std::nullopt; }
    virtual bool setBrowseKind(int /*kind*/) { return false; }
    virtual bool setEditFont(const std::optional<terminal::LogFont> & /*font*/) { return false; }
    // Forms: the side banner. Its placement word (edge bits 0-3, fill style 4-7, icon place
    // 8-15), its colours (0 first, 1 second, 2 edge; 0x00BBGGRR), title, caption and icon.
    virtual bool attachBanner(uint32_t /*placement*/) { return false; }
    virtual std::optional<uint32_t> bannerPlacement() const { return std::nullopt; }
    virtual bool setBannerColour(int /*which*/, uint32_t /*colorRef*/) { return false; }
    virtual std::optional<uint32_t> bannerColour(int /*which*/) const { return std::nullopt; }
    virtual bool setBannerText(bool /*title*/, const std::string & /*ansi*/) { return false; }
    virtual bool setBannerIcon(const std::filesystem::path & /*iconFile*/) { return false; }
    // The tooltip the host gave the window (ANSI).
    virtual void setToolTip(const std::string & /*ansi*/) {}
    // Draws the window again at once (the update flag turned on).
    virtual void repaintNow() {}
    // The window goes now, and the windows inside it with it at once, before their objects
    // go one by one (each then finds its window gone).
    virtual void destroyWithInnerWindows() {}
    // The object's mouse pointer over the window (none: the window's own).
    virtual void setPointer(std::optional<terminal::PointerShape> /*shape*/) {}
    // Re-parents the window into another form's window (cwChild); false when it cannot.
    virtual bool setParentWindow(HostWindow * /*form*/) { return false; }
    // cwLoadPicture's picture from a local file by the host's kind; 0 when it was applied, -1
    // when not, none for kinds that take no pictures.
    virtual std::optional<int> loadPicture(const std::filesystem::path & /*file*/, int /*kind*/) { return std::nullopt; }
    // Picture boxes: a drawing command's result, none for other kinds.
    virtual std::optional<int> drawPicture(const PictureDrawing & /*drawing*/) { return std::nullopt; }
    // Picture boxes: the loaded image at a new size (0, or 0xFFFF when no size was applied;
    // error set for flags that cannot be done); none for other kinds.
    virtual std::optional<uint16_t> zoomPicture(int /*xl*/, int /*yl*/, uint16_t /*flags*/, std::string & /*error*/)
    {
        return std::nullopt;
    }
    // Menus: the menu goes to the object it belongs to (a bar to the target form, which shows
    // it); false for other kinds.
    virtual bool attachMenuTo(HostWindow * /*target*/) { return false; }
    // A context menu shown at a screen point; the disabled copy when the host does not listen.
    virtual bool trackContextMenu(int /*x*/, int /*y*/, bool /*hostListens*/) { return false; }
    // Kinds that show pictures of an image list take one (none: no pictures); false for others.
    virtual bool setImageList(HostWindow * /*imageList*/) { return false; }
    // Lists, combo boxes and trees: the host's items, of which the window keeps its own copy.
    // None for kinds without items.
    virtual const ItemList *itemList() const { return nullptr; }
    // 0 when the control took the list, -1 when it refused it.
    virtual std::optional<int> setItemList(ItemList /*list*/) { return std::nullopt; }
    // One item stored as StoreItem does (cwSetItem, cwSetTree); the answer of setItemList.
    // Controls that keep many items change only what the item touches; this one hands a
    // changed copy of the whole list to setItemList.
    virtual std::optional<int> storeItem(size_t index, std::optional<HostItem> item)
    {
        const ItemList *current = itemList();
        if (!current)
            return std::nullopt;
        ItemList list = *current;
        StoreItem(list, index, std::move(item));
        return setItemList(std::move(list));
    }
    // The selected host index (-1: none) and the item count.
    virtual std::optional<std::pair<int, int>> listSelection() const { return std::nullopt; }
    virtual bool setListSelection(int /*index*/) { return false; }
    // The text of a host item as the control shows it (ANSI); none when it has none.
    virtual std::optional<std::string> itemText(int /*index*/) const { return std::nullopt; }
    // Date-time pickers: a numbered date property set (0 done, -1 not done) or read (-1 not
    // done); none for other kinds. The text forms give and take the date as a decimal number.
    virtual std::optional<int32_t> setDateProperty(int /*property*/, int32_t /*value*/) { return std::nullopt; }
    virtual std::optional<int32_t> dateProperty(int /*property*/) const { return std::nullopt; }
    virtual void setDateText(int /*property*/, const std::string & /*text*/) {}
    virtual std::optional<std::string> dateText(int /*property*/) const { return std::nullopt; }
};

// What a creator is given.
struct CreateRequest {
    int32_t type;               // host class code
    terminal::CellRect pixels;  // in the parent window's client pixels (a form: the view's)
    terminal::CWMObj &owner;    // the new object, its number and rectangle set
    HostWindow *parent;         // the form's window; none: the terminal view
    bool tabStop;
    bool group;                 // first of its kind under its father
    int textRows;               // a text window's rows
    // The local copy of a host file an item names (image lists); none when it cannot be had.
    std::function<std::optional<std::filesystem::path>(const HostItem &)> resolveFile;
    // A top-level form the host placed at -1: centred on the screen across, down or both,
    // instead of the place in pixels.
    bool centreAcross = false, centreDown = false;
    // A text window's font: the executor's default font; none: the terminal view's.
    std::optional<terminal::LogFont> textFont;
};

// cwMsgBox as it reaches the message boxes: the completed style and the three texts (ANSI),
// the third the help topic, which openHelp opens (the boxes' Help button).
struct MessageBoxRequest {
    uint16_t style;
    bool standardBox;  // a standard message box; else the program's own window
    bool modal;
    std::string text, caption, third;
    std::function<void()> openHelp;
};

class HostWindows {
public:
    virtual ~HostWindows() = default;
    // Window 0; none while there is no terminal view.
    virtual terminal::CWMObj *TerminalView() = 0;
    // The terminal view's character cell in pixels (text windows are placed by it).
    virtual std::pair<int, int> ViewCell() const = 0;
    // The font fitted to a cell on the terminal view's screen; none unless the fitted font has
    // the cell's width or its height.
    virtual std::optional<terminal::LogFont> FitCellFont(const terminal::LogFont & /*font*/, int /*cellWidth*/,
                                                         int /*cellHeight*/) const
    {
        return std::nullopt;
    }
    // The desktop's work area in pixels.
    virtual std::pair<int, int> WorkArea() const = 0;
    // Whether a type has a creator at all (a type without one is refused before anything is made).
    virtual bool HasCreator(int32_t type) const = 0;
    // The window of a new object; none when it could not be made.
    virtual std::unique_ptr<HostWindow> Create(const CreateRequest &request) = 0;
    // cwMsgBox; none while the message boxes are not available.
    virtual std::optional<int32_t> ShowMessageBox(const MessageBoxRequest &request) = 0;
    // A modeless box of the program's own, open until a button is pressed, which hands the
    // button's id to pressed; the box is the window of the object given. None when it cannot
    // be made.
    virtual std::unique_ptr<HostWindow> CreateMessageBox(const MessageBoxRequest & /*request*/,
                                                         terminal::CWMObj & /*owner*/,
                                                         std::function<void(int buttonId)> /*pressed*/)
    {
        return nullptr;
    }
    // Runs the task once the event that is being handled is done (a window may then go).
    virtual void Post(std::function<void()> task) { task(); }
    // The debug view's box with a window object's dump (DwmServices::OpenDebugBox).
    virtual bool OpenDebugBox(terminal::CWMObj & /*obj*/, const std::string & /*caption*/,
                              const std::string & /*text*/)
    {
        return false;
    }
    virtual void CloseDebugBox(terminal::CWMObj & /*obj*/) {}
    // The main window's title (the host may have set it).
    virtual std::string MainWindowTitle() const = 0;
    // Opens the external editor program with the title as its one argument; its result.
    virtual int OpenEditor(std::string_view program, std::string_view title) = 0;
};

// No widgets: no view, nothing is made, message boxes and editors are not available.
class NoHostWindows final : public HostWindows {
public:
    terminal::CWMObj *TerminalView() override { return nullptr; }
    std::pair<int, int> ViewCell() const override { return {8, 16}; }
    std::pair<int, int> WorkArea() const override { return {640, 400}; }
    bool HasCreator(int32_t) const override { return false; }
    std::unique_ptr<HostWindow> Create(const CreateRequest &) override { return nullptr; }
    std::optional<int32_t> ShowMessageBox(const MessageBoxRequest &) override { return std::nullopt; }
    std::string MainWindowTitle() const override { return {}; }
    int OpenEditor(std::string_view, std::string_view) override { return -1; }
};

} // namespace remotegui
