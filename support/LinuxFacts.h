// The Linux answers to the questions the program once asked Windows: login session, remote
// login, user and host, network adapter address, operating-system release, machine id and the
// keyboard layouts. One place, so every fixed answer is written down once.
#pragma once

#include "support/QscInetExport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace support::linux_facts {

// The kernel's login session (/proc/self/sessionid; 4294967295 means none), else a numeric
// $XDG_SESSION_ID.
QSC_INET_API std::optional<uint32_t> loginSessionId();
// An SSH login: $SSH_CONNECTION or $SSH_CLIENT is set.
QSC_INET_API bool isRemoteLogin();
// The client's IPv4 address of an SSH login (first field of $SSH_CONNECTION / $SSH_CLIENT).
QSC_INET_API std::optional<std::array<uint8_t, 4>> remoteClientIPv4();
QSC_INET_API std::string remoteClientName();

QSC_INET_API std::string userName();
// The user's full name: the first field of the account's comment (GECOS); empty when none.
QSC_INET_API std::string userFullName();
QSC_INET_API std::string hostName();
QSC_INET_API std::string executablePath();
QSC_INET_API std::string currentFolder();

// The address of the first network adapter that has one, adapters with a device first, then
// by name; loopback and all-zero addresses do not count. /sys/class/net/<name>/address.
QSC_INET_API std::optional<std::array<uint8_t, 6>> adapterAddress();

// /etc/os-release: PRETTY_NAME (else NAME), empty when unreadable.
QSC_INET_API std::string osPrettyName();
// Kernel release numbers from uname: major, minor, patch.
struct KernelVersion {
    unsigned major = 0, minor = 0, patch = 0;
};
QSC_INET_API std::optional<KernelVersion> kernelVersion();
// The first 32 bits of /etc/machine-id (else /var/lib/dbus/machine-id); nothing when missing.
QSC_INET_API std::optional<uint32_t> machineIdSerial();

// Layout names of a comma list such as "us,es" (XKB's form), lower-cased, empty ones dropped.
QSC_INET_API std::vector<std::string> splitLayoutList(const std::string &list);
// The session's active XKB layout: the first of $XKB_DEFAULT_LAYOUT; nothing when unset.
QSC_INET_API std::optional<std::string> activeXkbLayout();
// The machine's configured layouts: XKBLAYOUT of the given keyboard file (Debian's
// /etc/default/keyboard), in order.
QSC_INET_API std::vector<std::string> configuredXkbLayouts(const std::string &keyboardFile = "/etc/default/keyboard");

} // namespace support::linux_facts
