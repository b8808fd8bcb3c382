/*
 * Gives a session its serial line: a CSerial that keeps its settings in the program's settings
 * store and turns to this object for error messages and the settings dialog, which is refused
 * here.
 */
#include "app/ui/SerialSessionLine.h"

#include "app/CSettingsStore.h"
#include "app/QWSMessageBox.h"

namespace app::ui {
namespace {

constexpr unsigned kIconHand = 0x10;

} // namespace

std::string StoreSettingsLocation::read(std::string_view section, std::string_view key)
{
    std::string out;
    m_store.GetProfileStringEx(section, key, "", out, 4096, {});
    return out;
}

void StoreSettingsLocation::write(std::string_view section, std::string_view key, std::string_view value)
{
    // The caller gets no result, so the message box is the only sign of a failed save.
    if (!m_store.WriteProfileStringEx(section, key, value, {}))
        QWSMessageBox("The settings of " + std::string(section) + " could not be saved.", msgbox::kOk | kIconHand);
}

SerialSessionLine::SerialSessionLine(CSettingsStore &store, platform::TargetId frame, unsigned port)
    : m_settings(store), m_frame(frame)
{
    // The line receives the addresses of m_settings and of this object, so both must outlive it;
    // m_settings is already built at this point.
    m_line = std::make_unique<serial::CSerial>(port, &m_settings, true, *this);
}

void SerialSessionLine::showError(const std::string &report) { QWSMessageBox(report, msgbox::kOk | kIconHand); }

bool SerialSessionLine::runSettingsDialog(unsigned port, serial::DCB &, bool &)
{
    // A session line never asks; the dialog belongs to the port settings command.
    QWSMessageBox("The settings dialog of COM" + std::to_string(port) + " is not available here.", msgbox::kOk);
    return false;
}

} // namespace app::ui
