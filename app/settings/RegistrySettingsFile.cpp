// The registry settings file; see RegistrySettingsFile.h.
#include "app/settings/RegistrySettingsFile.h"

#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/settings/SettingsStrings.h"

#include "platform/resources.h"
#include "support/AuxFormat.h"
#include "support/LibraryBoxes.h"
#include "support/RegFile.h"

#include <filesystem>
#include <system_error>

namespace app::ui {

namespace {

// Copies the program's registry settings to a file and back, limited to the parts named by a set
// of flags. Both directions first settle the file name, then turn the flags into lists of sections
// to exclude or include, and leave the transfer itself to the registry support code. Import goes
// further: it refuses a file without the program's section, adds exclusions that no flag can lift,
// and reports the values that were left out. The name is passed by reference and may gain an
// extension, so callers see the name really used.
const RegPatterns kProgramList = {"ORVEXWS"};
const RegPatterns kMenuList = {"Menu"};
const RegPatterns kHostList = {"Host", "LastConnData", "LastConnections"};
const RegPatterns kDeviceList = {"COM* Info", "Printer", "Printer Win95"};

// What no import writes, whatever parts it takes: whom the web update trusts and where it goes,
// the diagnostics, the table of running instances, and the link encryption's settings.
const RegPatterns kNeverImported = {"Updates", "Debug", "Running"};
// Values no import writes either: the link encryption's settings, and the user's own rules of
// what a host may do here, which only the user sets, as the allow rules of host-started
// programs: reading the clipboard unasked, the variables a print field may show, the serial
// host link, the working folder, and the host-file cache's folder (which could be pointed at
// the folder transfers or exports use).
const RegPatterns kLeftAsTheyAre = {"EncriptationKey", "Encriptation", "Encryption Algorithm", "Encryption File",
                                    "ORVEX Encr_File Path", "Use Encr_File", "Encrypt Encr_File",
                                    "DWM Clipboard Read", "PrtFieldVariables", "Allow QCOM", "WORK_PATH",
                                    "CACHE_PATH"};

struct TransferLists {
    RegPatterns exclude, include;
};

// Hosts and devices are left out by exclusion, while an inclusion list is used only when the menu
// is the sole part asked for. Flags 15 give two empty lists, 3 excludes the host and device
// sections, and 2 excludes them as well and includes only Menu.
TransferLists listsFor(uint16_t flags)
{
    TransferLists lists;
    if (!(flags & regparts::kHosts))
        lists.exclude.insert(lists.exclude.end(), kHostList.begin(), kHostList.end());
    if (!(flags & regparts::kDevices))
        lists.exclude.insert(lists.exclude.end(), kDeviceList.begin(), kDeviceList.end());
    if (flags == regparts::kMenu)
        lists.include = kMenuList;
    return lists;
}

void showError(const std::string &details)
{
    // The details may start with line breaks; text that is empty or nothing but line breaks shows
    // no box.
    const size_t first = details.find_first_not_of('\n');
    if (first != std::string::npos)
        QWSMessageBox(details.substr(first), msgbox::kOk);
}

} // namespace

bool CheckRegFileName(std::string &name, bool existingFileCheck, bool ask)
{
    if (name.empty())
        return false;
    // Only a dot after the last slash counts as an extension: "a.b/conf" becomes "a.b/conf.reg",
    // while "conf.txt" stays as it is.
    const size_t slash = name.find_last_of('/');
    if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        name += ".reg";
    if (!existingFileCheck || !ask)
        return true;
    std::error_code ec;
    if (!std::filesystem::exists(name, ec))
        return true;
    const uintmax_t size = std::filesystem::file_size(name, ec);
    // An empty file, or one whose size cannot be read, is removed without a question. Otherwise
    // the box starts on its second button, so a stray Enter does not agree to the overwrite.
    if (!ec && size > 0) {
        const std::string question =
            fillText(platform::resources::text(ids::kRegOverwrite), {name, FormatSize("bytes", size, 0, false)});
        if (QWSMessageBox(question, msgbox::kYesNo | msgbox::kDefButton2) != msgbox::kIdYes)
            return false;
    }
    // remove returns false for a file that is already gone, so the second test accepts one that
    // vanished in the meantime and fails only when the file is still there.
    return std::filesystem::remove(name, ec) || !std::filesystem::exists(name, ec);
}

bool IsProgramRegFile(const std::string &name) { return FindOneSection(name, &kProgramList, true); }

bool DetectRegFileParts(const std::string &name, uint16_t &parts)
{
    if (name.empty())
        return false;
    parts = 0;
    if (FindOneSection(name, &kMenuList, true))
        parts |= regparts::kMenu;
    if (FindOneSection(name, &kHostList, true))
        parts |= regparts::kHosts;
    if (FindOneSection(name, &kDeviceList, true))
        parts |= regparts::kDevices;
    if (FindOneSection(name, &kProgramList, false))
        parts |= regparts::kGeneral;
    return true;
}

bool ExportRegFile(std::string &name, uint16_t flags, bool silent, const std::string &app)
{
    // A silent export passes ask as false, so an existing file is neither asked about nor removed
    // here.
    if (!CheckRegFileName(name, true, !silent))
        return false;
    std::string root;
    FormSection(root, {}, app);
    const TransferLists lists = listsFor(flags);
    std::string details;
    if (SaveRegKey(root, name, &lists.exclude, lists.include.empty() ? nullptr : &lists.include, &details,
                   HKEY_USERS))
        return true;
    showError(details);
    return false;
}

bool ImportRegFile(std::string &name, uint16_t flags, uint16_t *partsFound, const std::string &app,
                   const RegImportReload &reload)
{
    if (!CheckRegFileName(name, false, true))
        return false;
    // A foreign file is refused before anything is written.
    if (!IsProgramRegFile(name)) {
        QWSMessageBox(fillText(platform::resources::text(ids::kRegForeign), {name}), msgbox::kOk);
        return false;
    }
    if (partsFound) {
        // The caller gets only the parts that are both in the file and asked for: a file with
        // parts 7 imported with flags 3 reports 3. If the import is refused earlier, partsFound is
        // left untouched.
        uint16_t parts = 0;
        DetectRegFileParts(name, parts);
        *partsFound = parts & flags;
    }
    TransferLists lists = listsFor(flags);
    // Added after the lists made from the flags, so even an import of all parts leaves these
    // sections out.
    lists.exclude.insert(lists.exclude.end(), kNeverImported.begin(), kNeverImported.end());
    std::vector<std::string> leftOut;
    RegImportLimits limits{{}, kLeftAsTheyAre, &leftOut};
    FormSection(limits.key, {}, app);
    std::string details;
    if (!LoadRegKey(name, &lists.exclude, lists.include.empty() ? nullptr : &lists.include, &details, &limits)) {
        showError(details);
        return false;
    }
    if (!leftOut.empty()) {
        std::string list;
        for (const std::string &value : leftOut)
            list += "\n" + value;
        QWSMessageBox("These values of " + name + " were not imported: they decide what a host may do on this PC "
                      "or how the link is encrypted, and only this PC's own settings change them:\n" + list,
                      msgbox::kOk | msgbox::kIconInformation);
    }
    // Runs only after a successful load and after the box above is closed. It gets the flags asked
    // for, not the parts found in the file.
    if (reload)
        reload(flags);
    return true;
}

void ReportRegFileResult(const std::string &name, int direction, uint16_t flags)
{
    // Bit 15 makes the number negative, so 0x8001 shows no box although its general bit is set.
    if (int16_t(flags) < 0)
        return;
    // The widest part decides the wording: flags 5 use the text for all parts because of the host
    // bit, 3 the one for settings, and 2 the one for the menu.
    const unsigned parts = (flags & (regparts::kHosts | regparts::kDevices)) ? ids::kRegPartsAll
                           : (flags & regparts::kGeneral)                    ? ids::kRegPartsSettings
                                                                             : ids::kRegPartsMenu;
    const std::string text =
        fillText(platform::resources::text(direction == 1 ? ids::kRegImported : ids::kRegExported),
                 {name, platform::resources::text(parts), std::to_string(flags)});
    QWSMessageBox(text, msgbox::kOk);
}

} // namespace app::ui
