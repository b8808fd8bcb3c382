/*
 * Runs a session's serial line, either on a COM port or on the handle of a modem call, and offers
 * the dialogs for ports and modems. The line object gets this object for its callbacks: pending
 * answers and send times go on to the packet carrier, errors and settings to message boxes and
 * dialogs. The free functions need no open session line; each wraps the settings store in a
 * StoreSettingsLocation and works on the stored values.
 */
#include "app/peripherals/SerialSessionLine.h"

#include "app/settings/ComsToExplore.h"

#include "shell/CSettingsStore.h"
#include "shell/QWSMessageBox.h"
#include "serial/DcbTexts.h"
#include "serial/PortProbe.h"
#include "serial/SerialDevices.h"
#include "serial/modem/ModemList.h"
#include "serial/modem/ui/CModemsDlg.h"
#include "serial/ui/CSerialDlg.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QMessageBox>

namespace app::ui {
namespace {

constexpr unsigned kIconHand = 0x10;

} // namespace

// A missing key reads as empty text, so the caller cannot tell it from a key stored empty.
std::string StoreSettingsLocation::read(std::string_view section, std::string_view key)
{
    std::string out;
    m_store.GetProfileStringEx(section, key, "", out, 4096, {});
    return out;
}

void StoreSettingsLocation::write(std::string_view section, std::string_view key, std::string_view value)
{
    // The caller gets no result: the user sees the failure here and the calling code simply goes
    // on.
    if (!m_store.WriteProfileStringEx(section, key, value, {}))
        QWSMessageBox("The settings of " + std::string(section) + " could not be saved.", msgbox::kOk | kIconHand);
}

SerialSessionLine::SerialSessionLine(CSettingsStore &store, platform::TargetId frame, unsigned port,
                                     terminal::ui::COrvexwsView *view)
    : m_settings(store), m_frame(frame), m_carrier(view, port)
{
    // Built in the body, after the settings and the carrier are set up, because the line gets
    // pointers to this object and its settings and may call back through them.
    m_line = std::make_unique<serial::CSerial>(port, &m_settings, true, *this);
}

// Takes ownership of the call and works on its handle and device. The line gets no port number or
// settings here, and the carrier keeps its block statistics under port 0.
SerialSessionLine::SerialSessionLine(CSettingsStore &store, platform::TargetId frame,
                                     std::unique_ptr<serial::modem::CTapiConnection> call,
                                     terminal::ui::COrvexwsView *view)
    : m_settings(store), m_frame(frame), m_carrier(view, 0), m_call(std::move(call))
{
    m_line = std::make_unique<serial::CSerial>(m_call->GetCommHandle(), m_call->device(), *this);
}

SerialSessionLine::~SerialSessionLine()
{
    // The reader ends first; then the call is hung up.
    m_line.reset();
    // Only a line made from a modem call has one. The line works on the call's handle, so hanging
    // up while it still existed would take the handle from under its reader.
    if (m_call)
        m_call->HangupCall();
}

bool SerialSessionLine::hasPendingAnswer() { return m_carrier.pendingAnswer(); }

void SerialSessionLine::markSendTime() { m_carrier.MarkSendTime(); }

void SerialSessionLine::showError(const std::string &report) { QWSMessageBox(report, msgbox::kOk | kIconHand); }

// The three reference arguments are written only after OK, so a cancelled dialog leaves the
// caller's values as they were.
bool SerialSessionLine::runSettingsDialog(unsigned port, serial::DCB &dcb, bool &disabled, std::string &device)
{
    serial::ui::CSerialDlg dialog(&dcb, port, QApplication::activeWindow());
    dialog.setDevice(device, serial::SerialDevices());
    if (dialog.DoModal() != IDOK)
        return false;
    dcb = dialog.dcb();
    disabled = dialog.IsDisabled();
    device = dialog.device();
    return true;
}

// Edits the stored settings of a port without opening a session line. Nothing is written by this
// function unless the dialog ends with OK.
void EditPortSettings(CSettingsStore &store, unsigned port)
{
    StoreSettingsLocation settings(store);
    serial::DCB dcb;
    serial::LoadComCfg(settings, port, dcb);
    const std::string device = serial::ComDevice(settings, port).string();
    serial::ui::CSerialDlg dialog(&dcb, port, QApplication::activeWindow());
    dialog.setDevice(device, serial::SerialDevices());
    if (dialog.DoModal() != IDOK)
        return;
    serial::SetComStatus(settings, port, dialog.IsDisabled() ? serial::kStatusDisabled : serial::kStatusUnset);
    // A negative flow control code is stored as 0, while others are kept: -1 becomes 0 and 2 stays
    // 2.
    serial::SaveComCfg(settings, port, dialog.dcb(), std::max(serial::FlowControlCode(dialog.dcb()), 0));
    // The device is written only if it was changed and is not empty, so confirming the dialog
    // untouched does not store the shown device as a choice.
    if (!dialog.device().empty() && dialog.device() != device)
        serial::SetComDevice(settings, port, dialog.device());
}

namespace {

// The notice while a port seen for the first time is opened: a window of its own, painted
// before the opening may block.
class NoticeWindow final : public serial::ProbeNotice {
public:
    void show(const std::string &text) override
    {
        m_box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("ORVEX Work Station"),
                                              QString::fromStdString(text), QMessageBox::NoButton,
                                              QApplication::activeWindow());
        // The box must not block, as the opening of the port follows right after show().
        m_box->setModal(false);
        m_box->show();
        // Lets the box paint now, since no events are handled while the opening blocks. User input
        // is held back so that a click cannot start something else in the middle of the probe.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Destroying the box also takes it off the screen; without a box this does nothing.
    void close() override { m_box.reset(); }

private:
    std::unique_ptr<QMessageBox> m_box;
};

} // namespace

// Lists the ports with a flag that is true for usable ones and false for those the user disabled;
// ports that are neither are left out. With four ports to explore, own port 2, port 1 available, 3
// disabled and 4 absent, the result is 1 true, 2 true, 3 false.
std::vector<std::pair<unsigned, bool>> OfferedComPorts(CSettingsStore &store, unsigned ownPort)
{
    StoreSettingsLocation settings(store);
    NoticeWindow notice;
    std::vector<std::pair<unsigned, bool>> offered;
    const uint32_t count = GetComsToExplore();
    for (unsigned port = 1; port <= count; ++port) {
        // The own port is tested first, so it is listed without being probed. Probing another port
        // may open it and show the notice.
        if (port == ownPort || serial::CheckComAvailable(settings, port, notice))
            offered.emplace_back(port, true);
        else if (serial::IsComStatusDisabled(settings, port))
            offered.emplace_back(port, false);
    }
    return offered;
}

void ResetComPort(CSettingsStore &store, unsigned port)
{
    StoreSettingsLocation settings(store);
    serial::ResetComStatus(settings, port);
}

void EditModemList(CSettingsStore &store, QWidget *parent)
{
    StoreSettingsLocation settings(store);
    // The dialog works on a list loaded from the store, and the stored list is replaced only after
    // OK.
    serial::modem::ui::CModemsDlg dialog(serial::modem::LoadModemList(settings), parent);
    if (dialog.DoModal() == IDOK)
        serial::modem::SaveModemList(settings, dialog.modems());
}

} // namespace app::ui
