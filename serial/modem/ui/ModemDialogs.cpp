/*
 * Describes the two modem dialogs as constant tables and registers them with the program. A
 * template names its caption, size and items; an item names its control id, place and text number;
 * the texts are in kStrings. The control ids come from the dialog classes, so those classes and
 * these tables meet in the same constants. Both dialogs' constructors call RegisterModemDialogs
 * before their base class looks for the template.
 */
#include "serial/modem/ui/ModemDialogs.h"

#include "serial/modem/ui/CModemPropertiesDlg.h"
#include "serial/modem/ui/CModemsDlg.h"

#include "shell/ui/DialogTemplate.h"

#include "platform/resources.h"

#include <array>
#include <mutex>

namespace serial::modem::ui {
namespace {

using app::ui::DlgItem;
using app::ui::DlgTemplate;
using app::ui::IDC_STATIC;
using K = app::ui::DlgCtl;

// Texts of the controls and the captions, numbered from 64100.
enum : unsigned {
    // The numbers run on without gaps to tSecondsOrNever, 64125. They are used only in this file,
    // so a name put in the middle may shift the later ones.
    tModemsCaption = 64100, tModems, tName, tDevice, tInit, tSpeed, tAdd, tRemove, tOk, tCancel, tHelp,
    tPropertiesCaption, tSetupTime, tInactivity, tSeconds, tVolume, tLow, tMedium, tHigh, tSpeaker, tOff,
    tUntilConnected, tAlways, tWhileDialing, tDevicePath, tSecondsOrNever
};

// The letter after "&" is the control's shortcut and should be unique within a dialog: "Hi&gh"
// uses g because "&Help" has the h.
constexpr platform::resources::StringEntry kStrings[] = {
    {tModemsCaption, "Modems"},
    {tModems, "Your modems"},
    {tName, "Name:"},
    {tDevice, "Serial device:"},
    {tDevicePath, "For example /dev/ttyUSB0, /dev/ttyS0 or /dev/ttyACM0"},
    {tInit, "Extra init string:"},
    {tSpeed, "Speed:"},
    {tAdd, "&Add"},
    {tRemove, "&Remove"},
    {tOk, "OK"},
    {tCancel, "Cancel"},
    {tHelp, "&Help"},
    {tPropertiesCaption, "Modem Properties"},
    {tSetupTime, "Wait for the carrier:"},
    {tInactivity, "Hang up an idle call after:"},
    {tSeconds, "seconds"},
    {tSecondsOrNever, "seconds (0: never)"},
    {tVolume, "Speaker volume"},
    {tLow, "&Low"},
    {tMedium, "&Medium"},
    {tHigh, "Hi&gh"},
    {tSpeaker, "Speaker"},
    {tOff, "&Off"},
    {tUntilConnected, "On &until connected"},
    {tAlways, "&Always on"},
    {tWhileDialing, "On while &dialing"},
};
static_assert(platform::resources::idsAreUnique(kStrings));

// After the kind come x, y, width and height, then the text, 0 where the dialog class fills the
// control. The Help button ends at 214 + 50 = 264 and 147 + 14 = 161, which leaves a margin of 7
// in the template's 271 by 168.
constexpr DlgItem kModems[] = {
    {IDC_STATIC, K::Group, 7, 7, 100, 132, tModems},
    {CModemsDlg::kList, K::List, 14, 20, 86, 94, 0},
    {CModemsDlg::kAdd, K::Button, 14, 119, 41, 14, tAdd},
    {CModemsDlg::kRemove, K::Button, 59, 119, 41, 14, tRemove},
    {IDC_STATIC, K::Label, 114, 9, 150, 9, tName},
    {CModemsDlg::kName, K::Edit, 114, 20, 150, 13, 0},
    {IDC_STATIC, K::Label, 114, 39, 150, 9, tDevice},
    {CModemsDlg::kDevice, K::Edit, 114, 50, 150, 13, 0},
    {IDC_STATIC, K::Label, 114, 65, 150, 9, tDevicePath},
    {IDC_STATIC, K::Label, 114, 81, 150, 9, tInit},
    {CModemsDlg::kInit, K::Edit, 114, 92, 150, 13, 0},
    {IDC_STATIC, K::Label, 114, 112, 40, 9, tSpeed},
    {CModemsDlg::kSpeed, K::DropList, 158, 110, 106, 13, 0},
    {app::ui::IDOK, K::DefButton, 106, 147, 50, 14, tOk},
    {app::ui::IDCANCEL, K::Button, 160, 147, 50, 14, tCancel},
    {app::ui::IDHELP, K::Button, 214, 147, 50, 14, tHelp},
};
static_assert(app::ui::controlIdsAreUnique(kModems));

// RadioFirst starts a group, and its buttons need consecutive ids in the order of the stored
// values, because DDX_Radio exchanges an index: speaker mode 2 is kFirstMode + 2, "Always on". The
// volume ids are 1322 to 1324 and the modes start at 1325, so a fourth volume button needs the
// mode ids moved.
constexpr DlgItem kProperties[] = {
    {IDC_STATIC, K::Label, 7, 9, 110, 9, tSetupTime},
    {CModemPropertiesDlg::kSetupTime, K::Edit, 120, 7, 34, 13, 0},
    {IDC_STATIC, K::Label, 158, 9, 80, 9, tSeconds},
    {IDC_STATIC, K::Label, 7, 27, 110, 9, tInactivity},
    {CModemPropertiesDlg::kInactivity, K::Edit, 120, 25, 34, 13, 0},
    {IDC_STATIC, K::Label, 158, 27, 80, 9, tSecondsOrNever},
    {IDC_STATIC, K::Group, 7, 45, 90, 56, tVolume},
    {CModemPropertiesDlg::kFirstVolume, K::RadioFirst, 14, 58, 76, 10, tLow},
    {CModemPropertiesDlg::kFirstVolume + 1, K::Radio, 14, 71, 76, 10, tMedium},
    {CModemPropertiesDlg::kFirstVolume + 2, K::Radio, 14, 84, 76, 10, tHigh},
    {IDC_STATIC, K::Group, 104, 45, 134, 69, tSpeaker},
    {CModemPropertiesDlg::kFirstMode, K::RadioFirst, 111, 58, 120, 10, tOff},
    {CModemPropertiesDlg::kFirstMode + 1, K::Radio, 111, 71, 120, 10, tWhileDialing},
    {CModemPropertiesDlg::kFirstMode + 2, K::Radio, 111, 84, 120, 10, tAlways},
    {CModemPropertiesDlg::kFirstMode + 3, K::Radio, 111, 97, 120, 10, tUntilConnected},
    {app::ui::IDOK, K::DefButton, 80, 122, 50, 14, tOk},
    {app::ui::IDCANCEL, K::Button, 134, 122, 50, 14, tCancel},
    {app::ui::IDHELP, K::Button, 188, 122, 50, 14, tHelp},
};
static_assert(app::ui::controlIdsAreUnique(kProperties));

// The sizes belong to the item tables above; a control added at the right or bottom edge needs
// them enlarged.
constexpr std::array<DlgTemplate, 2> kTemplates = {{
    {CModemsDlg::kTemplate, tModemsCaption, 271, 168, kModems},
    {CModemPropertiesDlg::kTemplate, tPropertiesCaption, 245, 143, kProperties},
}};

} // namespace

void RegisterModemDialogs()
{
    // Each dialog made calls this, but the tables are added only the first time; a call from
    // another thread meanwhile waits until they are in place.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "modem dialogs", kStrings);
        app::ui::AddDialogTemplates(kTemplates);
    });
}

} // namespace serial::modem::ui
