// The shell dialogs' texts and template tables; see DialogStrings.h.
#include "shell/ui/DialogStrings.h"

#include "shell/ui/DialogTemplate.h"

#include "platform/resources.h"

#include <array>
#include <mutex>

namespace app::ui {

namespace {

using platform::resources::StringEntry;
using K = DlgCtl;

// Texts of the controls and captions, numbered from 63010.
enum : unsigned {
    // Holds the texts and control layouts of the shell's dialogs as constant tables and hands them
    // to the resource and template registries. The enum numbers the texts used by the layouts,
    // kStrings gives their wording, the DlgItem tables place the controls, and kTemplates joins
    // each layout to its template number, caption and size. Compile-time checks guard the
    // numbering. RegisterDialogStrings must run before a text or template is looked up; repeated
    // calls do nothing more.
    tProduct = 63010, tShowAgain, tOk, tCancel, tChoose, tUnsupported, tDontShow, tWebUpdate, tSpecialKeys,
    tHotKey, tFunctionKey, tModifiers, tAltKey, tF1Key, tPrintKey, tHelp, tSupport, tNetwork, tSerial, tPasteTest,
    tTextToType, tAddReturn, tTypeText, tCharTable, tClose, tBmpTest, tFile, tBrowse, tLeft, tTop, tWidth, tHeight,
    tValue, tNoParent, tDesktopOwner, tFlag100, tFlag400, tSwitch1, tSwitch2, tFlag200, tFlag800, tFlag1000,
    tAboutCaption, tHostName, tAddresses, tSockets, tNoSockets, tWebSite, tLink, tAddress, tHostAccount,
    // tLast has no text: it marks the end and gives the number of texts for the check below, so
    // new names go before it.
    tHostProgram, tHostSession, tConnectedFor, tLinkKind, tServerMode, tSessionNumber, tServer, tHostFeatures, tLast
};

// The numbers %1 to %4 are places filled at run time, and a changed wording must keep those its
// caller fills: the unsupported-version report gives kVersionRequired the needed major and minor,
// then the host's. The function keys run without a gap, the number being the key's plus 7: F2 is 9
// and F12 is 19.
constexpr StringEntry kStrings[] = {
    {5, "(none)"},
    {6, "Ctrl"},
    {7, "Shift"},
    {9, "F2"},
    {10, "F3"},
    {11, "F4"},
    {12, "F5"},
    {13, "F6"},
    {14, "F7"},
    {15, "F8"},
    {16, "F9"},
    {17, "F10"},
    {18, "F11"},
    {19, "F12"},
    {ids::kVersionFormat, "%1.%2"},
    {ids::kAboutTitle, "ORVEX WorkStation"},
    {ids::kVersionRequired, "This needs host version %1.%2 or later; the host runs version %3.%4."},
    {ids::kReportedVersion, "Version reported to the host"},
    {ids::kCompatibilityVersion, "Compatibility version"},
    {ids::kVersionPrompt, "The versions the work station reports to the host (320 is 3.20):"},
    {ids::kHostServerVersion, "Host server version %1.%2"},
    {ids::kEncryptedWith, "encrypted with %1 (%2)"},
    {ids::kComLink, "Serial line"},
    {ids::kProfileInUse, "The profile %1 is open in another window of the program.\nChoose another name."},
    {ids::kFileReplace, "%1 already exists.\nDo you want to replace it?"},
    {ids::kProfileSaveAsTitle, "Save Profile As"},
    {ids::kProfileFilter, "Profiles (*.qpf *.QPF);;All Files (*)"},
    {ids::kCannotOpenLink, "The link %1 could not be opened."},
    {ids::kNoHelpFile, "No help file is installed with this version of the program."},
    {ids::kProfileNotSaved, "The profile could not be saved as %1."},
    {ids::kParseIntRange, "Please enter an integer between %1 and %2."},
    {ids::kParseUnsigned, "Please enter a positive integer."},
    {ids::kQWindowsServer, "Q-Windows server"},
    {ids::kHostgateServer, "Hostgate server"},
    {ids::kServerPort, "Port"},
    {ids::kServerInstance, "Instance"},
    {ids::kServerPermissions, "Permissions"},
    {tProduct, "ORVEX WorkStation"},
    {tShowAgain, "Show this message again"},
    {tOk, "OK"},
    {tCancel, "Cancel"},
    {tChoose, "Choose"},
    {tUnsupported, "Unsupported Function"},
    {tDontShow, "Do not show this report again"},
    {tWebUpdate, "&Web Update..."},
    {tSpecialKeys, "Special Keys"},
    {tHotKey, "Session hot key"},
    {tFunctionKey, "Function key:"},
    {tModifiers, "Modifiers:"},
    {tAltKey, "The &Alt key goes to the host"},
    {tF1Key, "The F&1 key goes to the host"},
    {tPrintKey, "The &Print Screen key goes to the host"},
    {tHelp, "&Help"},
    {tSupport, "Supported Links"},
    {tNetwork, "&Network links (TCP/IP)"},
    {tSerial, "&Serial links (COM ports and modems)"},
    {tPasteTest, "Paste Test"},
    {tTextToType, "Text to type:"},
    {tAddReturn, "Add a carriage &return"},
    {tTypeText, "&Type Text"},
    {tCharTable, "&Character Table"},
    {tClose, "Close"},
    {tBmpTest, "Picture Window Test"},
    {tFile, "File:"},
    {tBrowse, "&Browse..."},
    {tLeft, "Left:"},
    {tTop, "Top:"},
    {tWidth, "Width:"},
    {tHeight, "Height:"},
    {tValue, "Value:"},
    {tNoParent, "No parent window"},
    {tDesktopOwner, "Owned by the desktop"},
    {tFlag100, "Flag 0x100"},
    {tFlag400, "Flag 0x400"},
    {tSwitch1, "Switch 1"},
    {tSwitch2, "Switch 2"},
    {tFlag200, "Flag 0x200"},
    {tFlag800, "Flag 0x800"},
    {tFlag1000, "Flag 0x1000"},
    {tAboutCaption, "About ORVEX WorkStation"},
    {tHostName, "Host name:"},
    {tAddresses, "Addresses:"},
    {tSockets, "Sockets:"},
    {tNoSockets, "(not started)"},
    {tWebSite, "Web &Site"},
    {tLink, "Link :"},
    {tAddress, "Address :"},
    {tHostAccount, "Host account:"},
    {tHostProgram, "Host program:"},
    {tHostSession, "Host session:"},
    {tConnectedFor, "Connected for:"},
    {tLinkKind, "Link kind:"},
    {tServerMode, "Server mode:"},
    {tSessionNumber, "Session number:"},
    {tServer, "Server:"},
    {tHostFeatures, "Host &Features..."},
};
static_assert(platform::resources::idsAreUnique(kStrings));
// 37 entries stand outside the enum's range. A name added to the enum without its text, or a text
// without its name, breaks the sum and stops the build; adding an entry of the other kind means
// raising the 37.
static_assert(std::size(kStrings) == 37 + (tLast - tProduct));

// Each row gives id, kind, left, top, width, height and text number, the measures in dialog units.
// Text number 0 leaves the wording to the dialog's code: CTipOfDay writes label 1123 when it
// opens. The ids must equal the constants of the dialog class, here kMessage and kCheck.
constexpr DlgItem kTipOfDay[] = {
    {1123, K::Label, 7, 7, 226, 70, 0},
    {1231, K::Check, 7, 82, 226, 10, tShowAgain},
    {1, K::DefButton, 183, 98, 50, 14, tOk},
};

// Prompt 1123, field label 1232, then the field. The text form below differs only in its field,
// which has another id and is 133 units wide instead of 60.
constexpr DlgItem kNumberInput[] = {
    {1123, K::Label, 7, 7, 206, 20, 0},  {1232, K::Label, 7, 33, 70, 10, 0},
    {1035, K::Edit, 80, 31, 60, 12, 0},  {1, K::DefButton, 109, 58, 50, 14, tOk},
    {2, K::Button, 163, 58, 50, 14, tCancel},
};

constexpr DlgItem kTextInput[] = {
    {1123, K::Label, 7, 7, 206, 20, 0},  {1232, K::Label, 7, 33, 70, 10, 0},
    {1217, K::Edit, 80, 31, 133, 12, 0}, {1, K::DefButton, 109, 58, 50, 14, tOk},
    {2, K::Button, 163, 58, 50, 14, tCancel},
};

// The number form with a second pair: 1233 and 1036 are the kCompatLabel and kCompat of
// CVersionInput. The labels are wider here, so both fields start at 110 instead of 80.
constexpr DlgItem kVersionInput[] = {
    {1123, K::Label, 7, 7, 206, 20, 0},  {1232, K::Label, 7, 33, 100, 10, 0},
    {1035, K::Edit, 110, 31, 50, 12, 0}, {1233, K::Label, 7, 50, 100, 10, 0},
    {1036, K::Edit, 110, 48, 50, 12, 0}, {1, K::DefButton, 109, 72, 50, 14, tOk},
    {2, K::Button, 163, 72, 50, 14, tCancel},
};

constexpr DlgItem kPickList[] = {
    {1173, K::List, 7, 7, 186, 105, 0},
    {1, K::DefButton, 89, 119, 50, 14, tOk},
    {2, K::Button, 143, 119, 50, 14, tCancel},
};

// Same places as in the list form above; only the first control's kind and id differ.
constexpr DlgItem kPickTree[] = {
    {1181, K::Tree, 7, 7, 186, 105, 0},
    {1, K::DefButton, 89, 119, 50, 14, tOk},
    {2, K::Button, 143, 119, 50, 14, tCancel},
};

// 1224 and 1225 are the kReport and kDontShow of CUnsuppDlg. Ids need to be unique only within one
// dialog: 1225 is a switch in the picture test.
constexpr DlgItem kUnsupported[] = {
    {1224, K::TextBox, 7, 7, 246, 100, 0},
    {1225, K::Check, 7, 112, 246, 10, tDontShow},
    {20306, K::Button, 7, 129, 80, 14, tWebUpdate},
    {1, K::DefButton, 203, 129, 50, 14, tOk},
};

// IDC_STATIC stands for controls that no code looks up, so it may repeat; this table passes the
// uniqueness check below with it. A control that must be found or changed at run time needs an id
// of its own. The two modifier lists share a row, the first ending at 140 and the second starting
// at 146.
constexpr DlgItem kKeys[] = {
    {IDC_STATIC, K::Group, 7, 4, 216, 52, tHotKey},
    {IDC_STATIC, K::Label, 14, 20, 62, 10, tFunctionKey},
    {1104, K::DropList, 80, 18, 60, 13, 0},
    {IDC_STATIC, K::Label, 14, 37, 62, 10, tModifiers},
    {1052, K::DropList, 80, 35, 60, 13, 0},
    {1105, K::DropList, 146, 35, 60, 13, 0},
    {1093, K::Check, 7, 64, 216, 10, tAltKey},
    {1094, K::Check, 7, 77, 216, 10, tF1Key},
    {1097, K::Check, 7, 90, 216, 10, tPrintKey},
    {1, K::DefButton, 65, 109, 50, 14, tOk},
    {2, K::Button, 119, 109, 50, 14, tCancel},
    {9, K::Button, 173, 109, 50, 14, tHelp},
};

constexpr DlgItem kSupport[] = {
    {20009, K::Check, 7, 10, 166, 10, tNetwork},
    {20010, K::Check, 7, 25, 166, 10, tSerial},
    {1, K::DefButton, 69, 52, 50, 14, tOk},
    {2, K::Button, 123, 52, 50, 14, tCancel},
};

// The default button closes the dialog under id 2, which is Cancel in the other tables; there is
// no control with id 1, so nothing here is confirmed by OK.
constexpr DlgItem kPasteTest[] = {
    {IDC_STATIC, K::Label, 7, 7, 226, 10, tTextToType},
    {1217, K::Edit, 7, 19, 226, 12, 0},
    {1258, K::Check, 7, 37, 226, 10, tAddReturn},
    {5058, K::Button, 7, 60, 70, 14, tTypeText},
    {5059, K::Button, 81, 60, 90, 14, tCharTable},
    {2, K::DefButton, 183, 60, 50, 14, tClose},
};

// The rows follow the picture from top to bottom, two fields to a line. The check boxes stand in
// two columns, at 7 and at 130, so a new one has to fit the 13-unit steps of its column.
constexpr DlgItem kBmpTest[] = {
    {IDC_STATIC, K::Label, 7, 9, 40, 10, tFile},   {1035, K::Edit, 50, 7, 150, 12, 0},
    {1000, K::Button, 204, 6, 50, 14, tBrowse},    {IDC_STATIC, K::Label, 7, 29, 40, 10, tLeft},
    {1002, K::Edit, 50, 27, 50, 12, 0},            {IDC_STATIC, K::Label, 110, 29, 40, 10, tTop},
    {1003, K::Edit, 153, 27, 50, 12, 0},           {IDC_STATIC, K::Label, 7, 47, 40, 10, tWidth},
    {1004, K::Edit, 50, 45, 50, 12, 0},            {IDC_STATIC, K::Label, 110, 47, 40, 10, tHeight},
    {1005, K::Edit, 153, 45, 50, 12, 0},           {IDC_STATIC, K::Label, 7, 65, 40, 10, tValue},
    {1006, K::Edit, 50, 63, 50, 12, 0},            {1008, K::Check, 7, 85, 118, 10, tNoParent},
    {1009, K::Check, 7, 98, 118, 10, tDesktopOwner}, {1225, K::Check, 7, 111, 118, 10, tSwitch1},
    {1226, K::Check, 7, 124, 118, 10, tSwitch2},   {1227, K::Check, 7, 137, 118, 10, tFlag200},
    {1042, K::Check, 130, 85, 118, 10, tFlag100},  {1043, K::Check, 130, 98, 118, 10, tFlag400},
    {1228, K::Check, 130, 111, 118, 10, tFlag800}, {1229, K::Check, 130, 124, 118, 10, tFlag1000},
    {1, K::DefButton, 150, 150, 50, 14, tOk},      {2, K::Button, 204, 150, 50, 14, tCancel},
};

// The About box's common part; each form adds its own controls below it.
constexpr DlgItem kAboutCommon[] = {
    {1092, K::Icon, 7, 7, 20, 20, 0},
    {1078, K::Label, 35, 7, 238, 10, 0},
    {1079, K::Label, 35, 19, 238, 30, 0},
    {20307, K::Label, 7, 55, 70, 10, tHostName},
    {20308, K::Label, 80, 55, 193, 10, 0},
    {20309, K::Label, 7, 68, 70, 10, tAddresses},
    {20310, K::Label, 80, 68, 193, 30, 0},
    {20329, K::Label, 7, 101, 70, 10, tSockets},
    {20330, K::Label, 80, 101, 193, 10, tNoSockets},
};

// The common part ends at 111, its last label being at 101 and 10 high, so this form starts at
// 118. If the common part grows, both forms' own controls have to move down, and the heights in
// kTemplates with them.
constexpr DlgItem kAboutOwn[] = {
    {20305, K::Label, 7, 118, 266, 10, 0},
    {20306, K::Button, 7, 139, 80, 14, tWebUpdate},
    {31000, K::Button, 91, 139, 80, 14, tWebSite},
    {1, K::DefButton, 223, 139, 50, 14, tOk},
};

// Mostly pairs of a caption at 7 and a value at 80, in steps of 12. The value 20327 is 20 high to
// hold a second line, which is why the next row comes at 240 and not at 230. The group runs from
// 112 to 252 and so encloses the rows down to 250; the line and buttons below it start at 254.
constexpr DlgItem kAboutConnectedOwn[] = {
    {1093, K::Group, 3, 112, 274, 140, 0},            {1094, K::Label, 7, 122, 266, 10, 0},
    {1242, K::Label, 7, 134, 70, 10, tLink},          {20316, K::Label, 80, 134, 193, 10, 0},
    {20317, K::Label, 7, 146, 70, 10, tAddress},      {20318, K::Label, 80, 146, 193, 10, 0},
    {20319, K::Label, 7, 158, 70, 10, tHostAccount},  {20320, K::Label, 80, 158, 193, 10, 0},
    {20321, K::Label, 7, 170, 70, 10, tHostProgram},  {20322, K::Label, 80, 170, 193, 10, 0},
    {20323, K::Label, 7, 182, 70, 10, tHostSession},  {20324, K::Label, 80, 182, 60, 10, 0},
    {IDC_STATIC, K::Label, 145, 182, 65, 10, tSessionNumber}, {20325, K::Label, 213, 182, 60, 10, 0},
    {20313, K::Label, 7, 194, 70, 10, tConnectedFor}, {20314, K::Label, 80, 194, 193, 10, 0},
    {20331, K::Label, 7, 206, 70, 10, tLinkKind},     {20332, K::Label, 80, 206, 193, 10, 0},
    {20326, K::Label, 7, 218, 70, 10, tServer},       {20327, K::Label, 80, 218, 193, 20, 0},
    {20333, K::Label, 7, 240, 70, 10, tServerMode},   {20328, K::Label, 80, 240, 193, 10, 0},
    {20305, K::Label, 7, 254, 266, 10, 0},
    {20306, K::Button, 7, 269, 66, 14, tWebUpdate},
    {31000, K::Button, 76, 269, 56, 14, tWebSite},
    {1000, K::Button, 135, 269, 84, 14, tHostFeatures},
    {1, K::DefButton, 223, 269, 50, 14, tOk},
};

// Joins two tables at compile time, the first one's controls in front, so that the common part is
// written once. The sizes are deduced from the arrays: 9 common and 4 own controls give 13.
template <size_t A, size_t B> constexpr std::array<DlgItem, A + B> join(const DlgItem (&a)[A], const DlgItem (&b)[B])
{
    std::array<DlgItem, A + B> out{};
    for (size_t i = 0; i < A; ++i)
        out[i] = a[i];
    for (size_t i = 0; i < B; ++i)
        out[A + i] = b[i];
    return out;
}

constexpr auto kAbout = join(kAboutCommon, kAboutOwn);
constexpr auto kAboutConnected = join(kAboutCommon, kAboutConnectedOwn);

// The About forms are checked after joining, since an id could be unique in each part and still
// occur in both. An id added to the common part is thus compared with the own controls of both
// forms.
static_assert(controlIdsAreUnique(kAbout) && controlIdsAreUnique(kAboutConnected) && controlIdsAreUnique(kBmpTest) &&
              controlIdsAreUnique(kKeys));

// Each row gives the template number, caption text, width, height and controls. The numbers are
// those the classes pass to CTemplateDlg, such as 242 for CUnsuppDlg. Caption 0 leaves the title
// to the dialog's code, as with CVersionInput. A further row needs the array's count raised, or
// the build fails.
constexpr std::array<DlgTemplate, 13> kTemplates = {{
    {30740, tProduct, 240, 120, kTipOfDay},
    {243, 0, 220, 80, kNumberInput},
    {30751, 0, 220, 80, kTextInput},
    {30741, 0, 220, 95, kVersionInput},
    {208, tChoose, 200, 140, kPickList},
    {209, tChoose, 200, 140, kPickTree},
    {242, tUnsupported, 260, 150, kUnsupported},
    {119, tSpecialKeys, 230, 130, kKeys},
    {188, tSupport, 180, 75, kSupport},
    {260, tPasteTest, 240, 85, kPasteTest},
    {238, tBmpTest, 260, 170, kBmpTest},
    {122, tAboutCaption, 280, 160, kAbout},
    {100, tAboutCaption, 280, 290, kAboutConnected},
}};

} // namespace

void RegisterDialogStrings()
{
    static std::once_flag once;
    // Each user of the texts can call this without knowing whether another has done so. A thread
    // arriving during the first call waits until the tables are registered; if that call throws,
    // the next one tries again.
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "shell dialogs", kStrings);
        // The tables have static storage, so they last as long as the program.
        AddDialogTemplates(kTemplates);
    });
}

} // namespace app::ui
