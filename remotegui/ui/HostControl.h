// What every host control widget offers its window object, and the adapter that makes a
// widget the object's window (HostWindow). The adapter holds the widget weakly: Qt may have
// deleted it with its form first; it deletes the widget itself when the object goes.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "remotegui/HostWindows.h"

namespace remotegui::ui {

// The calls a control can answer, nearly all with a default: only widget() and controlKind() must
// be written. Apart from the text, focus and font setters and getters, a default means not
// supported and shows it by its value: false, 0, an empty optional, null or nothing done. A
// control class overrides just what it can do. ControlWindow gives mostly the same values for a
// deleted widget, so a caller can seldom tell the two cases apart.
class HostControl {
public:
    virtual ~HostControl() = default;
    // ControlWindow asks for this once, in its constructor, so the widget must be there by then
    // and stay the same one.
    virtual QWidget *widget() = 0;
    virtual terminal::WindowKind controlKind() const = 0;
    // widget() is not const, hence the cast; only the title is read through it. For a child widget
    // Qt stores the window title without showing it, so a control with a visible text has to
    // override both text calls.
    virtual QString controlText() const { return const_cast<HostControl *>(this)->widget()->windowTitle(); }
    virtual void setControlText(const QString &text) { widget()->setWindowTitle(text); }
    virtual bool setTextColor(const QColor &) { return false; }
    virtual bool setBackColor(const QColor &) { return false; }
    // An empty answer says the control has no such property, which leaves 0 free as a real result.
    virtual std::optional<int> setTextBoxStyle(uint16_t, int) { return std::nullopt; }
    virtual std::optional<int32_t> setProgressProperty(int, int32_t) { return std::nullopt; }
    virtual std::optional<int32_t> progressProperty(int) const { return std::nullopt; }
    virtual std::optional<int32_t> setListProperty(int, int32_t) { return std::nullopt; }
    virtual std::optional<int32_t> listProperty(int) const { return std::nullopt; }
    virtual std::optional<int32_t> setSpinProperty(int, int32_t) { return std::nullopt; }
    virtual std::optional<int32_t> spinProperty(int) const { return std::nullopt; }
    virtual std::optional<int> initSpin(const SpinRecord &) { return std::nullopt; }
    virtual std::optional<int> alignment() const { return std::nullopt; }
    virtual bool setAlignment(int) { return false; }
    virtual std::optional<std::pair<int, int>> caret() const { return std::nullopt; }
    virtual bool setCaret(std::optional<int>, std::optional<int>) { return false; }
    virtual bool setButtonIcon(const std::filesystem::path &) { return false; }
    virtual std::optional<int> buttonIconAlignment() const { return std::nullopt; }
    virtual bool setButtonIconAlignment(int) { return false; }
    virtual std::optional<int> browseKind() const { return std::nullopt; }
    virtual bool setBrowseKind(int) { return false; }
    virtual bool setEditFont(const std::optional<terminal::LogFont> &) { return false; }
    virtual bool attachBanner(uint32_t) { return false; }
    virtual std::optional<uint32_t> bannerPlacement() const { return std::nullopt; }
    virtual bool setBannerColour(int, const QColor &) { return false; }
    virtual std::optional<QColor> bannerColour(int) const { return std::nullopt; }
    virtual bool setBannerText(bool, const QString &) { return false; }
    virtual bool setBannerIcon(const QPixmap &) { return false; }
    virtual void showStatusText(const QString &) {}
    virtual int checkState() const { return 0; }
    virtual void setChecked(bool) {}
    virtual void postClick() {}
    virtual std::optional<int> defaultButton() const { return std::nullopt; }
    virtual void setDefaultButton(int) {}
    virtual std::optional<int> loadPicture(const std::filesystem::path &, int) { return std::nullopt; }
    virtual std::optional<int> drawPicture(const PictureDrawing &) { return std::nullopt; }
    // The target arrives as null when the window named has no live control behind it.
    virtual bool attachMenuTo(HostControl * /*target*/) { return false; }
    virtual bool trackContextMenu(int, int, bool) { return false; }
    virtual bool setImageList(HostControl * /*imageList*/) { return false; }
    virtual std::optional<uint16_t> zoomPicture(int, int, uint16_t, std::string &) { return std::nullopt; }
    virtual const ItemList *itemList() const { return nullptr; }
    virtual std::optional<int> setItemList(ItemList) { return std::nullopt; }
    // One item stored without rebuilding the control; none when the control has no way of
    // its own (the item is then left as it was, for the whole list's way).
    virtual std::optional<int> storeItem(size_t, std::optional<HostItem> &) { return std::nullopt; }
    virtual std::optional<std::pair<int, int>> listSelection() const { return std::nullopt; }
    virtual bool setListSelection(int) { return false; }
    // The text stays in Qt's form here; ControlWindow::itemText turns it into ANSI.
    virtual std::optional<QString> entryText(int) const { return std::nullopt; }
    virtual std::optional<int32_t> setDateProperty(int, int32_t) { return std::nullopt; }
    virtual std::optional<int32_t> dateProperty(int) const { return std::nullopt; }
    // Date texts are std::string in both directions, and ControlWindow passes them on unconverted,
    // unlike the QString texts above.
    virtual void setDateText(int, const std::string &) {}
    virtual std::optional<std::string> dateText(int) const { return std::nullopt; }
    // The widget that takes the focus (a compound control's inner editor).
    virtual QWidget *focusTarget() { return widget(); }
    // The font given by name; a form keeps it for the controls made in it later.
    virtual void setHostFont(const QFont &font) { widget()->setFont(font); }
    virtual std::optional<QFont> formFont() const { return std::nullopt; }
    // Text windows: their terminal, the host's frame code and scroll bars.
    virtual terminal::CWSWnd *terminalWindow() { return nullptr; }
    virtual void setFrameCode(int) {}
    virtual bool setScrollState(uint16_t, uint16_t, uint16_t, uint16_t) { return false; }
};

// The overrides test m_widget, or control() or topLevel(), which rest on it, before they use
// m_control or the widget; a new override has to do the same, as the widget can vanish between two
// calls. What Qt offers for any widget is done here directly, and what depends on the kind of
// control goes to HostControl.
class ControlWindow final : public HostWindow {
public:
    explicit ControlWindow(HostControl &control);
    // Deletes the widget and with it the widgets inside, whose own adapters then find their
    // pointers null.
    ~ControlWindow() override;

    // Gives the control only while its widget lives, so the result can be tested in place of
    // m_widget. WidgetOf and the calls that take a second window reach that window's control
    // through it too.
    HostControl *control() const { return m_widget ? m_control : nullptr; }
    // Qt deletes the children with their parent in one pass.
    void destroyWithInnerWindows() override { delete m_widget.data(); }

    // Other once the widget is gone; until then the control names its kind.
    terminal::WindowKind kind() const override;
    bool isEnabled() const override;
    void setEnabled(bool on) override;
    void show(bool shown) override;
    void raise() override;
    // True only if the focus has arrived by the time of return.
    bool setFocus() override;
    bool hasFocus() const override;
    std::string text() const override;
    std::optional<terminal::CellRect> screenRect() const override;
    void move(int x, int y) override;
    // The rectangle means two things: for a form the whole window with its frame, for a control
    // the widget itself inside its parent. Both are cut to the size of the screens.
    void place(const terminal::CellRect &pixels) override;
    int checkState() const override;
    void setChecked(bool on) override;
    void postClick() override;
    std::optional<int> defaultButton() const override;
    void setDefaultButton(int wnr) override;
    terminal::CWSWnd *terminalWindow() override;
    void setFrameStyle(int code) override;
    bool setScrollState(uint16_t hPos, uint16_t vPos, uint16_t hTotal, uint16_t vTotal) override;

    void setText(const std::string &ansi) override;
    bool setFont(const std::string &face, int height) override;
    bool setTextColor(uint32_t colorRef) override;
    bool setBackColor(uint32_t colorRef) override;
    void setBorder(bool on) override;
    // Works on the widget's Qt scroll bars directly and so needs a scroll area, whereas
    // setScrollState leaves the numbers to the control.
    void setScrollBars(uint16_t hPos, uint16_t hTotal, uint16_t vPos, uint16_t vTotal) override;
    void showStatusText(const std::string &ansi) override;
    std::optional<int> setTextBoxStyle(uint16_t flags, int limit) override;
    std::optional<int32_t> setProgressProperty(int property, int32_t value) override;
    std::optional<int32_t> progressProperty(int property) const override;
    std::optional<int32_t> setListProperty(int property, int32_t value) override;
    std::optional<int32_t> listProperty(int property) const override;
    std::optional<int32_t> setSpinProperty(int property, int32_t value) override;
    std::optional<int32_t> spinProperty(int property) const override;
    std::optional<int> initSpin(const SpinRecord &record) override;
    void setPointer(std::optional<terminal::PointerShape> shape) override;
    // 0 normal, 2 minimised, 3 maximised; empty for a widget that is not a window.
    std::optional<int> showState() const override;
    bool setShowState(int state) override;
    std::optional<int> alignment() const override;
    bool setAlignment(int index) override;
    std::optional<std::pair<int, int>> caret() const override;
    bool setCaret(std::optional<int> column, std::optional<int> line) override;
    std::optional<int> scrollPosition(bool vertical) const override;
    bool setScrollPosition(bool vertical, int position) override;
    bool setButtonIcon(const std::filesystem::path &iconFile) override;
    std::optional<int> buttonIconAlignment() const override;
    bool setButtonIconAlignment(int alignment) override;
    std::optional<int> browseKind() const override;
    bool setBrowseKind(int kind) override;
    bool setEditFont(const std::optional<terminal::LogFont> &font) override;
    bool attachBanner(uint32_t placement) override;
    std::optional<uint32_t> bannerPlacement() const override;
    // The colour is packed with red in the lowest byte, as FromColorRef reads it.
    bool setBannerColour(int which, uint32_t colorRef) override;
    std::optional<uint32_t> bannerColour(int which) const override;
    bool setBannerText(bool title, const std::string &ansi) override;
    bool setBannerIcon(const std::filesystem::path &iconFile) override;
    void setToolTip(const std::string &ansi) override;
    void repaintNow() override;
    // Refused for a form. A control keeps its place on the screen and is shown afterwards, even if
    // it was hidden.
    bool setParentWindow(HostWindow *form) override;
    std::optional<int> loadPicture(const std::filesystem::path &file, int kind) override;
    std::optional<int> drawPicture(const PictureDrawing &drawing) override;
    std::optional<uint16_t> zoomPicture(int xl, int yl, uint16_t flags, std::string &error) override;
    bool attachMenuTo(HostWindow *target) override;
    bool trackContextMenu(int x, int y, bool hostListens) override;
    bool setImageList(HostWindow *imageList) override;
    const ItemList *itemList() const override;
    std::optional<int> setItemList(ItemList list) override;
    // Taken by value, so that the item can be offered to the control and, if that has no way of
    // its own, still be moved to the base class.
    std::optional<int> storeItem(size_t index, std::optional<HostItem> item) override;
    std::optional<std::pair<int, int>> listSelection() const override;
    bool setListSelection(int index) override;
    std::optional<std::string> itemText(int index) const override;
    std::optional<int32_t> setDateProperty(int property, int32_t value) override;
    std::optional<int32_t> dateProperty(int property) const override;
    void setDateText(int property, const std::string &text) override;
    std::optional<std::string> dateText(int property) const override;
    std::optional<ScrollBarState> scrollBar(bool vertical) const override;
    void showDebugFrame(bool on) override;
    // An empty number takes the mark away; the frame of showDebugFrame is kept apart from it.
    void showWindowNumber(std::optional<int32_t> number) override;

private:
    // A bare pointer that Qt does not clear: it is good only while m_widget is set, so the control
    // has to live as long as its widget.
    HostControl *m_control;
    // Turns null by itself when Qt deletes the widget; the checks of this class rest on that.
    QPointer<QWidget> m_widget;
    // A form's place is in the terminal view's pixels; the view maps it to the desktop.
    bool topLevel() const { return m_widget && m_widget->isWindow(); }
};

// The widget that shows a window object; null without one.
QWidget *WidgetOf(const terminal::CWMObj *obj);

// ANSI bytes (CP1252) and Qt texts.
QString FromAnsi(const std::string &ansi);
std::string ToAnsi(const QString &text);
QColor FromColorRef(uint32_t colorRef);

} // namespace remotegui::ui
