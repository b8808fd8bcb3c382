// The texts and template tables of the session's dialogs (server choice and connect, name
// resolution, the link choices), added by RegisterSessionDialogs beside the shell's own.
#pragma once

namespace connection::ui {

namespace ids {
inline constexpr unsigned kResolving = 440, kResolveFailed = 451, kServerNotFound = 62021,
                          kConnectTitle = 50, kServerFailedText = 63401, kClassicPortChoice = 63402,
                          kQWindowsPortChoice = 63403, kEncryptionNeedsTcp = 647, kAcceptKeyFile = 648, kCopyKeyFile = 649,
                          kKeyFileMissing = 650, kNoKeyFileNamed = 651, kKeyFileFilter = 63404,
                          kChooseAlgorithm = 63405, kMruHeaderFirst = 20100;
}

// Safe to call more than once.
void RegisterSessionDialogs();

} // namespace connection::ui
