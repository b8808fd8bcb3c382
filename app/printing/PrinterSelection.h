// The program's printer selection (the device settings and names the session, the preferences
// and the print spooler print with): kept in the settings per Windows family, rebuilt for the
// stored printer with the stored settings merged into the printer's own, changed by the print
// set-up dialog, and the print status texts. The printers come from a PrinterList. The stored
// keys are read when the settings are loaded; the printer system (its plugin, the print
// server) is asked about them only when the selection is first used, so a start does not
// wait for it.
#pragma once

#include "app/printing/DevMode.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CMsgDlg;

namespace app {
class CSettingsStore;
}

namespace app::ui {

class PrinterList;

namespace ids {
inline constexpr unsigned kPrintStatus = 62026, kPrintStatusCancel = 62066, kNoPrinter = 62090;
}
void RegisterPrinterStrings();

// The settings section of the printer keys by the Windows family (WhatWinVersion).
std::string_view PrinterSection(int winVersion);

class PrinterSelection {
public:
    struct Hooks {
        std::function<bool()> hasMainWindow;
        // The print set-up changed the selection: the profile is marked changed and told.
        std::function<void()> setupChanged;
        // The main window's title, which shows the print status while messages are off.
        std::function<void(const std::string &)> setTitle;
    };

    PrinterSelection(CSettingsStore &store, PrinterList &printers, bool &binaryPrtDriver);

    // The printer's own settings, with src's fields merged in when given. With src the result
    // becomes the selection's settings (true); a failure is shown and leaves the selection.
    bool SetupPrtConfig(const DevMode *src, std::string_view device, DevMode *copy);
    std::string GetPrinterName();
    // The selection's settings merged into its printer's own, as a copy; none without one.
    std::optional<DevMode> GetPrinterDevMode();
    // The printer's own settings, which stored ones are read over.
    std::optional<DevMode> GetPrinterDefaultDevMode(std::string_view device);
    // Another printer with its own settings; an empty name runs the print set-up instead.
    bool SelectPrinter(std::string_view device);
    // Command 405.
    void OnFilePrintSetup();

    void SavePrinterSettings(const std::string &file, bool withExtras);
    void LoadPrinterSettings(const std::string &file);

    void SetPrintStatusText(unsigned id);
    // The status format takes the page (%1), the printer's driver (%2), output (%3) and name (%4).
    void ShowPrintStatus(int n);

    const std::optional<DevMode> &devMode();
    const std::optional<DevNames> &devNames();

    Hooks hooks;
    bool &m_bBinaryPrtDriver;
    bool m_bMinPrtProgress = false;
    bool m_bPrtProgressEnabled = true;
    std::string m_strPrintStatusFmt;
    // The print progress dialog while printing runs.
    CMsgDlg *m_pMsgDlg = nullptr;

private:
    // A file's printer keys, as they were when the settings were loaded.
    struct StoredPrinter {
        std::optional<std::string> device, driver, output, newForm, oldForm;
        std::optional<uint32_t> isDefault;
    };
    StoredPrinter readStored(const std::string &file) const;
    bool devModeOf(const StoredPrinter &stored, std::optional<DevMode> &out);
    // Applies the loaded keys left for the selection's first use.
    void settle();
    // The default printer when nothing is selected yet.
    void UpdatePrinterSelection();
    // The family's section, or "Printer" when the file keeps no printer there.
    std::string sectionToRead(const std::string &file) const;

    CSettingsStore &m_store;
    PrinterList &m_printers;
    std::optional<DevMode> m_devMode;
    std::optional<DevNames> m_devNames;
    std::optional<StoredPrinter> m_unsettled;
};

} // namespace app::ui
