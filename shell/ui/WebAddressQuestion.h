// The question before a web address that outside words chose (a host program, a host's help
// page) opens in the desktop's browser: it names the site the browser will really go to.
#pragma once

#include <optional>
#include <string>

namespace app::ui {

// What the user is asked to open: the scheme and host (and port) as the browser will take
// them, without control characters, so that a user part or a text of the host's making cannot
// pass for another host. The host is shown in its ASCII form (punycode), and beside it the
// letters a browser may show when that form stands for anything but plain ASCII, so that a
// look-alike letter of another alphabet cannot pass for the site it imitates. None for an
// address that names no host.
std::optional<std::string> WebAddressShown(const std::string &address);

// Asks the user (a question the host raised) and opens the address in the desktop's browser on
// Open; false when the address names no host, the user refuses or the browser cannot be started.
bool AskToOpenWebAddress(const std::string &address);

} // namespace app::ui
