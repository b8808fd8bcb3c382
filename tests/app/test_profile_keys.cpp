// The profile's special keys against the cycle test host: the ALTKEY, F1KEY and PRINTSCKEY
// switches and the accelerator of a profile file decide what a key typed into the terminal
// view sends, read as the bytes the host received. Keys go through Qt's shortcut handling, as
// a typed key does, so a menu or frame shortcut that took a key shows as nothing sent.
#include "ProgramSession.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace app::ui {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

struct SpecialKeyCase {
    const char *name;
    const char *specialKeys; // the profile's [SpecialKeys] lines
    std::function<void(QWidget *)> type;
    Bytes expected;          // what the host receives
    bool menuOpens = false;
};

void click(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, key, mods); }

// The keys go down one by one as a user presses them; what follows their releases is not the
// case's (the menu has the keyboard by then).
void pressShiftCtrlF10(QWidget *w)
{
    QTest::simulateEvent(w, true, Qt::Key_Shift, Qt::NoModifier, {}, false);
    QTest::simulateEvent(w, true, Qt::Key_Control, Qt::ShiftModifier, {}, false);
    QTest::simulateEvent(w, true, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, {}, false);
}

// Break+F9, the host report the program asks for on its own while the host has not reported.
const std::string kHostReport = "\xE1\x1D\x45\xE1\x9D\xC5\x43\xC3";

std::string withoutHostReports(std::string bytes)
{
    for (size_t at; (at = bytes.find(kHostReport)) != std::string::npos;)
        bytes.erase(at, kHostReport.size());
    return bytes;
}

const SpecialKeyCase kCases[] = {
    {"F1ToTheHost", "F1KEY=ON", [](QWidget *w) { click(w, Qt::Key_F1); }, {0x3B, 0xBB}},
    // Shift's own make, then F1's make after the held Shift, its break, Shift's break.
    {"ShiftF1ToTheHost", "F1KEY=ON", [](QWidget *w) { click(w, Qt::Key_F1, Qt::ShiftModifier); },
     {0x2A, 0x2A, 0x3B, 0xBB, 0xAA}},
    {"F1IsTheProgramsHelp", "F1KEY=OFF", [](QWidget *w) { click(w, Qt::Key_F1); }, {}},
    {"PrintScreenToTheHost", "PRINTSCKEY=ON", [](QWidget *w) { click(w, Qt::Key_Print); },
     {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA}},
    {"PrintScreenNotSent", "PRINTSCKEY=OFF", [](QWidget *w) { click(w, Qt::Key_Print); }, {}},
    // Alt, X, X's release swallowed, Alt's release.
    {"AltKeysToTheHost", "ALTKEY=ON", [](QWidget *w) { click(w, Qt::Key_X, Qt::AltModifier); }, {0x38, 0x2D, 0xB8}},
    {"AltKeysStayTheMenus", "ALTKEY=OFF", [](QWidget *w) { click(w, Qt::Key_X, Qt::AltModifier); }, {}},
    // The default accelerator (Shift, then Ctrl held back, then F10) opens the menu instead.
    {"AcceleratorOpensTheMenu", "ACCELERATOR=121 16 17", pressShiftCtrlF10, {0x2A}, true},
    // Another accelerator leaves Shift+Ctrl+F10 to the host.
    {"OtherAcceleratorLeavesF10", "ACCELERATOR=120 0 0", pressShiftCtrlF10, {0x2A, 0x44}},
    {"AcceleratorWithoutModifiers", "ACCELERATOR=120 0 0", [](QWidget *w) { click(w, Qt::Key_F9); }, {}, true},
};

void PrintTo(const SpecialKeyCase &c, std::ostream *os) { *os << c.name; }

class SpecialKeys : public ::testing::TestWithParam<SpecialKeyCase>, protected programtest::ProgramSession {
};

TEST_P(SpecialKeys, DecideWhatTheHostReceives)
{
    const SpecialKeyCase &c = GetParam();
    startHost();
    if (HasFatalFailure())
        return;
    const std::filesystem::path profile = writeProfile("test_app_ui", std::string("keys_") + c.name);
    std::ofstream(profile, std::ios::app) << "[SpecialKeys]\r\n" << c.specialKeys << "\r\n";
    startProgram(profile);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_TRUE(pumpFor([&] { return screenText().find("READY") != std::string::npos; })) << screenText();
    frame->show();
    frame->activateWindow();
    view->setFocus();
    ASSERT_TRUE(pumpFor([&] { return view->hasFocus(); })) << "the view has no focus";
    // The activation's own report goes first.
    platform::pumpUntil([] { return false; }, 200ms);

    const size_t mark = hostReceived().size();
    c.type(view);
    const auto sentNow = [&] { return withoutHostReports(hostReceived().substr(mark)); };
    const std::string expected(c.expected.begin(), c.expected.end());
    if (!expected.empty())
        pumpFor([&] { return sentNow().size() >= expected.size(); }, 2s);
    platform::pumpUntil([] { return false; }, 100ms); // nothing more follows
    EXPECT_EQ(::testing::PrintToString(sentNow()), ::testing::PrintToString(expected));

    QMenu *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    EXPECT_EQ(open != nullptr, c.menuOpens) << "the menu opened";
    if (open)
        open->close();
}

INSTANTIATE_TEST_SUITE_P(Profile, SpecialKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SpecialKeyCase> &c) { return c.param.name; });

} // namespace
} // namespace app::ui
