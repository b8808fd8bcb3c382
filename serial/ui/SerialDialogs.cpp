/*
 * Describes the port settings dialog as constant tables and hands them to the program's resources.
 * The template refers to its caption and control texts by number, and the string table gives the
 * words for those numbers. Registration must therefore run before the dialog is first built from
 * its template.
 */
#include "serial/ui/SerialDialogs.h"

#include "serial/ui/CSerialDlg.h"

#include "shell/ui/DialogTemplate.h"

#include "platform/resources.h"

#include <array>
#include <mutex>

namespace serial::ui {
namespace {

using app::ui::DlgItem;
using app::ui::DlgTemplate;
using app::ui::IDC_STATIC;
using K = app::ui::DlgCtl;

// Texts of the controls and the caption, numbered from 63820.
enum : unsigned {
    // The values count up from the first, so tSpeed is 63821 and tDevice 63839. A name inserted in
    // the middle shifts the numbers after it; one added at the end shifts none.
    tCaption = 63820, tSpeed, tWordLength, tSeven, tEight, tParity, tNone, tEven, tOdd, tMark, tFlow, tFlowNone,
    tDtrDsr, tRtsCts, tXonXoff, tDisable, tOk, tCancel, tHelp, tDevice
};

// An ampersand marks the next letter as the control's shortcut, and %1 in tDisable is a place for
// the port.
constexpr platform::resources::StringEntry kStrings[] = {
    {tCaption, "COM Port Settings"},
    {tSpeed, "Speed"},
    {tWordLength, "Word length"},
    {tSeven, "&7 bits"},
    {tEight, "&8 bits"},
    {tParity, "Parity"},
    {tNone, "&None"},
    {tEven, "&Even"},
    {tOdd, "&Odd"},
    {tMark, "&Mark"},
    {tFlow, "Flow control"},
    {tFlowNone, "N&one"},
    {tDtrDsr, "&DTR/DSR"},
    {tRtsCts, "&RTS/CTS"},
    {tXonXoff, "&XON/XOFF"},
    {tDisable, "Do not &use COM%1"},
    {tOk, "OK"},
    {tCancel, "Cancel"},
    {tHelp, "&Help"},
    {tDevice, "Device"},
};

// RadioFirst opens a new set of exclusive buttons. Ids within a set need not run on (parity uses
// 1044, 1045, 100, 101), so code must not treat them as a range. Columns end at 179 + 84 = 263,
// which leaves a margin of 7 in the width of 270.
constexpr DlgItem kSerialSettings[] = {
    {IDC_STATIC, K::Group, 7, 7, 80, 118, tSpeed},
    {CSerialDlg::kSpeedList, K::List, 14, 20, 66, 98, 0},
    {IDC_STATIC, K::Group, 94, 7, 78, 40, tWordLength},
    {1125, K::RadioFirst, 101, 19, 64, 10, tSeven},
    {1126, K::Radio, 101, 32, 64, 10, tEight},
    {IDC_STATIC, K::Group, 94, 52, 78, 73, tParity},
    {1044, K::RadioFirst, 101, 64, 64, 10, tNone},
    {1045, K::Radio, 101, 78, 64, 10, tEven},
    {100, K::Radio, 101, 92, 64, 10, tOdd},
    {101, K::Radio, 101, 106, 64, 10, tMark},
    {IDC_STATIC, K::Group, 179, 7, 84, 73, tFlow},
    {1039, K::RadioFirst, 186, 19, 70, 10, tFlowNone},
    {1040, K::Radio, 186, 33, 70, 10, tDtrDsr},
    {1042, K::Radio, 186, 47, 70, 10, tRtsCts},
    {1043, K::Radio, 186, 61, 70, 10, tXonXoff},
    {CSerialDlg::kDisable, K::Check, 179, 90, 84, 10, tDisable},
    {IDC_STATIC, K::Label, 7, 134, 30, 10, tDevice},
    {CSerialDlg::kDevice, K::ComboEdit, 40, 131, 223, 14, 0},
    {app::ui::IDOK, K::DefButton, 105, 152, 50, 14, tOk},
    {app::ui::IDCANCEL, K::Button, 159, 152, 50, 14, tCancel},
    {app::ui::IDHELP, K::Button, 213, 152, 50, 14, tHelp},
};
// IDC_STATIC stands on five rows and still passes; a repeated id among the other controls would
// stop the build.
static_assert(app::ui::controlIdsAreUnique(kSerialSettings));

constexpr std::array<DlgTemplate, 1> kTemplates = {{
    {CSerialDlg::kTemplate, tCaption, 270, 173, kSerialSettings},
}};

} // namespace

void RegisterSerialDialogs()
{
    static std::once_flag once;
    // Later calls do nothing, and a call made meanwhile from another thread waits until both
    // tables are added.
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "serial dialogs", kStrings);
        app::ui::AddDialogTemplates(kTemplates);
    });
}

} // namespace serial::ui
