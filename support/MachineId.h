// Identity of the machine: a 6-byte network id (the network adapter's address, or a stored
// substitute), a 32-bit "disk serial", the Windows class the program's older/newer choices
// consult, and a description of it all for diagnostics.
//
// Linux answers: the version is one fixed answer, Windows NT 6.2 (class 7, "Unknown": every
// caller takes its newest-Windows path), with the real release from /etc/os-release and
// uname in the description; the disk serial is the first 32 bits of /etc/machine-id.
#pragma once

#include "support/QscInetExport.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using NetId = std::array<uint8_t, 6>;

enum WinVersion : int { Win32s = 0, Win95 = 1, Win98 = 2, WinNT = 3, Win2000 = 4, WinME = 5, WinXP = 6, WinUnknown = 7 };

// The fields of the version record the program reads.
struct WinVersionInfo {
    bool extended = false; // the extended record (product type) was had
    uint32_t major = 0, minor = 0, build = 0;
    uint32_t platformId = 0; // 0 Win32s, 1 Windows, 2 NT
    std::string csdVersion;
    uint16_t servicePackMajor = 0, servicePackMinor = 0;
    uint8_t productType = 0; // 1 workstation, 3 server
};

// The class and name of a version record.
QSC_INET_API WinVersion ClassifyWinVersion(const WinVersionInfo &info, std::string *name);
// Every output may be null. True when the version could be had.
QSC_INET_API bool GetWinSystemVersion(int *cls, std::string *description, WinVersionInfo *info,
                                      std::string *majorMinor, std::string *name);
QSC_INET_API int WhatWinVersion();
QSC_INET_API bool GetSessionId(uint32_t *id);
// Appends the machine description (version, disk serial, network id, session).
QSC_INET_API void GetMachineInfo(std::string &text);

// The network id into text (twelve lower-case hex digits) and id, either may be null. False
// only when there is no adapter address and preferStored is off; the stored or substitute
// id is handed out even then.
QSC_INET_API bool _GetMAC(std::string *text, NetId *id, bool preferStored, std::string *trace);
QSC_INET_API bool GetNetSerial(std::string *text, NetId *id);
// The machine's 32-bit serial (the root argument names a Windows drive and is not used);
// 0 when it cannot be read.
QSC_INET_API uint32_t GetDiskSerial(std::string_view root = {});
QSC_INET_API std::string &GetTempFolder(std::string &out);
// The stored id: binary "MAC" of the application's "Host" section.
QSC_INET_API bool LoadHostMAC(NetId &id);
QSC_INET_API void SaveHostMAC(const NetId &id);
