// The support library's layer over the registry. The system's shared data lives under
// HKEY_USERS ".DEFAULT\Software\QSC\" (one key per application, ".Default" for machine-wide
// defaults, "Products" for installed products); while the mapping switch is on (the default),
// every ".Default\..." path of HKEY_USERS is moved to the same path under HKEY_CURRENT_USER.
#pragma once

#include "support/QscInetExport.h"

#include "platform/registry.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

using HKEY = platform::RegRoot;
inline constexpr HKEY HKEY_CURRENT_USER = platform::RegRoot::CurrentUser;
inline constexpr HKEY HKEY_USERS = platform::RegRoot::Users;

inline constexpr uint32_t REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4, REG_MULTI_SZ = 7;

QSC_INET_API void SetRegChangeUserByCurrentUser(bool on);
// Rewrites ".Default\x" (any case) of HKEY_USERS to "x" of HKEY_CURRENT_USER while the switch
// is on.
QSC_INET_API void RegChangeUserByCurrentUser(std::string &key, HKEY &root);

// ".DEFAULT\Software\QSC\<app>" plus "\<section>" when one is given; the caller's application
// name when app is empty.
QSC_INET_API std::string &FormSection(std::string &out, std::string_view section = {}, std::string_view app = {});
// ".DEFAULT\Software\QSC\<app>\Updates\"
QSC_INET_API std::string &FormUpdatesKey(std::string &out, std::string_view app = {});
// ".DEFAULT\Software\QSC\Products\<platform>\<product>"
QSC_INET_API std::string &FormProductKey(std::string &out, std::string_view platform, std::string_view product);

// Reads a value into buffer (zero-filled over length first). length is in: the buffer size,
// out: the data length (or the length needed when the buffer is too small, then false).
QSC_INET_API bool GetRegistryEntry(std::string_view key, std::string_view name, void *buffer,
                                   uint32_t &length, HKEY root = HKEY_USERS);
// Creates the key and writes the value; REG_SZ with length 0 writes the text and its zero.
// A null name deletes the key instead. An empty key does nothing. False when the store could
// not be written (the failure is traced too).
QSC_INET_API bool SetRegistryEntry(std::string_view key, const char *name, const void *data, uint32_t length,
                                   uint32_t type, HKEY root = HKEY_USERS);
// Creates the key (and the keys above it) without values; false when the store refused it.
QSC_INET_API bool CreateRegistryKey(std::string_view key, HKEY root = HKEY_USERS);
QSC_INET_API void RemoveRegistryValue(std::string_view key, const char *name, HKEY root = HKEY_USERS);
// Deletes the key when it has no subkeys.
QSC_INET_API void RemoveRegistrySection(std::string_view key, HKEY root = HKEY_USERS);

QSC_INET_API bool GetZAVDfltEntry(std::string_view name, void *buffer, uint32_t &length);
QSC_INET_API void SetZAVDfltEntry(std::string_view name, const void *data, uint32_t length, uint32_t type);

QSC_INET_API bool GetProductEntry(std::string_view product, std::string_view name, void *buffer, uint32_t &length,
                                  std::string_view app = {});
QSC_INET_API void SetProductEntry(std::string_view product, std::string_view name, const void *data,
                                  uint32_t length, uint32_t type, std::string_view app = {});
QSC_INET_API void RemoveProductEntry(std::string_view product, std::string_view name, std::string_view app = {});

QSC_INET_API void SaveZAVProductEntry(std::string_view name, std::string_view text, std::string_view product,
                                      std::string_view platform);
QSC_INET_API std::string &LoadZAVProductEntry(std::string_view name, std::string &out, std::string_view product,
                                              std::string_view platform);
QSC_INET_API void SaveZAVProductVersion(std::string_view product, uint32_t version, std::string_view platform);
// The stored "Version": decimal, or hexadecimal after "0x"; 0 when missing.
QSC_INET_API uint32_t LoadZAVProductVersion(std::string_view product, std::string_view platform);

// A time stored by SetUpdatesTime ("%d-%m-%Y %H:%M"); false (time unchanged) when unreadable.
QSC_INET_API bool GetUpdatesTime(std::string_view name, time_t &time, std::string_view app = {});
QSC_INET_API void SetUpdatesTime(std::string_view name, std::string_view app = {});
QSC_INET_API std::string &GetDownloadFolder(std::string &out, std::string_view app = {});
// Stores the path's folder (up to and with its last '/'; the whole path when it has none).
QSC_INET_API void SetDownloadFolder(std::string_view path, std::string_view app = {}, std::string *out = nullptr);

// Copies the values of the first-level subkeys of the older brand's tree
// HKEY_CURRENT_USER "Software\ZAV\<app>" into "Software\QSC\<app>"; false when it is missing.
QSC_INET_API bool ChangeZAV4QSC(std::string_view app, std::string_view unused = {});
