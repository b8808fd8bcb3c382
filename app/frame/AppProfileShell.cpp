#include "app/frame/AppProfileShell.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameIds.h"
#include "app/frame/FrameStrings.h"
#include "app/base/FrameSession.h"
#include "app/widgets/MainWindow.h"
#include "app/printing/PrinterSelection.h"
#include "terminal/ui/COrvexwsView.h"
#include "session/SessionRequests.h"

#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"

#include "platform/keyboardlocks.h"
#include "platform/messagequeue.h"
#include "support/KbdLayout.h"

#include <QGuiApplication>

namespace app::ui {

namespace {
constexpr uint8_t kVkCapital = 0x14, kVkNumLock = 0x90, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;

// The default profile's sections in the program's own settings: read under the read name,
// written under the write name, numbers as number values.
class ProgramSettingsStore final : public session::profile::ProfileStore {
public:
    explicit ProgramSettingsStore(CSettingsStore &settings) : m_settings(settings) {}

    std::optional<std::string> text(std::string_view section, std::string_view key) const override
    {
        std::string out;
        if (m_settings.GetProfileStringEx(section, key, "", out, kTextSize, m_settings.m_strCfgIniPath) == 0)
            return std::nullopt;
        return out;
    }
    void write(std::string_view section, std::string_view key, std::optional<std::string_view> value) override
    {
        m_settings.WriteProfileStringEx(section, key, value, m_settings.m_strCfgIniWritePath);
    }
    void writeNumber(std::string_view section, std::string_view key, uint32_t value) override
    {
        m_settings.WriteProfileNumber(section, key, CSettingsStore::NumberForm::Unsigned, value,
                                      m_settings.m_strCfgIniWritePath);
    }
    void inOneTransaction(const std::function<void()> &body) const override { m_settings.InOneTransaction(body); }

private:
    // Longer than any value a profile holds; the readers apply their own limits.
    static constexpr size_t kTextSize = 4096;
    CSettingsStore &m_settings;
};

} // namespace

bool AppProfileShell::hasMainFrame() const { return m_app.mainFrame() != nullptr; }

void AppProfileShell::showTempProfileError(const std::string &path)
{
    QWSMessageBox(fillText(platform::resources::text(ids::kSessionFileUnreadable), {path}),
                  msgbox::kOk | msgbox::kIconExclamation);
}

bool AppProfileShell::isConnected() const
{
    const CMainFrame *frame = m_app.mainFrame();
    return frame && frame->IsConnected();
}

bool AppProfileShell::viewHasFocus() const
{
    const CMainFrame *frame = m_app.mainFrame();
    return frame && frame->terminalView() && frame->terminalView()->hasFocus();
}

void AppProfileShell::setModifierResetPending()
{
    if (const CMainFrame *frame = m_app.mainFrame(); frame && frame->terminalView())
        frame->terminalView()->keyboard().SetModifierResetPending(true);
}

void AppProfileShell::resetScreen()
{
    if (const CMainFrame *frame = m_app.mainFrame(); frame && frame->terminalView())
        frame->terminalView()->ResetScreen(0);
}

bool AppProfileShell::isKeyDown(uint8_t virtualKey) const
{
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    switch (virtualKey) {
    case kVkShift: return held & Qt::ShiftModifier;
    case kVkControl: return held & Qt::ControlModifier;
    case kVkMenu: return held & Qt::AltModifier;
    default: return false;
    }
}

int AppProfileShell::selectPrinter(const std::string &name)
{
    // The selection by an empty name is the print set-up dialog, which is the user's to open.
    if (name.empty())
        return 1;
    return m_app.printers().SelectPrinter(name) ? 1 : 0;
}

std::string AppProfileShell::printerName() const { return m_app.printers().GetPrinterName(); }

std::string AppProfileShell::keyboardCode() const
{
    constexpr uint32_t kLayoutChoice = 0x1; // "LayOut"
    std::string code;
    GetKbd(&code, true, m_app.IsOptionOn(kLayoutChoice) != 0);
    return code;
}

// The profile's light bits are the lock-key bits of the keyboard (Caps 0x40, Num 0x20, Scroll
// 0x10); a display that hides them reads as all off.
uint8_t AppProfileShell::lockKeyFlags() const { return platform::keyboard::lockKeyFlags().value_or(0); }

void AppProfileShell::setToggle(uint8_t virtualKey, bool on)
{
    if (virtualKey == kVkCapital)
        platform::keyboard::setLockKey(platform::keyboard::kCapsLock, on);
    else if (virtualKey == kVkNumLock)
        platform::keyboard::setLockKey(platform::keyboard::kNumLock, on);
}

bool AppProfileShell::emulationSend(const std::vector<uint8_t> &bytes)
{
    return m_app.EmulationSend(bytes.data(), bytes.size(), 0) >= 0;
}

// The host hears of the lights and answers nothing: the request only goes out.
bool AppProfileShell::sendLightRequest(uint8_t lights)
{
    const CMainFrame *frame = m_app.mainFrame();
    FrameSession *session = frame ? frame->session() : nullptr;
    const std::optional<session::PacketProfile> values = session ? session->PacketValues() : std::nullopt;
    if (!values)
        return false;
    session::CPacketLight request(&*values, lights);
    return request.Do(true);
}

// Posted, so that a notice given in the middle of a profile edit is handled after it, in order.
void AppProfileShell::notify(unsigned code)
{
    if (const platform::TargetId frame = MainWindowId())
        platform::postMessage(frame, wm::WM_PROFILECHANGE, code);
}

session::profile::SessionListBlock *AppProfileShell::sessionListBlock() { return m_app.sessionList(); }

session::profile::ProfileStore &AppProfileShell::settingsStore()
{
    if (!m_settingsStore)
        m_settingsStore = std::make_unique<ProgramSettingsStore>(m_app.m_settings);
    return *m_settingsStore;
}

// A profile file without one of the program's sections keeps what is in force for it (an
// older file never switches the remote GUI or the encryption off).
void AppProfileShell::loadApplicationSettings(const std::string &file)
{
    // At start-up the frame has no session yet: the printer keys of the profile file are read
    // once the frame's profile is known.
    if (m_app.mainFrame() && m_app.mainFrame()->session())
        m_app.printers().LoadPrinterSettings(file);
    m_app.m_model.LoadGeneralCfgOfFile(file);
    if (m_app.m_settings.HasSection("Frame Info", file))
        m_app.m_model.LoadGeneralSettings(file);
}

void AppProfileShell::saveApplicationSettings(const std::string &file, bool force)
{
    m_app.m_model.SaveGeneralSettings(file, force);
    m_app.printers().SavePrinterSettings(file, false);
    m_app.m_model.SaveGeneralCfg(file);
}

} // namespace app::ui
