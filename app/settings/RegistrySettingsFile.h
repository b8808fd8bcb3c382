// The program's registry settings copied, whole or in parts, to a ".reg" file and back: the
// main frame's export and import commands and a host program's requests use these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace app::ui {

// Parts of the settings.
namespace regparts {
inline constexpr uint16_t kGeneral = 1, kMenu = 2, kHosts = 4, kDevices = 8, kAll = 15, kSettings = 3;
}

// Empty fails; a last path element without "." gets ".reg". With both flags, an existing
// non-empty file is replaced only when the user says so, and an existing file is deleted.
bool CheckRegFileName(std::string &name, bool existingFileCheck, bool ask);
// The parts a file holds; false without a name.
bool DetectRegFileParts(const std::string &name, uint16_t &parts);
// The file holds this program's settings.
bool IsProgramRegFile(const std::string &name);

// app: the program's key name. Shows the support library's error text on failure.
bool ExportRegFile(std::string &name, uint16_t flags, bool silent, const std::string &app);
// After a successful import: what must be read again for the parts (menu, settings, printers).
// Only the program's own key app and its direct subkeys are written, never the web update's
// trust, the diagnostics, the running instances, the encryption settings or the values that
// widen what a host may do (those the file holds are listed in a box).
using RegImportReload = std::function<void(uint16_t flags)>;
bool ImportRegFile(std::string &name, uint16_t flags, uint16_t *partsFound, const std::string &app,
                   const RegImportReload &reload);
// The result as a plain box; nothing for flags that are negative as a signed 16-bit number.
void ReportRegFileResult(const std::string &name, int direction, uint16_t flags);

} // namespace app::ui
