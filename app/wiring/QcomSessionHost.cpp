/*
 * Gives the QCOM exchange its modem line, its clock and waits, a progress box and the work
 * station's details. The line is asked for anew at each use, because it can go between two calls;
 * without one, send fails and the rate is 0. pump and delay handle the program's messages while
 * they wait, so other code may run and change state inside them.
 */
#include "app/wiring/QcomSessionHost.h"

#include "shell/CDebug.h"
#include "app/frame/COrvexwsApp.h"
#include "app/peripherals/SerialSessionLine.h"
#include "serial/qcom/LocalPhone.h"
#include "support/CMsgDlg.h"
#include "support/MachineId.h"

#include "platform/messagepump.h"

#include <QApplication>

#include <chrono>

namespace app::ui {
namespace {

constexpr unsigned kProgressTemplate = 158, kProgressIcon = 1;
constexpr uint32_t kOptShortClientId = 0x10000000;
// One wait of the exchange lets the program's messages through for at most this long.
constexpr std::chrono::milliseconds kPumpSlice{10};

} // namespace

QcomSessionHost::QcomSessionHost(COrvexwsApp &app, std::function<SerialSessionLine *()> line,
                                 std::function<uint8_t()> terminalClass)
    : m_app(app), m_line(std::move(line)), m_terminalClass(std::move(terminalClass))
{
}

// The box holds the address of m_progress, so it has to go before this object does.
QcomSessionHost::~QcomSessionHost() { closeProgress(); }

bool QcomSessionHost::send(uint8_t byte)
{
    SerialSessionLine *line = m_line();
    // True only when the one byte was really taken by a connected line.
    return line && line->IsConnected() && line->WriteComChar(&byte, 1) == 1;
}

void QcomSessionHost::pump()
{
    bool once = false;
    // The test answers false the first time and true after that, so pumping stops at its second
    // check or when the slice is over.
    platform::pumpUntil([&once] { return std::exchange(once, true); }, kPumpSlice);
}

uint64_t QcomSessionHost::nowMs()
{
    // The steady clock does not jump when the system time is set; only differences between two
    // readings mean anything.
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void QcomSessionHost::delay(unsigned ms)
{
    // The test never holds, so the full time is waited out.
    platform::pumpUntil([] { return false; }, std::chrono::milliseconds(ms));
}

void QcomSessionHost::beep() { QApplication::beep(); }

void QcomSessionHost::openProgress(const std::string &title, const std::vector<std::string> &lines, int *canceled)
{
    // m_progress can track one box only, so an earlier one is closed before it is replaced.
    closeProgress();
    // Non-empty lines are joined with two spaces: "A", "" and "B" give "A  B". The text is kept
    // because showProgress repeats it above each new message.
    m_entryText.clear();
    for (const std::string &l : lines)
        if (!l.empty())
            m_entryText += (m_entryText.empty() ? "" : "  ") + l;
    const char *texts[] = {m_entryText.c_str(), nullptr};
    // Shown even while message boxes are off: the exchange can be cancelled only here.
    m_progress = new CMsgDlg(kProgressTemplate, title.c_str(), texts, true, true, kProgressIcon, canceled, &m_progress,
                             QApplication::activeWindow(), nullptr, true, false, 0, 0);
}

void QcomSessionHost::showProgress(const std::string &text)
{
    if (m_progress)
        m_progress->DispMsg(m_entryText.empty() ? text : m_entryText + "\n" + text, 0);
}

void QcomSessionHost::closeProgress()
{
    // The box clears m_progress when it goes.
    delete m_progress;
}

// The "%s" keeps percent signs in the text from being read as formats.
void QcomSessionHost::trace(const std::string &text) { CDebug::TrzPrintf(theDebug, "%s", text.c_str()); }

serial::qcom::QcomLocal QcomSessionHost::readLocal()
{
    serial::qcom::QcomLocal local;
    local.localPhone = serial::qcom::GetLocalPhone();
    m_app.GetClientSerial(local.clientId);
    local.shortClientId = m_app.IsOptionOn(kOptShortClientId) != 0;
    WinVersionInfo info;
    std::string name;
    GetWinSystemVersion(nullptr, nullptr, &info, nullptr, &name);
    local.systemName = name;
    // Major 10 and minor 0 give "10.0".
    local.systemVersion = std::to_string(info.major) + "." + std::to_string(info.minor);
    local.terminalClass = m_terminalClass();
    return local;
}

void QcomSessionHost::writeLocalPhone(const std::string &phone) { serial::qcom::SetLocalPhone(phone); }

uint32_t QcomSessionHost::connectionRate()
{
    uint32_t rate = 0;
    SerialSessionLine *line = m_line();
    if (line && line->call())
        line->call()->GetConnectionRate(rate);
    return rate;
}

} // namespace app::ui
