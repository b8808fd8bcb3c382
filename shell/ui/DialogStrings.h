// The texts and templates of the shell's dialogs: the numbered texts the dialogs show, and the
// template tables (one per dialog) that RegisterDialogStrings adds with them.
#pragma once

namespace app::ui {

namespace ids {
inline constexpr unsigned kVersionFormat = 28, kAboutTitle = 48, kVersionRequired = 494, kReportedVersion = 496,
                          kCompatibilityVersion = 497, kVersionPrompt = 498,
                          kHostServerVersion = 503, kEncryptedWith = 524, kComLink = 565, kProfileInUse = 2002,
                          kFileReplace = 2003, kProfileSaveAsTitle = 2102, kProfileFilter = 2103,
                          kCannotOpenLink = 62064, kQWindowsServer = 437, kHostgateServer = 438, kNoHelpFile = 63001, kProfileNotSaved = 63002,
                          kParseIntRange = 63003, kParseUnsigned = 63004, kServerPort = 627, kServerInstance = 628,
                          kServerPermissions = 629;
}

// Adds the dialogs' texts and templates; safe to call more than once.
void RegisterDialogStrings();

} // namespace app::ui
