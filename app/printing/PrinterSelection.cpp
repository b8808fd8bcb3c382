// The program's printer selection; see PrinterSelection.h.
#include "app/printing/PrinterSelection.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"
#include "shell/SettingsIo.h"
#include "shell/ShellStrings.h"
#include "app/printing/PrinterList.h"

#include "platform/resources.h"
#include "support/CMsgDlg.h"
#include "support/MachineId.h"
#include "support/MsgBoxes.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace app::ui {

namespace {

using platform::resources::StringEntry;

// Holds the chosen printer as two optionals, its settings and its names, and moves them between
// the settings store, the printer list and the print status line. LoadPrinterSettings only parks
// the stored printer keys in m_unsettled; settle() turns them into a selection later, so methods
// that read or change the selection call it first. Settings asked for a printer go through
// SetupPrtConfig, which lays them over the printer's own and lets the printer list correct them.
// With nothing selected, UpdatePrinterSelection fills the pair from the default printer.
constexpr StringEntry kPrinterStrings[] = {
    {ids::kPrintStatus, "Printing page %1 on '%4'..."},
    {ids::kPrintStatusCancel, "Press Cancel to stop printing."},
    {ids::kNoPrinter, "No printer is installed. Add one in the system's printer settings."},
};
// Texts are looked up by id, so two entries with the same id stop the build here.
static_assert(platform::resources::idsAreUnique(kPrinterStrings));

struct FamilySection {
    int version;
    std::string_view section;
};
// Families 1 and 2 share a section and so share a stored printer. A version outside the table gets
// kAnyFamily: 3 gives "Printer WinNT", 7 gives "Printer".
constexpr FamilySection kFamilySections[] = {{1, "Printer Win95"}, {2, "Printer Win95"}, {3, "Printer WinNT"}};
constexpr std::string_view kAnyFamily = "Printer";

// DocumentProperties' answer for a settings block that was taken.
constexpr const char *kIdOk = "IDOK";

// Keeps at most kNameSize - 1 bytes, which leaves room for the ending zero in a fixed name field
// of kNameSize.
std::string cutDeviceName(std::string_view name)
{
    return std::string(name.substr(0, std::min(name.size(), DevMode::kNameSize - 1)));
}

} // namespace

void RegisterPrinterStrings()
{
    // The printer list registers these texts too before its own message, so repeated calls must
    // add them only once.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "printer selection", kPrinterStrings);
    });
}

std::string_view PrinterSection(int winVersion)
{
    for (const FamilySection &f : kFamilySections)
        if (f.version == winVersion)
            return f.section;
    return kAnyFamily;
}

// The store, the printer list and the driver flag are held by reference and must outlive the
// selection; loading writes the flag back to its owner.
PrinterSelection::PrinterSelection(CSettingsStore &store, PrinterList &printers, bool &binaryPrtDriver)
    : m_bBinaryPrtDriver(binaryPrtDriver), m_store(store), m_printers(printers)
{
}

bool PrinterSelection::SetupPrtConfig(const DevMode *src, std::string_view device, DevMode *copy)
{
    // Loaded keys go in first, or they would later replace what is merged here. When settle()
    // itself is the caller, m_unsettled is already empty and this returns at once.
    settle();
    const std::string name(device);
    // CUPS has no access rights per open: "Printer_ALL_Access" changes nothing here.
    std::optional<DevMode> mode = m_printers.defaults(name);
    if (theDebug.m_bTrace)
        CDebug::TrzPrintf(theDebug, "\nOpenPrinter(%s)-bRc=%s", name.c_str(), mode ? "TRUE" : "FALSE");
    // The printer's own settings are the base, so fields that src does not carry keep the
    // printer's values.
    if (mode && src) {
        DevMode asked = *mode;
        MergeDevModeFields(asked, *src);
        mode = m_printers.apply(name, asked);
        if (theDebug.m_bTrace)
            CDebug::TrzPrintf(theDebug, "\n(3)DocumentProperties-lFlag=%s", mode ? kIdOk : "-1");
    }
    // Reached both when the printer is not found and when apply() gives nothing. m_devMode is
    // assigned only further down, so the selection's settings survive the failure.
    if (!mode) {
        // The error's text, shown as every program box is (traced, with the box time-out).
        std::string text;
        ShowLastError(ENODEV, ("SetupPrtConfig(" + name + ")").c_str(), false, false, &text);
        QWSMessageBox(text, msgbox::kOk | msgbox::kIconInformation);
        return false;
    }
    if (copy)
        *copy = *mode;
    // Only settings merged for the selection become its own: the defaults of some printer
    // asked by name must not sit beside another printer's names.
    if (src)
        m_devMode = *mode;
    return true;
}

void PrinterSelection::UpdatePrinterSelection()
{
    // The names alone decide whether something is selected.
    if (m_devNames)
        return;
    if (std::optional<DevNames> names = m_printers.defaultPrinter()) {
        // Names and settings are taken together or not at all, so a default printer that cannot
        // give its settings leaves the selection empty.
        if (std::optional<DevMode> mode = m_printers.defaults(names->device)) {
            m_devNames = std::move(names);
            m_devMode = std::move(mode);
        }
    }
}

std::string PrinterSelection::GetPrinterName()
{
    settle();
    UpdatePrinterSelection();
    return m_devNames ? m_devNames->device : std::string();
}

std::optional<DevMode> PrinterSelection::GetPrinterDevMode()
{
    settle();
    UpdatePrinterSelection();
    if (!m_devMode || !m_devNames)
        return std::nullopt;
    const DevMode current = *m_devMode;
    DevMode merged;
    // Since src is given, this also makes the merged result the selection's settings, not just the
    // returned copy. The device view points into m_devNames, which settle() may replace, so
    // settling has to come before this call.
    if (!SetupPrtConfig(&current, m_devNames->device, &merged))
        return std::nullopt;
    return merged;
}

std::optional<DevMode> PrinterSelection::GetPrinterDefaultDevMode(std::string_view device)
{
    DevMode mode;
    if (!SetupPrtConfig(nullptr, device, &mode))
        return std::nullopt;
    return mode;
}

bool PrinterSelection::SelectPrinter(std::string_view device)
{
    // True here means only that the dialog was run, even if it was cancelled.
    if (device.empty()) {
        OnFilePrintSetup();
        return true;
    }
    settle();
    const std::optional<DevMode> own = m_printers.defaults(device);
    const std::optional<DevNames> names = m_printers.names(device);
    // The printer's own settings are passed as src on purpose: with a null src they would not
    // become the selection's. A printer without settings stops at the first test, before
    // SetupPrtConfig could show a message.
    if (!own || !SetupPrtConfig(&*own, device, nullptr) || !names)
        return false;
    m_devNames = names;
    return true;
}

void PrinterSelection::OnFilePrintSetup()
{
    // The dialog starts from the default printer when nothing is selected; taking it is no change.
    settle();
    UpdatePrinterSelection();
    const std::optional<DevMode> oldMode = m_devMode;
    const std::optional<DevNames> oldNames = m_devNames;
    // The dialog edits copies, so Cancel leaves the selection as it was.
    DevMode mode = m_devMode.value_or(DevMode{});
    DevNames names = m_devNames.value_or(DevNames{});
    if (m_printers.runSetupDialog(mode, names)) {
        m_devMode = mode;
        m_devNames = names;
    }
    // Compares values, so accepting the dialog without a change does not report one.
    if ((m_devMode != oldMode || m_devNames != oldNames) && hooks.setupChanged)
        hooks.setupChanged();
}

std::string PrinterSelection::sectionToRead(const std::string &file) const
{
    const std::string family(PrinterSection(WhatWinVersion()));
    // "wDevice" alone picks the section for the whole file, so keys of two sections are not mixed.
    // For family 3 without that key under "Printer WinNT", everything is read from "Printer".
    return SettingsIo(m_store, family, file).has("wDevice") ? family : std::string(kAnyFamily);
}

PrinterSelection::StoredPrinter PrinterSelection::readStored(const std::string &file) const
{
    const SettingsIo f(m_store, sectionToRead(file), file);
    // The order must follow StoredPrinter's fields. The first five have the same type, so a swap
    // would still compile.
    return {f.text("wDevice"), f.text("wDriver"), f.text("wOutput"), f.text("NewPrtDM"), f.text("PrtDM"), f.number("wDefault")};
}

// True with an empty out means that no printer is stored; false means that the stored one gave no
// settings.
bool PrinterSelection::devModeOf(const StoredPrinter &stored, std::optional<DevMode> &out)
{
    out.reset();
    if (!stored.device)
        return true;
    std::optional<DevMode> mode = GetPrinterDefaultDevMode(*stored.device);
    if (!mode)
        return false;
    mode->dmDeviceName = cutDeviceName(*stored.device);
    // The old form is read only when the new one is missing or does not parse.
    if (!stored.newForm || !ParseNewPrtDM(*stored.newForm, *mode))
        if (stored.oldForm)
            ParseOldPrtDM(*stored.oldForm, *mode);
    out = std::move(mode);
    return true;
}

void PrinterSelection::LoadPrinterSettings(const std::string &file)
{
    if (!hooks.hasMainWindow || !hooks.hasMainWindow())
        return;
    // Keys loaded before and not used yet are applied first, as they were read.
    settle();
    m_unsettled = readStored(file);
    const SettingsIo f(m_store, sectionToRead(file), file);
    // An older "Frame Info" key may have set the driver choice already; a missing key keeps it.
    m_bBinaryPrtDriver = f.yes("BinaryPrtDriver", m_bBinaryPrtDriver);
    // These switches need no printer, so they are read at once. A missing key resets them to these
    // defaults.
    m_bMinPrtProgress = f.yes("MinPrtProgress", false);
    m_bPrtProgressEnabled = f.yes("PrtProgressEnabled", true);
}

void PrinterSelection::settle()
{
    if (!m_unsettled)
        return;
    const StoredPrinter stored = std::move(*m_unsettled);
    // Emptied before anything else runs, because devModeOf and SetupPrtConfig call settle() again
    // and would otherwise recurse without end.
    m_unsettled.reset();
    // Gives the names that stand in for stored keys that are missing; without names the loaded
    // settings are not applied.
    UpdatePrinterSelection();
    std::optional<DevMode> loaded;
    devModeOf(stored, loaded);
    if (loaded && m_devNames) {
        DevNames names{stored.driver.value_or(m_devNames->driver), stored.device.value_or(m_devNames->device),
                       stored.output.value_or(m_devNames->output), m_devNames->defaultFlags};
        const uint32_t isDefault = stored.isDefault.value_or(1);
        // The new names follow only once the settings are taken, so a failure keeps the previous
        // names too.
        if (SetupPrtConfig(&*loaded, names.device, nullptr)) {
            // Only bit 0 comes from the file, and a missing key counts as 1. Flags 3 with a stored
            // 0 become 2.
            names.defaultFlags = uint16_t((m_devNames->defaultFlags & ~1u) | (isDefault & 1u));
            m_devNames = std::move(names);
        }
    }
}

const std::optional<DevMode> &PrinterSelection::devMode()
{
    // With no keys waiting, this does not fall back to the default printer as GetPrinterDevMode
    // does, so the result may be none.
    settle();
    return m_devMode;
}

const std::optional<DevNames> &PrinterSelection::devNames()
{
    settle();
    return m_devNames;
}

void PrinterSelection::SavePrinterSettings(const std::string &file, bool withExtras)
{
    // Without this, a save soon after a load would write the earlier selection instead of the
    // loaded one.
    settle();
    // Writes to the family's own section even if the keys were read from "Printer"; once "wDevice"
    // is there, later loads read this section.
    SettingsIo f(m_store, std::string(PrinterSection(WhatWinVersion())), file);
    if (m_devMode) {
        f.write("dmDeviceName", m_devMode->dmDeviceName);
        f.write("NewPrtDM", FormatNewPrtDM(*m_devMode));
        // The old form would otherwise stay beside the new one with outdated settings.
        f.remove("PrtDM");
    }
    if (m_devNames) {
        f.write("wDriver", m_devNames->driver);
        f.write("wDevice", m_devNames->device);
        f.write("wOutput", m_devNames->output);
        f.write("wDefault", std::to_string(m_devNames->defaultFlags & 1));
    }
    if (withExtras) {
        f.writeYesNo("BinaryPrtDriver", m_bBinaryPrtDriver);
        f.writeYesNo("MinPrtProgress", m_bMinPrtProgress);
        f.writeYesNo("PrtProgressEnabled", m_bPrtProgressEnabled);
    }
}

void PrinterSelection::SetPrintStatusText(unsigned id)
{
    m_strPrintStatusFmt = std::string(platform::resources::text(id));
    // Other status texts get the cancel hint as a second line.
    if (id != ids::kPrintStatus)
        if (const auto cancel = platform::resources::findText(ids::kPrintStatusCancel))
            m_strPrintStatusFmt.append("\n").append(*cancel);
}

void PrinterSelection::ShowPrintStatus(int n)
{
    if (!m_pMsgDlg)
        return;
    settle();
    const DevNames names = m_devNames.value_or(DevNames{});
    // The order fixes the placeholders: for page 3 on device Lab, kPrintStatus gives "Printing
    // page 3 on 'Lab'...".
    std::string text = fillText(m_strPrintStatusFmt, {std::to_string(n), names.driver, names.output, names.device});
    if (CMsgDlg::AreMsgsEnabled()) {
        m_pMsgDlg->GenericDispMsg(text);
        return;
    }
    // A title is a single line, so the break before the cancel hint becomes a space.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    if (hooks.setTitle)
        hooks.setTitle(text);
}

} // namespace app::ui
