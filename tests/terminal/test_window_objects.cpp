// Window objects: the event table and host callbacks, the records against bytes written by an
// independent writer (golden/dwm_records.py), and the keyboard of a form (tab order, option
// groups, accelerators, default button) over fake windows and a fake remote GUI.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "terminal/CWMObj.h"

namespace terminal {
namespace {

std::vector<uint8_t> golden(const char *name)
{
    std::ifstream in(std::string(ORVEXWS_GOLDEN_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct FakeDesktop : ObjDesktop {
    ObjWindow *focus = nullptr;
    KeyState keys;
    int beeps = 0;
    ObjWindow *focusWindow() const override { return focus; }
    void giveFocusBack(ObjWindow *w) override { focus = w; }
    void beep() override { ++beeps; }
    KeyState keyState() const override { return keys; }
};

struct FakeWindow : ObjWindow {
    FakeDesktop &desk;
    WindowKind k;
    std::string caption;
    bool enabled = true, checked = false;
    int clicks = 0;
    std::optional<int> defButton;
    CellRect rect{0, 0, 10, 10};
    FakeWindow(FakeDesktop &d, WindowKind kind, std::string text = {}) : desk(d), k(kind), caption(std::move(text)) {}
    WindowKind kind() const override { return k; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override { enabled = on; }
    void show(bool) override {}
    bool setFocus() override { desk.focus = this; return true; }
    bool hasFocus() const override { return desk.focus == this; }
    std::string text() const override { return caption; }
    std::optional<CellRect> screenRect() const override { return rect; }
    void move(int, int) override {}
    void place(const CellRect &pixels) override { rect = pixels; }
    int checkState() const override { return checked; }
    void setChecked(bool on) override { checked = on; }
    void postClick() override { ++clicks; }
    std::optional<int> defaultButton() const override { return defButton; }
    void setDefaultButton(int wnr) override { defButton = wnr < 0 ? std::nullopt : std::optional<int>(wnr); }
    bool debugFrame = false;
    std::optional<int32_t> number;
    void showDebugFrame(bool on) override { debugFrame = on; }
    void showWindowNumber(std::optional<int32_t> n) override { number = n; }
};

struct FakeDwm : DwmServices {
    std::map<int32_t, CWMObj *> windows;
    std::vector<DWMMSG> posted;
    std::vector<std::string> reports;
    CWMObj *LookupWindow(int32_t wnr) override
    {
        auto at = windows.find(wnr);
        return at == windows.end() ? nullptr : at->second;
    }
    // As the remote GUI searches: past the highest window number the search turns to 1.
    CWMObj *FindTabStopObj(CWMObj &form, int32_t &tab) override
    {
        if (tab > windows.rbegin()->first)
            tab = 1;
        for (auto [wnr, obj] : windows)
            if (obj->tabNumber() == tab && obj->GetFormNumber() == form.windowNumber() && obj != &form)
                return obj;
        return nullptr;
    }
    bool PostEvent(CWMObj &, const DWMMSG &record) override
    {
        posted.push_back(record);
        return true;
    }
    void ReportCmdError(std::string_view text) override { reports.emplace_back(text); }
    std::string traced;
    void Trace(std::string_view text) override { traced += text; }
    std::optional<CellRect> CalcChildRect(int32_t, int32_t, const CellRect &c) override
    {
        return CellRect{c.left * 8, c.top * 16, c.right * 8, c.bottom * 16};
    }
    // The debug boxes open: caption and text by object.
    std::map<CWMObj *, std::pair<std::string, std::string>> debugBoxes;
    bool OpenDebugBox(CWMObj &obj, const std::string &caption, const std::string &text) override
    {
        debugBoxes[&obj] = {caption, text};
        return true;
    }
    void CloseDebugBox(CWMObj &obj) override { debugBoxes.erase(&obj); }
};

// A callback command for an event of a window, with the golden command's other fields.
std::vector<uint8_t> callbackCommand(uint16_t event, uint16_t win = 7, uint16_t npid = 0x1234)
{
    std::vector<uint8_t> packet = golden("callback_command.bin");
    packet[16] = uint8_t(npid), packet[17] = uint8_t(npid >> 8);
    packet[18] = uint8_t(win), packet[19] = uint8_t(win >> 8);
    packet[20] = uint8_t(event), packet[21] = uint8_t(event >> 8);
    return packet;
}

class WindowObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWMObj::SetRemoteGui(&dwm);
        CWMObj::SetDesktop(&desk);
    }
    void TearDown() override
    {
        CWMObj::SetRemoteGui(nullptr);
        CWMObj::SetDesktop(nullptr);
    }
    // A control of the form, with its window, in its option ring.
    CWMObj &add(CWMObj &parent, int32_t wnr, int32_t type, WindowKind kind, std::string text = {})
    {
        auto &obj = objects.emplace_back(std::make_unique<CWMObj>(wnr, type, nullptr, 0));
        windowsOf.emplace_back(std::make_unique<FakeWindow>(desk, kind, std::move(text)));
        obj->SetWnd(windowsOf.back().get());
        parent.AddChild(obj.get());
        parent.JoinGroupRing(obj.get(), type);
        dwm.windows[wnr] = obj.get();
        return *obj;
    }
    FakeWindow &win(CWMObj &obj) { return static_cast<FakeWindow &>(*obj.GetWnd()); }
    CWMObj &makeForm(int32_t wnr)
    {
        CWMObj &form = *objects.emplace_back(std::make_unique<CWMObj>(wnr, wCLASS_FORM, nullptr, 0));
        windowsOf.emplace_back(std::make_unique<FakeWindow>(desk, WindowKind::Dialog));
        form.SetWnd(windowsOf.back().get());
        dwm.windows[wnr] = &form;
        return form;
    }

    FakeDesktop desk;
    FakeDwm dwm;
    std::vector<std::unique_ptr<FakeWindow>> windowsOf;
    std::vector<std::unique_ptr<CWMObj>> objects;
};

TEST_F(WindowObjectTest, EventTableAndCallbackRegistration)
{
    CWMObj &form = makeForm(1);
    CWMObj &button = add(form, 7, wCLASS_BUTTON, WindowKind::PushButton, "&OK");
    // A new button offers the media end by itself and the context event on its first callback.
    for (const EventInfo &e : kEventList) {
        CWMObj &probe = add(form, 8, wCLASS_BUTTON, WindowKind::PushButton, "probe");
        const bool offered = e.code == wEVENT_MciEnd || e.code == wEVENT_Context;
        EXPECT_EQ(probe.SetCallBack(callbackCommand(e.code, 8)), offered ? 1 : 0) << e.name;
        form.RemoveChild(&probe);
    }
    dwm.reports.clear();

    // Not offered: refused and reported.
    EXPECT_EQ(button.SetCallBack(callbackCommand(wEVENT_Click)), 0);
    ASSERT_EQ(dwm.reports.size(), 1u);
    EXPECT_NE(dwm.reports[0].find("wnr=7, wCLASS_BUTTON-"), std::string::npos);
    EXPECT_NE(dwm.reports[0].find("=0x0021 (wEVENT_Click)"), std::string::npos);

    // Offered by the window class: the first callback takes entry 1, a second replaces it.
    EXPECT_EQ(button.EnableEvent(wEVENT_Click, kEventNoCallback), 1);
    EXPECT_EQ(button.EnableEvent(0x99, kEventNoCallback), 0);
    EXPECT_EQ(button.SetCallBack(callbackCommand(wEVENT_Click)), 1);
    EXPECT_EQ(dwm.traced.find("Reassign"), std::string::npos) << dwm.traced;
    EXPECT_EQ(button.SetCallBack(callbackCommand(wEVENT_Click, 7, 0x4321)), 1);
    // The trace tells the replaced procedure and the new one.
    EXPECT_NE(dwm.traced.find("\nProcedure (event=wEVENT_Click): "), std::string::npos) << dwm.traced;
    EXPECT_NE(dwm.traced.find("\nReassign Procedure:\nOld Event Procedure:\n\t"), std::string::npos) << dwm.traced;
    EXPECT_NE(dwm.traced.rfind("\nNew Event Procedure:\n\t"), std::string::npos) << dwm.traced;
    EXPECT_EQ(button.ListEvents(false), "Click");
    EXPECT_EQ(button.GetEventCallback(wEVENT_Click)->npid, 0x4321);
    EXPECT_TRUE(button.HasEventCallback(wEVENT_Click));

    // The context event becomes available by itself and turns the context menu on.
    EXPECT_FALSE(button.IsContextMenuOn());
    EXPECT_EQ(button.SetCallBack(callbackCommand(wEVENT_Context)), 1);
    EXPECT_TRUE(button.IsContextMenuOn());
    EXPECT_EQ(button.ListEvents(false), "Click, Context");

    // An unknown event code and a short packet register nothing.
    EXPECT_EQ(button.SetCallBack(callbackCommand(0x55)), 0);
    std::vector<uint8_t> shortPacket = callbackCommand(wEVENT_Click);
    shortPacket.resize(78);
    EXPECT_EQ(button.SetCallBack(shortPacket), 0);
    EXPECT_EQ(button.ListEvents(false), "Click, Context");
    EXPECT_EQ(button.GetEventCallback(wEVENT_Click)->npid, 0x4321);
}

TEST_F(WindowObjectTest, RecordsMatchTheHostLayout)
{
    const std::vector<uint8_t> command = golden("callback_command.bin");
    const std::vector<uint8_t> expected = golden("dwmmsg_click.bin");
    ASSERT_EQ(command.size(), CCallBack::kPacketSize);
    ASSERT_EQ(expected.size(), kDwmMsgSize);

    CWMObj &form = makeForm(1);
    CWMObj &button = add(form, 7, wCLASS_BUTTON, WindowKind::CheckBox);
    button.EnableEvent(wEVENT_Click, kEventNoCallback);
    ASSERT_EQ(button.SetCallBack(command), 1);
    EventData data{0x0001, 0x0002, 0x10203040, 0x50607080, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6},
                   {0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6}};
    EXPECT_EQ(button.FireEvent(wEVENT_Click, &data), 1);
    ASSERT_EQ(dwm.posted.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(dwm.posted[0].begin(), dwm.posted[0].end()), expected);

    // Without data: the check state, 1 and 1.
    win(button).checked = true;
    EXPECT_EQ(button.FireEvent(wEVENT_Click, nullptr), 1);
    const DWMMSG &plain = dwm.posted.back();
    EXPECT_EQ(plain[16], 1); // wParam1: checked
    EXPECT_EQ(plain[18], 1); // wParam2
    EXPECT_EQ(plain[20], 1); // lParam1
    EXPECT_EQ(plain[24], 0);

    // Events off: no record, but success for the caller.
    button.SetEventsOn(false);
    EXPECT_EQ(button.FireEvent(wEVENT_Click, nullptr), 1);
    EXPECT_EQ(dwm.posted.size(), 2u);
    // A dying object builds nothing.
    button.SetEventsOn(true);
    button.MarkDying();
    EXPECT_EQ(button.FireEvent(wEVENT_Click, nullptr), 0);
}

TEST_F(WindowObjectTest, PositionPartsInHostUnits)
{
    CWMObj &form = makeForm(1);
    const CellRect cells{5, 3, 15, 5}; // column 5, row 3, width 10, height 2
    CWMObj edit(3, wCLASS_TEXT_BOX, &cells, 0);
    EXPECT_EQ(edit.GetPosPart(4), -1); // no window yet
    FakeWindow window(desk, WindowKind::Edit);
    edit.SetWnd(&window);
    form.AddChild(&edit);
    EXPECT_EQ(edit.SetPosPart(4, 4), 0);
    EXPECT_EQ(edit.GetPosPart(1), 3);
    EXPECT_EQ(edit.GetPosPart(2), 5);
    EXPECT_EQ(edit.GetPosPart(3), 10);
    EXPECT_EQ(edit.GetPosPart(4), 4);
    EXPECT_EQ(edit.GetPosPart(5), -1);
    // Placed at once.
    EXPECT_EQ(window.rect.left, 40);
    EXPECT_EQ(window.rect.top, 48);
    EXPECT_EQ(window.rect.right, 120);
    EXPECT_EQ(window.rect.bottom, 112);
    EXPECT_EQ(edit.SetPosPart(2, 7), 0);
    EXPECT_EQ(edit.GetPosPart(3), 10); // moving keeps the size
    form.RemoveChild(&edit);

    // A window placed in pixels, not cells, answers its size and place in host units as well.
    CWMObj placed(4, wCLASS_GENERIC, nullptr, 0);
    FakeWindow pixels(desk, WindowKind::Frame);
    pixels.rect = {80, 160, 720, 640};
    placed.SetWnd(&pixels);
    const CWMObj::CellPlacement c = placed.GetCellRect();
    EXPECT_EQ(c.width, 80);
    EXPECT_EQ(c.height, 30);
    EXPECT_EQ(c.col, 10);
    EXPECT_EQ(c.row, 10);
}

TEST_F(WindowObjectTest, InputEventsLeaveNavigationKeysToTheControl)
{
    CWMObj &form = makeForm(1);
    CWMObj &edit = add(form, 3, wCLASS_TEXT_BOX, WindowKind::Edit);
    for (uint16_t e : {wEVENT_KeyDown, wEVENT_KeyUp, wEVENT_KeyPress}) {
        edit.EnableEvent(e, kEventNoCallback);
        ASSERT_EQ(edit.SetCallBack(callbackCommand(e, 3)), 1);
    }
    struct Case {
        uint16_t event;
        uint32_t key;
        bool shift;
        bool recorded;
    };
    const Case cases[] = {
        {wEVENT_KeyDown, vk::Tab, false, false},   {wEVENT_KeyDown, vk::Left, false, false},
        {wEVENT_KeyUp, vk::Delete, false, false},  {wEVENT_KeyDown, 'A', true, false},
        {wEVENT_KeyDown, 'A', false, true},        {wEVENT_KeyUp, vk::Return, false, true},
        // Characters: the codes of End, Home, the arrows, Insert and Delete are '#' .. '.'.
        {wEVENT_KeyPress, '#', true, true},        {wEVENT_KeyPress, '$', true, true},
        {wEVENT_KeyPress, '%', true, true},        {wEVENT_KeyPress, '&', true, true},
        {wEVENT_KeyPress, '\'', false, true},      {wEVENT_KeyPress, '(', true, true},
        {wEVENT_KeyPress, '-', false, true},       {wEVENT_KeyPress, '.', false, true},
        {wEVENT_KeyPress, '\t', false, false},     {wEVENT_KeyPress, '\b', false, false},
        {wEVENT_KeyPress, 0x1B, false, false},
    };
    for (const Case &c : cases) {
        desk.keys.shift = c.shift;
        const size_t before = dwm.posted.size();
        EXPECT_EQ(edit.FireInputEvent(c.event, c.key, 1, 0x1E), c.recorded ? 1 : 0)
            << "event 0x" << std::hex << c.event << " key 0x" << c.key;
        EXPECT_EQ(dwm.posted.size(), before + (c.recorded ? 1 : 0));
    }
    desk.keys = {.shift = true, .numLock = true, .capsLock = true};
    edit.FireInputEvent(wEVENT_KeyPress, '#', 3, 0x104);
    const DWMMSG &r = dwm.posted.back();
    EXPECT_EQ(r[16], '#');
    EXPECT_EQ(r[18], 0x04);                 // low byte of the flags
    EXPECT_EQ(r[20], 3);                    // repeat count
    EXPECT_EQ(r[24], 0x01 | 0x20 | 0x40);   // Shift, Num Lock, Caps Lock
}

// The form of the keyboard tables: window numbers are tab numbers.
//   2 label "&Name"   3 edit   4 option "&A"   5 option "&B"   6 option "&C"
//   7 button "&OK"    8 button "&Cancel"   9 label "&Note" (disabled)   10 check "&Later"
class FormKeysTest : public WindowObjectTest {
protected:
    void SetUp() override
    {
        WindowObjectTest::SetUp();
        form = &makeForm(1);
        add(*form, 2, wCLASS_LABEL, WindowKind::Static, "&Name");
        add(*form, 3, wCLASS_TEXT_BOX, WindowKind::Edit);
        add(*form, 4, wCLASS_OPTION, WindowKind::RadioButton, "&A");
        add(*form, 5, wCLASS_OPTION, WindowKind::RadioButton, "&B");
        add(*form, 6, wCLASS_OPTION, WindowKind::RadioButton, "&C");
        add(*form, 7, wCLASS_BUTTON, WindowKind::PushButton, "&OK");
        add(*form, 8, wCLASS_BUTTON, WindowKind::PushButton, "&Cancel");
        add(*form, 9, wCLASS_LABEL, WindowKind::Static, "&Note");
        add(*form, 10, wCLASS_CHECK, WindowKind::CheckBox, "&Later");
        win(obj(5)).checked = true;
    }
    CWMObj &obj(int32_t wnr) { return *dwm.windows.at(wnr); }
    int focused()
    {
        for (auto [wnr, o] : dwm.windows)
            if (o->GetWnd() == desk.focus)
                return wnr;
        return -1;
    }
    CWMObj *form = nullptr;
};

TEST_F(FormKeysTest, TabOrder)
{
    struct Case {
        int from;
        bool shift;
        int to;
        int result;
    };
    const Case cases[] = {
        {3, false, 5, 0},  // into the option group: its checked member
        {5, false, 7, 0},  // out of the group, past its other members
        {7, false, 8, 0},
        {8, false, 10, 0}, // the label takes no focus
        {10, false, 3, 0}, // past the last one round to 1 and on
        {7, true, 5, 1},   // Shift+Tab backwards, consumed
        {5, true, 3, 1},
    };
    for (const Case &c : cases) {
        obj(c.from).GetWnd()->setFocus();
        desk.keys.shift = c.shift;
        EXPECT_EQ(obj(c.from).OnControlChar(CWMObj::kKeyDown, vk::Tab), c.result) << "from " << c.from;
        EXPECT_EQ(focused(), c.to) << "from " << c.from << (c.shift ? " back" : "");
    }
    EXPECT_EQ(desk.beeps, 0);
    // Backwards the search ends at number 0: the focus stays, with a beep.
    desk.keys.shift = true;
    obj(3).GetWnd()->setFocus();
    EXPECT_EQ(obj(3).OnControlChar(CWMObj::kKeyDown, vk::Tab), 1);
    EXPECT_EQ(focused(), 3);
    EXPECT_EQ(desk.beeps, 1);

    // Nothing can take the focus: it stays where it was, with a beep.
    for (auto [wnr, o] : dwm.windows)
        if (wnr != 1)
            static_cast<FakeWindow *>(o->GetWnd())->enabled = false;
    desk.keys.shift = false;
    obj(3).GetWnd()->setFocus();
    obj(3).OnControlChar(CWMObj::kKeyDown, vk::Tab);
    EXPECT_EQ(focused(), 3);
    EXPECT_EQ(desk.beeps, 2);
}

TEST_F(FormKeysTest, OptionGroups)
{
    EXPECT_EQ(obj(4).GetGroupText(), "4, 5, 6");
    EXPECT_EQ(obj(7).GetGroupText(), "7, 8");
    EXPECT_TRUE(CWMObj::IsInGroup(&obj(4), &obj(6)));
    EXPECT_FALSE(CWMObj::IsInGroup(&obj(4), &obj(7)));
    EXPECT_EQ(CWMObj::GetCheckedInGroup(&obj(6)), &obj(5));
    EXPECT_EQ(CWMObj::GetCheckedInGroup(&obj(7)), &obj(7));

    struct Case {
        int from;
        uint32_t key;
        int to;
        int result;
    };
    const Case cases[] = {
        {4, vk::Right, 5, 1}, {6, vk::Down, 4, 1}, {4, vk::Up, 6, 1}, {7, vk::Left, 8, 1},
        {3, vk::Right, 3, 0}, // the edit keeps its arrow keys
    };
    for (const Case &c : cases) {
        obj(c.from).GetWnd()->setFocus();
        EXPECT_EQ(obj(c.from).OnControlChar(CWMObj::kKeyDown, c.key), c.result) << "from " << c.from;
        EXPECT_EQ(focused(), c.to) << "from " << c.from;
    }

    EXPECT_EQ(obj(6).SelectOptionInGroup(), 1);
    EXPECT_EQ(win(obj(4)).checked + win(obj(5)).checked * 2 + win(obj(6)).checked * 4, 4);
    EXPECT_EQ(obj(7).SelectOptionInGroup(), 0);
}

TEST_F(FormKeysTest, Mnemonics)
{
    // A second "&Note" label shares N with "&Name".
    add(*form, 11, wCLASS_LABEL, WindowKind::Static, "&No");
    struct Case {
        int from;
        char key;
        int clicked; // the window that got a click, 0 none
        int focus;   // where the focus is afterwards
        int result;
    };
    const Case cases[] = {
        {4, 'o', 7, 4, 1},  // unique: clicked
        {4, 'c', 0, 6, 1},  // "&C" and "&Cancel": the option after tab 4 gets the focus
        {7, 'c', 8, 7, 1},  // a button is clicked even when not unique
        {7, 'b', 5, 7, 1},  // unique option: clicked
        {7, 'n', 0, 9, 1},  // "&Name", "&Note", "&No": the next after tab 7 gets the focus
        {9, 'n', 0, 11, 1},
        {11, 'n', 0, 2, 1}, // none after: the lowest
        {7, 'z', 0, 7, 0},
        {7, '1', 0, 7, 0},
    };
    for (const Case &c : cases) {
        for (auto &w : windowsOf)
            w->clicks = 0;
        obj(c.from).GetWnd()->setFocus();
        EXPECT_EQ(obj(c.from).OnControlChar(CWMObj::kKeyDown, uint32_t(std::toupper(c.key))), c.result)
            << c.key;
        if (c.clicked) {
            EXPECT_EQ(win(obj(c.clicked)).clicks, 1) << c.key;
        }
        EXPECT_EQ(focused(), c.focus) << c.key;
    }
    // The edit control takes its letters itself.
    obj(3).GetWnd()->setFocus();
    EXPECT_EQ(obj(3).OnControlChar(CWMObj::kKeyDown, 'O'), 0);
    // With Alt held nothing is matched; key-ups never consume.
    desk.keys.alt = true;
    EXPECT_EQ(obj(4).OnControlChar(CWMObj::kKeyDown, 'O'), 0);
    desk.keys.alt = false;
    EXPECT_EQ(obj(4).OnControlChar(CWMObj::kKeyUp, 'O'), 0);
}

TEST_F(FormKeysTest, EnterEscapeAndTheDefaultButton)
{
    obj(3).GetWnd()->setFocus();
    EXPECT_EQ(obj(3).OnControlChar(CWMObj::kKeyDown, vk::Return), 0); // no default button
    EXPECT_TRUE(obj(7).SetDefButton(7));
    EXPECT_EQ(form->GetDefButton(), &obj(7));
    EXPECT_EQ(obj(3).OnControlChar(CWMObj::kKeyDown, vk::Return), 1);
    EXPECT_EQ(win(obj(7)).clicks, 1);
    EXPECT_EQ(focused(), 7);

    // A label's number is no default button.
    win(*form).defButton = 2;
    EXPECT_EQ(form->GetDefButton(), nullptr);

    // Ctrl+Shift+right button toggles a button as the default.
    win(*form).defButton = 7;
    EXPECT_EQ(obj(8).ShowContextMenu(0x0C, 0, 0, false), 1);
    EXPECT_EQ(win(*form).defButton, 8);
    EXPECT_EQ(obj(8).ShowContextMenu(0x0C, 0, 0, false), 1);
    EXPECT_EQ(win(*form).defButton, std::nullopt);

    // Esc raises Terminate on the form.
    EXPECT_EQ(obj(3).OnControlChar(CWMObj::kKeyDown, vk::Escape), 0); // no callback
    form->EnableEvent(wEVENT_Terminate, kEventNoCallback);
    form->SetCallBack(callbackCommand(wEVENT_Terminate, 1));
    EXPECT_EQ(obj(3).OnControlChar(CWMObj::kKeyDown, vk::Escape), 1);
    ASSERT_EQ(dwm.posted.size(), 1u);
    EXPECT_EQ(dwm.posted[0][10], wEVENT_Terminate);
}

TEST_F(FormKeysTest, CtrlWithTheRightButtonTogglesTheDebugView)
{
    form->SetStatusText("Order entry");
    obj(7).SetMousePointer(4);
    EXPECT_EQ(obj(7).ShowContextMenu(0x0A, 0, 0, false), 1); // Ctrl + right button
    ASSERT_EQ(dwm.debugBoxes.count(&obj(7)), 1u);
    const auto &[caption, text] = dwm.debugBoxes[&obj(7)];
    EXPECT_EQ(caption, "DWM Dbg: wnr=7 tab=7 (&OK)");
    for (const char *line : {"\ntype=wCLASS_BUTTON - CWMObj\n", "\nParent=wnr=1 tab=1 ()-type=(CWMObj)[wCLASS_FORM]\n",
                             "\nEvents=", "\nSons=\n", "\nGroup=7, 8\n", "\nStyle=0x00000000 - ExStyle=0x00000000\n",
                             "\nPixels(0, 0, cx=10, cy=10)\n", "\nCursor=wMP_HAND\n",
                             "\nHorz_Scroll=0/(0..0)- Page=0\nVert_Scroll=0/(0..0) - Page=0"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_TRUE(win(obj(7)).debugFrame);
    EXPECT_EQ(win(obj(7)).number, 7);
    EXPECT_FALSE(win(obj(8)).debugFrame) << "only the object looked at";
    // A form's dump names its children and its default button; its children show their numbers.
    EXPECT_TRUE(obj(7).SetDefButton(7));
    win(*form).defButton = 7;
    EXPECT_EQ(form->DebugHighlight(true, "extra"), 1);
    const std::string &formText = dwm.debugBoxes[form].second;
    for (const char *line : {"\nSons=2, 3, 4, 5, 6, 7, 8, 9, 10", "\nSt_Line=Order entry", "\nDefButton=7 (&OK)",
                             "\nextra"})
        EXPECT_NE(formText.find(line), std::string::npos) << line << " in\n" << formText;
    EXPECT_EQ(win(obj(10)).number, 10);
    // The second Ctrl+right button takes the box, the frame and the numbers away.
    EXPECT_EQ(obj(7).ShowContextMenu(0x0A, 0, 0, false), 1);
    EXPECT_EQ(dwm.debugBoxes.count(&obj(7)), 0u);
    EXPECT_FALSE(win(obj(7)).debugFrame);
    EXPECT_EQ(win(obj(7)).number, std::nullopt);
    // An object that goes takes its box with it.
    CWMObj &label = add(*form, 11, wCLASS_LABEL, WindowKind::Static, "Gone");
    label.DebugHighlight(true);
    ASSERT_EQ(dwm.debugBoxes.count(&label), 1u);
    dwm.windows.erase(11);
    std::erase_if(objects, [&](const std::unique_ptr<CWMObj> &o) { return o.get() == &label; });
    EXPECT_EQ(dwm.debugBoxes.size(), 1u) << "the form's box alone";
    form->DebugHighlight(false);
    EXPECT_TRUE(dwm.debugBoxes.empty());
}

TEST_F(FormKeysTest, RightButtonReachesTheChildUnderThePoint)
{
    struct Menus : FakeDwm {
        CWMObj *shownFor = nullptr;
        int TrackContextMenu(CWMObj &obj, int, int) override
        {
            shownFor = &obj;
            return 1;
        }
    } menus;
    menus.windows = dwm.windows;
    CWMObj::SetRemoteGui(&menus);
    win(*form).rect = {100, 100, 300, 300};
    win(obj(7)).rect = {150, 150, 200, 170};
    obj(7).SetContextMenuOn(true);
    for (auto [wnr, o] : dwm.windows)
        if (wnr != 7 && wnr != 1)
            win(*o).rect = {0, 0, 0, 0};
    EXPECT_EQ(form->RouteMouseEvent(0x02, 60, 60, false), 1); // screen 160,160: the OK button
    EXPECT_EQ(menus.shownFor, &obj(7));
    menus.shownFor = nullptr;
    EXPECT_EQ(form->RouteMouseEvent(0x02, 5, 5, false), 0); // the form has no context menu
    EXPECT_EQ(menus.shownFor, nullptr);
}

} // namespace
} // namespace terminal
