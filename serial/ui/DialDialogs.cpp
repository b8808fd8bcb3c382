/*
 * Describes four dialogs as compile-time tables and hands them to the program's resource and
 * dialog registries. Controls and captions refer to their texts by number, and the same string
 * table also holds the messages that the dialogs ask for at run time. The manual-dial form is
 * built by joining the entry form and a keypad, so a change to the entry form reaches both.
 * RegisterDialDialogs must have run before a template or text is used; DialText sees to that
 * itself.
 */
#include "serial/ui/DialDialogs.h"

#include "serial/ui/CDialAgenda.h"
#include "serial/ui/CDialerDlg.h"
#include "serial/ui/CDialing.h"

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

// Texts of the controls and captions, numbered from 63850.
enum : unsigned {
    // Each name takes the next number, so tNumber is 63855. Inserting a name renumbers those after
    // it; the strings and the templates follow, because both use the names.
    tEntryCaption = 63850, tManualCaption, tDialingCaption, tBookCaption, tName, tNumber, tUseCountry, tCountry,
    tArea, tFrom, tProperties, tCard, tUsing, tConfigure, tQcom, tDialed, tDial, tApply, tCancel, tAbort,
    tLocalPhone, tClientId, tBook, tOpen, tNew, tEdit, tDelete, tManual, tImport, tClose, tOk, tQcomGroup,
    tKey1, tKey2, tKey3, tKey4, tKey5, tKey6, tKey7, tKey8, tKey9, tKeyStar, tKey0, tKeyHash, tElapsed
};

// The t names serve the templates; the kMsg, kText, kColumnTitles and kBannerTitle numbers come
// from the header for use at run time. The column titles take five numbers in a row, 20000 to
// 20004, so none of these may be given to another text. The order of %1, %2 and %3 is a contract
// with the callers, who pass their arguments by position.
constexpr platform::resources::StringEntry kStrings[] = {
    {tEntryCaption, "Phone Book Entry"},
    {tManualCaption, "Dial a Number"},
    {tDialingCaption, "Dialing"},
    {tBookCaption, "Phone Book"},
    {tName, "Name:"},
    {tNumber, "Phone number:"},
    {tUseCountry, "&Use country code and area code"},
    {tCountry, "Country:"},
    {tArea, "Area code:"},
    {tFrom, "Dialing from:"},
    {tProperties, "P&roperties..."},
    {tCard, "Calling card:"},
    {tUsing, "Connect using:"},
    {tConfigure, "C&onfigure..."},
    {tQcom, "Log in through the &QCOM server"},
    {tDialed, "Number dialed:"},
    {tDial, "&Dial"},
    {tApply, "&Apply"},
    {tCancel, "Cancel"},
    {tAbort, "&Abort"},
    {tLocalPhone, "Local phone:"},
    {tClientId, "Client id:"},
    {tBook, "Phone book:"},
    {tOpen, "&Open..."},
    {tNew, "&New..."},
    {tEdit, "&Edit..."},
    {tDelete, "De&lete"},
    {tManual, "Dial a n&umber..."},
    {tImport, "&Import..."},
    {tClose, "&Close"},
    {tOk, "OK"},
    {tQcomGroup, "QCOM"},
    {tKey1, "1"}, {tKey2, "2"}, {tKey3, "3"}, {tKey4, "4"}, {tKey5, "5"}, {tKey6, "6"},
    {tKey7, "7"}, {tKey8, "8"}, {tKey9, "9"}, {tKeyStar, "*"}, {tKey0, "0"}, {tKeyHash, "#"},
    {tElapsed, "Elapsed:"},
    {kMsgCancelDialing, "Stop dialing?"},
    {kMsgDeleteEntry, "Delete the entry %1 (%2) from the phone book?"},
    {kMsgAddChanged, "Keep the entry %1 (%2) in the phone book?"},
    {kMsgAddGiven, "The entry %1 (%2) is not in the phone book %3. Add it?"},
    {kMsgKeepChanges, "Keep the changes to this entry?"},
    {kMsgNumberLost, "The entry %1 no longer has a phone number (it had %2) and leaves the phone book. Go on? No keeps the old number."},
    {kMsgNoNumber, "The entry %1 (%2) of the phone book %3 has no phone number."},
    {kMsgImport, "Import the entries of an older phone book into %1?"},
    {kMsgBookNotLoaded, "The phone book %1 could not be read. Go back to %2?"},
    {kMsgOpenTitle, "Open a Phone Book"},
    {kMsgImportTitle, "Import an Older Phone Book"},
    {kMsgOpenFilter, "Phone books (%1)"},
    {kMsgAddNotInBook, "The entry %1 (%2) is not in the phone book %3. Add it?"},
    {kMsgRetryDial, "The call to %1 (%2) did not connect."},
    {kMsgDeviceChanged, "Entries of the modem %1 now use %2?"},
    {kTextQcomYes, "QCOM"},
    {kTextQcomNo, "-"},
    {kColumnTitles, "Name"},
    {kColumnTitles + 1, "Phone number"},
    {kColumnTitles + 2, "Log-in"},
    {kColumnTitles + 3, "Device"},
    {kColumnTitles + 4, "Area code"},
    {kBannerTitle, "Phone Book"},
};
// Numbers from the header and numbers from the enum are chosen in different places, so a clash
// between them stops the build here.
static_assert(platform::resources::idsAreUnique(kStrings));

// The entry form, shared by the edit and the manual-dial templates.
constexpr std::array kEntry = std::to_array<DlgItem>({
    {IDC_STATIC, K::Label, 7, 9, 60, 8, tName}, {CDialerDlg::kName, K::Edit, 70, 7, 180, 12, 0},
    {IDC_STATIC, K::Label, 7, 25, 60, 8, tNumber}, {CDialerDlg::kNumber, K::Edit, 70, 23, 180, 12, 0},
    {CDialerDlg::kUseCountry, K::Check, 7, 41, 200, 10, tUseCountry},
    {1013, K::Label, 17, 56, 50, 8, tCountry}, {CDialerDlg::kCountry, K::DropList, 70, 54, 180, 12, 0},
    {1014, K::Label, 17, 72, 50, 8, tArea}, {CDialerDlg::kArea, K::Edit, 70, 70, 50, 12, 0},
    {1017, K::Label, 17, 88, 50, 8, tFrom}, {CDialerDlg::kLocation, K::DropList, 70, 86, 120, 12, 0},
    {CDialerDlg::kProperties, K::Button, 194, 85, 56, 14, tProperties},
    {1016, K::Label, 17, 104, 50, 8, tCard}, {CDialerDlg::kCard, K::Label, 70, 104, 180, 8, 0},
    {IDC_STATIC, K::Label, 7, 120, 60, 8, tUsing}, {CDialerDlg::kDevice, K::DropList, 70, 118, 120, 12, 0},
    {CDialerDlg::kLineConfig, K::Button, 194, 117, 56, 14, tConfigure},
    {CDialerDlg::kQcom, K::Check, 7, 136, 200, 10, tQcom},
    {IDC_STATIC, K::Label, 7, 152, 60, 8, tDialed}, {CDialerDlg::kDisplay, K::Label, 70, 152, 180, 8, 0},
    {app::ui::IDOK, K::DefButton, 90, 176, 50, 14, tDial}, {CDialerDlg::kApply, K::Button, 145, 176, 50, 14, tApply},
    {app::ui::IDCANCEL, K::Button, 200, 176, 50, 14, tCancel}
});
// IDC_STATIC stands on several labels and may repeat. Every other control needs a number of its
// own within the form.
static_assert(app::ui::controlIdsAreUnique(kEntry));

// The numbers run in reading order, so the key 1 is 10000 and the key 0 is 10010, after the star.
// Columns are 20 units apart and rows 16. The keys start at x 262, clear of the entry form, whose
// controls end at 250.
constexpr std::array kKeypad = std::to_array<DlgItem>({
    {10000, K::Button, 262, 7, 18, 14, tKey1}, {10001, K::Button, 282, 7, 18, 14, tKey2},
    {10002, K::Button, 302, 7, 18, 14, tKey3}, {10003, K::Button, 262, 23, 18, 14, tKey4},
    {10004, K::Button, 282, 23, 18, 14, tKey5}, {10005, K::Button, 302, 23, 18, 14, tKey6},
    {10006, K::Button, 262, 39, 18, 14, tKey7}, {10007, K::Button, 282, 39, 18, 14, tKey8},
    {10008, K::Button, 302, 39, 18, 14, tKey9}, {10009, K::Button, 262, 55, 18, 14, tKeyStar},
    {10010, K::Button, 282, 55, 18, 14, tKey0}, {10011, K::Button, 302, 55, 18, 14, tKeyHash},
});

// Concatenates two control tables at compile time, with the second placed after the first. For the
// entry form's 23 controls and the 12 keys the result has 35, and the first key lands at index 23.
template <size_t A, size_t B>
constexpr std::array<DlgItem, A + B> join(const std::array<DlgItem, A> &a, const std::array<DlgItem, B> &b)
{
    std::array<DlgItem, A + B> out{};
    for (size_t i = 0; i < A; ++i)
        out[i] = a[i];
    for (size_t i = 0; i < B; ++i)
        out[A + i] = b[i];
    return out;
}

constexpr auto kManual = join(kEntry, kKeypad);
// Each half may be unique and still clash with the other, so the joined table is checked again.
static_assert(app::ui::controlIdsAreUnique(kManual));

// The two status lines use consecutive numbers, kStatus and kStatus + 1, so the number after
// kStatus is taken. A text number of 0 marks a label that has no fixed text in the string table.
constexpr DlgItem kDialing[] = {
    {CDialing::kName, K::Label, 7, 7, 186, 8, 0},
    {CDialing::kPhone, K::Label, 7, 19, 186, 8, 0},
    {CDialing::kDevice, K::Label, 7, 31, 186, 8, 0},
    {CDialing::kStatus, K::Label, 7, 45, 186, 8, 0},
    {CDialing::kStatus + 1, K::Label, 7, 57, 186, 8, 0},
    {IDC_STATIC, K::Label, 7, 71, 40, 8, tElapsed},
    {CDialing::kElapsed, K::Label, 50, 71, 40, 8, 0},
    {CDialing::kAbort, K::DefButton, 143, 68, 50, 14, tAbort},
};
static_assert(app::ui::controlIdsAreUnique(kDialing));

// The buttons on the right step down by 18 units, from y 58 to y 166. Another step would start at
// 184 and end at 198, running into the Cancel button at 194, so one more button needs a new
// layout. The right edge of that column, 236 + 57 = 293, matches the group box at 7 + 286.
constexpr DlgItem kBook[] = {
    {CDialAgenda::kQcomGroup, K::Group, 7, 4, 286, 30, tQcomGroup},
    {16001, K::Label, 14, 16, 50, 8, tLocalPhone},
    {CDialAgenda::kLocalPhone, K::Edit, 66, 14, 90, 12, 0},
    {16002, K::Label, 164, 16, 40, 8, tClientId},
    {CDialAgenda::kClientId, K::Label, 206, 16, 80, 8, 0},
    {1252, K::Label, 7, 42, 50, 8, tBook},
    {CDialAgenda::kBooks, K::DropList, 60, 40, 170, 12, 0},
    {CDialAgenda::kOpenBook, K::Button, 236, 39, 57, 14, tOpen},
    {CDialAgenda::kList, K::Tree, 7, 58, 222, 130, 0},
    {CDialAgenda::kDial, K::DefButton, 236, 58, 57, 14, tDial},
    {CDialAgenda::kNew, K::Button, 236, 76, 57, 14, tNew},
    {CDialAgenda::kEdit, K::Button, 236, 94, 57, 14, tEdit},
    {CDialAgenda::kDelete, K::Button, 236, 112, 57, 14, tDelete},
    {CDialAgenda::kManual, K::Button, 236, 130, 57, 14, tManual},
    {CDialAgenda::kImport, K::Button, 236, 148, 57, 14, tImport},
    {CDialAgenda::kClose, K::Button, 236, 166, 57, 14, tClose},
    {app::ui::IDOK, K::Button, 180, 194, 50, 14, tOk},
    {app::ui::IDCANCEL, K::Button, 236, 194, 57, 14, tCancel},
};
static_assert(app::ui::controlIdsAreUnique(kBook));

// Each row gives the template number, caption, width, height and controls. The manual form is 330
// wide instead of 260 to make room for the keypad, whose last column ends at 320. The size in the
// type must follow the number of rows: an extra row does not compile, and a missing one would
// leave an empty template at the end.
constexpr std::array<DlgTemplate, 4> kTemplates = {{
    {CDialerDlg::kEntryTemplate, tEntryCaption, 260, 197, kEntry},
    {CDialerDlg::kManualTemplate, tManualCaption, 330, 197, kManual},
    {CDialing::kTemplate, tDialingCaption, 200, 89, kDialing},
    {CDialAgenda::kTemplate, tBookCaption, 300, 215, kBook},
}};

} // namespace

// Can be called from every place that needs the dialogs. Later calls do nothing, and a call made
// while the first is still running waits for it to finish. If the first call throws, the next one
// tries again.
void RegisterDialDialogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "dial dialogs", kStrings);
        app::ui::AddDialogTemplates(kTemplates);
    });
}

// Registers first, so a message can be asked for before any of the dialogs has been opened. With
// kMsgDeleteEntry and the arguments "Home" and "555 0100" the text is "Delete the entry Home (555
// 0100) from the phone book?". The arguments are views and have to stay alive until the call
// returns.
std::string DialText(unsigned id, std::initializer_list<std::string_view> args)
{
    RegisterDialDialogs();
    return platform::resources::format(id, args);
}

} // namespace serial::ui
