// The session dialogs' texts and template tables; see SessionDialogs.h.
#include "connection/ui/SessionDialogs.h"

#include "shell/ui/DialogTemplate.h"

#include "platform/resources.h"

#include <array>
#include <mutex>

namespace connection::ui {

namespace {

using app::ui::DlgItem;
using app::ui::DlgTemplate;
using app::ui::IDC_STATIC;
using platform::resources::StringEntry;
using K = app::ui::DlgCtl;

// Texts of the controls and captions, numbered from 63410.
enum : unsigned {
    tResolveCaption = 63410, tCancel, tOk, tHelp, tRetry, tServer, tRefresh, tAutoBrowse, tShowRecent, tRecent,
    tComSettings, tSpecHelp, tDwmOrUdpCaption, tDwmOrUdpText, tUdpChoice, tTcpChoice, tServerFailedCaption,
    tTryAgainOn, tDefaultPort, tEncrCaption, tEnable, tAlgorithm, tQwsXe, tDes, tTripleDes, tAes, tUseKeyFile,
    tLocalKeyFile, tHostKeyPath, tHostFileName, tBrowse, tNew, tDefault, tDwmCaption, tDwmSupport, tObjects,
    tObjectsComplete, tObjectsMsgBox, tNewSound, tImages, tErrorPrompt, tWarningPrompt, tAutoColumns, tCacheFolder,
    tCacheOff, tMruCaption
};

constexpr StringEntry kStrings[] = {
    {ids::kConnectTitle, "Connect to a host"},
    {ids::kResolving, "Looking up the host name"},
    {ids::kResolveFailed, "The name could not be resolved (error %1: %2)."},
    {ids::kServerNotFound, "No host server was found for \"%1\"."},
    {ids::kServerFailedText, "The host server %1 [%2] did not answer on port %3."},
    {ids::kClassicPortChoice, "the Hostgate server port %1"},
    {ids::kQWindowsPortChoice, "the Q-Windows server port %1"},
    {ids::kEncryptionNeedsTcp, "The links are encrypted only when the service channel is TCP, and the advanced "
                               "values choose UDP.\nChoose TCP there?"},
    {ids::kAcceptKeyFile, "Use the key file %1 from now on?\nThe host must find the same file as %2; copy %3 "
                          "there yourself over a safe way."},
    {ids::kCopyKeyFile, "Copy the key file %1 to the host as %2 over this encrypted link, and use %3 from now on?"},
    {ids::kKeyFileMissing, "The key file %1 does not exist.\nMake a new key file %2?"},
    {ids::kNoKeyFileNamed, "No key file is named.\nMake a new key file?"},
    {ids::kKeyFileFilter, "Key files (*.qef *.QEF);;All Files (*)"},
    {ids::kChooseAlgorithm, "Choose the encryption algorithm."},
    {tEncrCaption, "Encryption"},
    {tEnable, "&Encrypt the links to the host"},
    {tAlgorithm, "Algorithm"},
    {tQwsXe, "QWS_XE (the program's own)"},
    {tDes, "DES"},
    {tTripleDes, "Triple DES"},
    {tAes, "AES-256"},
    {tUseKeyFile, "Take the key from a key &file"},
    {tLocalKeyFile, "Key file on this computer:"},
    {tHostKeyPath, "Host folder of the key file:"},
    {tHostFileName, "The host finds it as:"},
    {tBrowse, "&Browse..."},
    {tNew, "&New..."},
    {tDefault, "&Default"},
    {428, "The change takes effect at the next connection."},
    {441, "The remote GUI needs the Q-Windows server: the port changes to %1 (it was %2).\nStore the new port in "
          "the profile?"},
    {442, "Without the remote GUI the port changes to the Hostgate server's %1 (it was %2).\nStore the new port in "
          "the profile %3?"},
    {tDwmCaption, "Remote GUI"},
    {tDwmSupport, "&Remote GUI support"},
    {tObjects, "Host forms may use"},
    {tObjectsComplete, "&all window objects"},
    {tObjectsMsgBox, "&message boxes only"},
    {tNewSound, "&Sound"},
    {tImages, "&Images"},
    {tErrorPrompt, "Ask on remote-GUI &errors"},
    {tWarningPrompt, "Ask on remote-GUI &warnings"},
    {tAutoColumns, "Detect the &columns of host forms"},
    {tCacheFolder, "Cache folder of host files:"},
    {tCacheOff, "&No cache"},
    {tResolveCaption, "Host Name"},
    {tCancel, "Cancel"},
    {tOk, "OK"},
    {tHelp, "&Help"},
    {tRetry, "&Retry"},
    {tServer, "Host server:"},
    {tRefresh, "Re&fresh"},
    {tAutoBrowse, "&Browse the local networks automatically"},
    {tShowRecent, "Show recent &connections when this opens"},
    {tRecent, "Rec&ent..."},
    {tComSettings, "C&OM Settings..."},
    {tSpecHelp, "Choose a server, or type [account[:password]@]host[:port] or COMn. A password given on a "
                "command line can be read by every user of this computer: give only the account there."},
    {tDwmOrUdpCaption, "Remote GUI"},
    {tDwmOrUdpText, "The profile's link is UDP, but the remote GUI needs a TCP link."},
    {tUdpChoice, "&UDP, without the remote GUI"},
    {tTcpChoice, "&TCP, with the remote GUI"},
    {tServerFailedCaption, "Host Server Not Found"},
    {tTryAgainOn, "Try again on:"},
    {tDefaultPort, "Default server port"},
    {tMruCaption, "Recent Connections"},
    {ids::kMruHeaderFirst, "#"},
    {ids::kMruHeaderFirst + 1, "Host"},
    {ids::kMruHeaderFirst + 2, "Address"},
    {ids::kMruHeaderFirst + 3, "Port"},
    {ids::kMruHeaderFirst + 4, "Account"},
    {ids::kMruHeaderFirst + 5, "Phone book or URL"},
    {ids::kMruHeaderFirst + 6, "Last used"},
    {ids::kMruHeaderFirst + 7, "Connections"},
    {ids::kMruHeaderFirst + 8, "Version"},
};
static_assert(platform::resources::idsAreUnique(kStrings));

constexpr DlgItem kResolve[] = {
    {1117, K::Label, 7, 7, 200, 10, 0},
    {1118, K::Label, 7, 20, 200, 10, 0},
    {1036, K::Label, 7, 36, 200, 10, 0},
    {app::ui::IDCANCEL, K::DefButton, 82, 52, 50, 14, tCancel},
};

constexpr DlgItem kDwmOrUdp[] = {
    {IDC_STATIC, K::Label, 7, 7, 206, 20, tDwmOrUdpText},
    {1039, K::Radio, 14, 32, 199, 10, tUdpChoice},
    {1040, K::Radio, 14, 45, 199, 10, tTcpChoice},
    {app::ui::IDOK, K::DefButton, 109, 64, 50, 14, tOk},
    {app::ui::IDCANCEL, K::Button, 163, 64, 50, 14, tCancel},
};

constexpr DlgItem kServerFailed[] = {
    {1236, K::Label, 7, 7, 226, 20, ids::kServerFailedText},
    {1264, K::Label, 7, 32, 226, 10, tTryAgainOn},
    {1039, K::Radio, 14, 45, 219, 10, ids::kClassicPortChoice},
    {1040, K::Radio, 14, 58, 219, 10, ids::kQWindowsPortChoice},
    {4, K::DefButton, 129, 77, 50, 14, tRetry},
    {app::ui::IDCANCEL, K::Button, 183, 77, 50, 14, tCancel},
};

constexpr DlgItem kConnect[] = {
    {IDC_STATIC, K::Label, 7, 9, 60, 10, tServer},
    {1026, K::ComboEdit, 70, 7, 170, 14, 0},
    {6, K::Button, 244, 7, 50, 14, tRefresh},
    {IDC_STATIC, K::Label, 70, 25, 224, 28, tSpecHelp},
    {1241, K::Check, 7, 57, 287, 10, tAutoBrowse},
    {1242, K::Check, 7, 70, 287, 10, tShowRecent},
    {IDC_STATIC, K::Group, 7, 84, 287, 40, tDefaultPort},
    {1039, K::Radio, 14, 96, 270, 10, ids::kClassicPortChoice},
    {1040, K::Radio, 14, 109, 270, 10, ids::kQWindowsPortChoice},
    {5059, K::Button, 7, 132, 60, 14, tRecent},
    {5058, K::Button, 71, 132, 70, 14, tComSettings},
    {app::ui::IDOK, K::DefButton, 154, 132, 44, 14, tOk},
    {app::ui::IDCANCEL, K::Button, 202, 132, 44, 14, tCancel},
    {app::ui::IDHELP, K::Button, 250, 132, 44, 14, tHelp},
};

constexpr DlgItem kEncryption[] = {
    {1239, K::Check, 7, 7, 266, 10, tEnable},
    {1039, K::Group, 7, 21, 266, 36, tAlgorithm},
    {1254, K::Radio, 14, 32, 120, 10, tQwsXe},
    {1255, K::Radio, 140, 32, 120, 10, tDes},
    {1256, K::Radio, 14, 44, 120, 10, tTripleDes},
    {1257, K::Radio, 140, 44, 120, 10, tAes},
    {1240, K::Check, 7, 63, 266, 10, tUseKeyFile},
    {IDC_STATIC, K::Label, 14, 79, 100, 10, tLocalKeyFile},
    {1035, K::Edit, 116, 77, 157, 12, 0},
    {1000, K::Button, 116, 92, 50, 14, tBrowse},
    {1002, K::Button, 170, 92, 50, 14, tNew},
    {IDC_STATIC, K::Label, 14, 113, 100, 10, tHostKeyPath},
    {1036, K::Edit, 116, 111, 103, 12, 0},
    {1001, K::Button, 223, 110, 50, 14, tDefault},
    {IDC_STATIC, K::Label, 14, 129, 100, 10, tHostFileName},
    {1037, K::Label, 116, 129, 157, 10, 0},
    {app::ui::IDOK, K::DefButton, 169, 147, 50, 14, tOk},
    {app::ui::IDCANCEL, K::Button, 223, 147, 50, 14, tCancel},
};

constexpr DlgItem kRemoteGui[] = {
    {1159, K::Check, 7, 7, 266, 10, tDwmSupport},
    {IDC_STATIC, K::Group, 7, 21, 266, 36, tObjects},
    {1038, K::Radio, 14, 32, 250, 10, tObjectsComplete},
    {1039, K::Radio, 14, 44, 250, 10, tObjectsMsgBox},
    {1205, K::Check, 7, 62, 130, 10, tNewSound},
    {1207, K::Check, 140, 62, 133, 10, tImages},
    {1160, K::Check, 7, 76, 266, 10, tErrorPrompt},
    {1161, K::Check, 7, 89, 266, 10, tWarningPrompt},
    {1258, K::Check, 7, 102, 266, 10, tAutoColumns},
    {IDC_STATIC, K::Label, 7, 120, 266, 10, tCacheFolder},
    {1203, K::Edit, 7, 132, 212, 12, 0},
    {5059, K::Button, 223, 131, 50, 14, tDefault},
    {1237, K::Check, 7, 149, 266, 10, tCacheOff},
    {app::ui::IDOK, K::DefButton, 169, 166, 50, 14, tOk},
    {app::ui::IDCANCEL, K::Button, 223, 166, 50, 14, tCancel},
};

constexpr DlgItem kRecentConnections[] = {
    {1246, K::Tree, 7, 7, 446, 150, 0},
    {app::ui::IDOK, K::DefButton, 349, 163, 50, 14, tOk},
    {app::ui::IDCANCEL, K::Button, 403, 163, 50, 14, tCancel},
};

static_assert(app::ui::controlIdsAreUnique(kConnect) && app::ui::controlIdsAreUnique(kEncryption) &&
              app::ui::controlIdsAreUnique(kRemoteGui));

constexpr std::array<DlgTemplate, 7> kTemplates = {{
    {30750, tMruCaption, 460, 184, kRecentConnections},
    {216, tDwmCaption, 280, 187, kRemoteGui},
    {254, tEncrCaption, 280, 168, kEncryption},
    {227, tResolveCaption, 214, 72, kResolve},
    {248, tDwmOrUdpCaption, 220, 84, kDwmOrUdp},
    {245, tServerFailedCaption, 240, 97, kServerFailed},
    {104, ids::kConnectTitle, 301, 152, kConnect},
}};

} // namespace

void RegisterSessionDialogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "session dialogs", kStrings);
        app::ui::AddDialogTemplates(kTemplates);
    });
}

} // namespace connection::ui
