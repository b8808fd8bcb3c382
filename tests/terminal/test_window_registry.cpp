// The view's window-number registry: opening by number, the window commands, nested windows
// and the error reports, over terminal windows without widgets.
#include <gtest/gtest.h>

#include "platform/bytes.h"
#include "terminal/CWSWnd.h"
#include "terminal/WindowRegistry.h"

namespace terminal {
namespace {

// A host window: a terminal window for the generic type, a plain control otherwise.
struct HostWindow : ObjWindow {
    WindowKind k;
    std::unique_ptr<CWSWnd> terminal;
    bool shown = true, focused = false;
    int frame = -1, moves = 0;
    // Points at the counter in FakeHost, which has to outlive the window because the destructor
    // writes through it.
    int *destroyed;
    // Right and bottom are taken as exclusive edges: cells from column 1 to 21 give a terminal 20
    // columns wide. For a label or button no terminal is made and the pointer stays null.
    HostWindow(WindowKind kind, CellRect cells, int32_t number, int *counter) : k(kind), destroyed(counter)
    {
        if (kind == WindowKind::TerminalWindow)
            terminal = std::make_unique<CWSWnd>(uint16_t(cells.right - cells.left),
                                                uint16_t(cells.bottom - cells.top), uint32_t(number));
    }
    ~HostWindow() override { ++*destroyed; }
    WindowKind kind() const override { return k; }
    bool isEnabled() const override { return true; }
    void setEnabled(bool) override {}
    void show(bool on) override { shown = on; }
    // The assignment doubles as the return value, so focus is granted on any request.
    bool setFocus() override { return focused = true; }
    bool hasFocus() const override { return focused; }
    std::string text() const override { return {}; }
    std::optional<CellRect> screenRect() const override { return std::nullopt; }
    void move(int, int) override { ++moves; }
    CWSWnd *terminalWindow() override { return terminal.get(); }
    void setFrameStyle(int code) override { frame = code; }
};

// The view: a terminal window that is its own window object.
struct FakeView : CWSWnd, CWMObj {
    // Both bases carry number 0, the number under which the window commands reach the view.
    FakeView() : CWSWnd(80, 25, 0), CWMObj(0, wCLASS_GENERIC, nullptr, 0) {}
    CWSWnd *ownTerminal() override { return this; }
};

// Stands in for the real host by recording what the registry asks of it: error texts, result
// codes, traces and the view's new size. The tests then read these records, mostly the last entry.
struct FakeHost : RegistryHost {
    FakeView view;
    // The two references name the two bases of the same view object. Their addresses differ from
    // any child's, which lets a test check that output went back to the view.
    CWSWnd &viewTerminal_ = view;
    CWMObj &viewObject_ = view;
    std::vector<std::string> errors;
    std::vector<uint8_t> rwmResults;
    int destroyed = 0;
    std::pair<uint16_t, uint16_t> viewResized{0, 0};
    CWMObj &viewObject() override { return viewObject_; }
    CWSWnd &viewTerminal() override { return viewTerminal_; }
    std::unique_ptr<ObjWindow> CreateChildWindow(const OpenParams &p, CellRect cells, ObjWindow *, CWMObj &) override
    {
        // Any type other than generic or label ends up as a push button, so a test that needs
        // another kind must extend this choice.
        const WindowKind kind = p.type == wCLASS_GENERIC ? WindowKind::TerminalWindow
                                : p.type == wCLASS_LABEL ? WindowKind::Static
                                                         : WindowKind::PushButton;
        return std::make_unique<HostWindow>(kind, cells, p.number, &destroyed);
    }
    // A fixed cell of 8 by 16 pixels: column 10, row 5 becomes (80, 80).
    std::pair<int, int> CellToPixels(int col, int row) const override { return {col * 8, row * 16}; }
    bool ResizeScreenKeepFrame(uint16_t cols, uint16_t rows) override
    {
        // The size is recorded and success reported, but the view's own buffer stays at 80 by 25.
        viewResized = {cols, rows};
        return true;
    }
    void ShowWndError(std::string_view text) override { errors.emplace_back(text); }
    // Two codes have a text here. For others the empty result makes the registry compose its
    // "Undefined ERROR" message, which the tests provoke with 0x1111 and 77.
    std::optional<std::string> ErrorText(int code) const override
    {
        if (code == kWndErrNotFound)
            return "window not found";
        if (code == kWndErrBadRect)
            return "invalid rectangle";
        return std::nullopt;
    }
    void SetRwmResult(uint8_t code) override { rwmResults.push_back(code); }
    void Trace(std::string_view text) override { traces.emplace_back(text); }
    std::vector<std::string> traces;
};

// Fills OpenParams in field order, with 0 for the field between type and parent. A parent of -1
// stands for a window opened without naming one.
OpenParams open(int32_t number, int16_t col, int16_t row, int16_t w, int16_t h, uint16_t type = wCLASS_GENERIC,
                int32_t parent = -1)
{
    return {number, col, row, w, h, type, 0, parent};
}

// A command packet with 16-bit parameters from offset 16 on.
std::vector<uint8_t> packet(std::initializer_list<int> params)
{
    // 40 bytes leave room for 12 values after offset 16; a longer list would write past the end.
    // Parameters not given read as 0, and -1 is stored as 0xFFFF.
    std::vector<uint8_t> p(40, 0);
    size_t at = 16;
    for (int v : params) {
        platform::storeLe16(p.data() + at, uint16_t(v));
        at += 2;
    }
    return p;
}

class RegistryTest : public ::testing::Test {
protected:
    // Keeps the packet in `last`, because a command such as cwLocate writes its answer back into
    // it. The next call replaces it, so answers must be read before that.
    int32_t run(uint16_t command, std::initializer_list<int> params)
    {
        last = packet(params);
        return registry.RunWindowCommand(command, last);
    }
    // The terminal of the host's window `number`, as the window commands find it.
    CWSWnd *terminalOf(int32_t number)
    {
        CWMObj *obj = registry.FindChild(number, WindowRegistry::FindMode::Find);
        return obj ? obj->GetWSWnd() : nullptr;
    }
    // Must stay declared before the registry, which is built on it. Members are destroyed in
    // reverse order, so the host and its counter are still there while the registry goes away.
    FakeHost host;
    WindowRegistry registry{host};
    std::vector<uint8_t> last;
};

TEST_F(RegistryTest, OpenByNumber)
{
    EXPECT_EQ(registry.OpenChild(open(1, 0, 0, 10, 5)), 1);
    EXPECT_EQ(registry.OpenChild(open(2, 0, 0, 10, 5)), 2);
    EXPECT_EQ(registry.OpenChild(open(4, 0, 0, 10, 5)), 4);
    // With -1 the registry picks the number: 0 is the view and 1, 2 and 4 are taken, which leaves
    // 3.
    EXPECT_EQ(registry.OpenChild(open(-1, 0, 0, 10, 5)), 3); // the first free number
    EXPECT_EQ(terminalOf(3)->windowNumber(), 3u);
    // Four children and the view itself, which counts as a registered window.
    EXPECT_EQ(registry.size(), 5u);

    // An open number is resized, not opened again.
    EXPECT_EQ(registry.OpenChild(open(2, 1, 1, 20, 3)), 2);
    EXPECT_EQ(registry.size(), 5u);
    EXPECT_EQ(terminalOf(2)->buffer().cols(), 20);
    EXPECT_EQ(terminalOf(2)->buffer().rows(), 3);

    // Width 0: error 4, nothing made.
    EXPECT_EQ(registry.OpenChild(open(7, 0, 0, 0, 5)), -1);
    EXPECT_EQ(host.rwmResults.back(), kWndErrBadRect);
    EXPECT_EQ(registry.size(), 5u);

    // A missing parent, and a class the view does not open.
    EXPECT_EQ(registry.OpenChild(open(8, 0, 0, 5, 1, wCLASS_BUTTON, 9)), -1);
    // The result code is a uint8_t, so 0x1111 arrives as its low byte 0x11, while the error text
    // keeps the full value 4369. The text names the missing parent 9, not the requested window 8.
    EXPECT_EQ(host.rwmResults.back(), 0x11);
    EXPECT_EQ(host.errors.back(), "Win = 9: Undefined ERROR = 4369 (0x1111) <-");
    EXPECT_EQ(registry.OpenChild(open(8, 0, 0, 5, 1, wCLASS_IMAGE_LIST)), -1);
    EXPECT_EQ(host.errors.back(), "Unsupported class=1344 (0x0540)");
}

TEST_F(RegistryTest, MissingWindowsAreReportedByTheirNumber)
{
    EXPECT_EQ(run(cwRefresh, {12}), -1);
    EXPECT_EQ(host.errors.back(), "window not found");
    EXPECT_EQ(host.rwmResults.back(), kWndErrNotFound);
    EXPECT_EQ(host.traces.back(), "Window=12 -----> ERROR = 1 <-");
    // The undefined-error text names the window asked for.
    EXPECT_EQ(run(cwError, {77}), -1);
    EXPECT_EQ(host.errors.back(), "Win = -1: Undefined ERROR = 77 (0x004d) <-");
    EXPECT_EQ(run(cwStatus, {12}), 0); // quiet
    // One error from cwRefresh and one from cwError; the status query answered 0 without adding a
    // third.
    EXPECT_EQ(host.errors.size(), 2u);
}

TEST_F(RegistryTest, CloseKeepsTheView)
{
    registry.OpenChild(open(1, 0, 0, 10, 5));
    registry.OpenChild(open(2, 0, 0, 10, 5));
    // Window 0 cannot be closed: the view stays registered and later commands find it.
    EXPECT_EQ(run(cwClose, {0}), -1);
    EXPECT_EQ(run(cwStatus, {0}), 1);
    EXPECT_EQ(run(cwClose, {5}), -1);
    EXPECT_EQ(run(cwClose, {1}), 0);
    EXPECT_EQ(run(cwStatus, {1}), 0);
    EXPECT_EQ(host.destroyed, 1);
    // -1 closes all the children that are left, here window 2, and spares the view.
    EXPECT_EQ(run(cwClose, {-1}), 0);
    EXPECT_EQ(registry.size(), 1u);
    EXPECT_EQ(run(cwStatus, {0}), 1);
    EXPECT_EQ(run(cwLocate, {0}), 0);
    EXPECT_EQ(host.destroyed, 2);
}

TEST_F(RegistryTest, KillChildrenTakesNestedWindowsWithTheirParents)
{
    registry.OpenChild(open(1, 0, 0, 40, 10));
    registry.OpenChild(open(2, 1, 1, 5, 1, wCLASS_BUTTON, 1));
    registry.OpenChild(open(3, 1, 2, 5, 1, wCLASS_LABEL, 1));
    registry.OpenChild(open(4, 0, 0, 10, 5));
    EXPECT_EQ(registry.FindChild(2, WindowRegistry::FindMode::Quiet)->GetParentNumber(), 1);
    EXPECT_EQ(registry.FindChild(1, WindowRegistry::FindMode::Quiet)->children().size(), 2u);
    EXPECT_EQ(run(cwSelect, {4, 1}), 0);
    // The answer is the window number plus one: window 4 gives 5.
    EXPECT_EQ(run(cwGetWindow, {}), int32_t(terminalOf(4)->windowNumber()) + 1);
    registry.KillChildren(false);
    EXPECT_EQ(registry.size(), 1u);
    // Windows 1 and 4, and with window 1 its nested button and label, 2 and 3.
    EXPECT_EQ(host.destroyed, 4);
    // The selected window 4 is gone, so output has to return to the view; a pointer kept to it
    // would dangle.
    EXPECT_EQ(registry.outputWindow(), &host.viewTerminal_);
}

TEST_F(RegistryTest, ResizeFollowsTheHostsSize)
{
    registry.OpenChild(open(1, 0, 0, 10, 5));
    // The parameters are number, column, row, width and height.
    EXPECT_EQ(run(cwSize, {1, 2, 3, 30, 8}), 0);
    CWSWnd *child = terminalOf(1);
    EXPECT_EQ(child->buffer().cols(), 30);
    EXPECT_EQ(child->buffer().rows(), 8);
    // Number 0 is passed on to the host's ResizeScreenKeepFrame instead of resizing a child.
    EXPECT_EQ(run(cwSize, {0, 0, 0, 100, 30}), 0);
    EXPECT_EQ(host.viewResized, (std::pair<uint16_t, uint16_t>{100, 30}));
    EXPECT_EQ(run(cwSize, {1, 0, 0, 0, 8}), -1);
}

TEST_F(RegistryTest, CopyFrameAndAnswers)
{
    registry.OpenChild(open(1, 0, 0, 10, 4));
    registry.OpenChild(open(2, 0, 0, 6, 3));
    CWSWnd &src = *terminalOf(1), &dst = *terminalOf(2);
    // Positions count from 0 here, so "ABC" fills columns 2 to 4 of row 1 and leaves the cursor at
    // column 5.
    src.SetCursorPos(2, 1);
    const uint8_t text[] = {'A', 'B', 'C'};
    src.WriteText(text, false);

    struct Case {
        std::initializer_list<int> params;
        int32_t result;
    };
    // source, col, row, width, height, target, col, row, take
    EXPECT_EQ(run(cwCopy, {1, 2, 1, 3, 1, 2, 4, 2, 0}), -1); // past the target's right edge
    EXPECT_EQ(run(cwCopy, {1, 8, 1, 3, 1, 2, 0, 0, 0}), -1); // past the source's right edge
    EXPECT_EQ(dst.buffer().GetCell(3, 2) & 0xFF, ' ');
    // 3 + 3 = 6 just reaches the target's edge and is accepted. The final 1 takes the text,
    // blanking the source cells.
    EXPECT_EQ(run(cwCopy, {1, 2, 1, 3, 1, 2, 3, 2, 1}), 0);
    EXPECT_EQ(dst.buffer().GetCell(3, 2) & 0xFF, 'A');
    EXPECT_EQ(dst.buffer().GetCell(5, 2) & 0xFF, 'C');
    EXPECT_EQ(src.buffer().GetCell(2, 1) & 0xFF, ' '); // taken

    EXPECT_EQ(run(cwLocate, {1}), 0);
    // Offset 18 is the packet's second parameter and 20 its third; the answer overwrites them,
    // counting from 1 where the buffer counts from 0.
    EXPECT_EQ(platform::loadLe16(last.data() + 18), 6); // column after "ABC", from 1
    EXPECT_EQ(platform::loadLe16(last.data() + 20), 2);
    EXPECT_EQ(run(cwGetSize, {2}), 0);

    // The code is read by decimal digits: 5 is the background, 2 the foreground and 1 the frame
    // style handed to the window.
    EXPECT_EQ(run(cwFrame, {1, 521}), 0);
    // The cast holds because the host creates its children as HostWindow; it would not hold for
    // the view.
    auto *frame = static_cast<HostWindow *>(registry.FindChild(1, WindowRegistry::FindMode::Quiet)->GetWnd());
    EXPECT_EQ(frame->frame, 1);
    EXPECT_EQ(src.attrMap()[0], 5 << 4 | 0x08 | 2); // background 5, intense foreground 2

    EXPECT_EQ(run(cwEnable, {1, 0x0300 | 0x01}), 0);
    EXPECT_EQ(run(cwEnable, {9, 0x0020}), -1); // no such window

    EXPECT_EQ(run(cwDevice, {}), 37);
    EXPECT_EQ(run(cwChild, {}), 0);
    EXPECT_EQ(run(cwSetList, {1}), -1);
    EXPECT_EQ(run(cwScroll, {1, 0, 0, 0, 0, 0, 0}), -1); // not a child terminal here
}

} // namespace
} // namespace terminal
