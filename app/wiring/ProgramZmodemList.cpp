/*
 * Decides whether a list goes by ZMODEM and, if so, runs it over the frame's line. runnerHost
 * hands the transfer runner two functions: one puts the choice to UseZmodemTransfer through
 * ChoiceHost, the other turns the list into items and gives them to the frame with a ListHost. The
 * functions refer to the caller's link and prompts and to this object, so the returned host must
 * not outlive them. Requests about host files during the list use the link's packet connection,
 * with the serial reader let go for that time.
 */
#include "app/wiring/ProgramZmodemList.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"
#include "shell/QWSMessageBox.h"
#include "support/CMsgDlg.h"

#include "terminal/ui/COrvexwsView.h"
#include "transfer/CTransferFile.h"
#include "transfer/FtxStrings.h"
#include "transfer/ReplaceRule.h"
#include "transfer/ZmodemList.h"
#include "transfer/ui/TransferPrompts.h"

namespace app::ui {

namespace {

// Every failed request gives nullopt and the error code is dropped, so hostFileExists answers
// false for a failure just as for a missing file.
std::optional<transfer::FileFacts> hostFileFacts(const transfer::FtxLink &link, const std::string &name)
{
    uint16_t error = 0;
    uint32_t size = 0;
    int64_t date = 0;
    uint8_t type = 0;
    if (!transfer::FtxGetHostFileInfo(link.packet, name, error, size, date, &type, 0))
        return std::nullopt;
    return transfer::FileFacts{name, size, date};
}

class ChoiceHost final : public transfer::ZmodemChoiceHost {
public:
    ChoiceHost(CMainFrame &frame, const transfer::FtxLink &link) : m_frame(frame), m_link(link) {}
    bool hostAtCommandLevel() override
    {
        // All three must hold: a session, a serial port under it, and a host program that counts
        // as command level.
        FrameSession *session = m_frame.session();
        return session && session->SerialPort() && transfer::IsCommandLevelProgram(session->HostProgram());
    }
    bool zmodemSwitchedOff() override { return theApp()->IsExtOptionOn(ext::kZmodemDisabled); }
    bool hostFileExists(const std::string &path) override { return hostFileFacts(m_link, path).has_value(); }
    bool askKeepZmodem(const std::string &text) override
    {
        // No is the default button, and any result other than Yes counts as No.
        return QWSMessageBox(text, msgbox::kYesNo | msgbox::kIconQuestion | msgbox::kDefButton2) == msgbox::kIdYes;
    }
    // The notice stays while the host is asked for its programs, which may take a while on a
    // slow line.
    void showChecking(bool on) override
    {
        // Dropping the old notice first lets a second call with true replace it, and makes a call
        // with false harmless when none is up.
        m_notice.reset();
        if (!on)
            return;
        const std::string title = transfer::FtxText(transfer::txt::kZmodemCheckTitle),
                          text = transfer::FtxText(transfer::txt::kZmodemCheckText);
        const char *texts[] = {text.c_str(), nullptr};
        m_notice = std::make_unique<CMsgDlg>(kNoticeTemplate, title.c_str(), texts, false, true, 0, nullptr, nullptr,
                                             &m_frame, nullptr, true, false, 0, 0);
    }

private:
    static constexpr unsigned kNoticeTemplate = 158;
    CMainFrame &m_frame;
    const transfer::FtxLink &m_link;
    // Owned here, so the notice also goes with this object if showChecking(false) never comes.
    std::unique_ptr<CMsgDlg> m_notice;
};

// Between the list's sessions the line's reader runs again while a file request goes to the
// host: its answer comes through the reader.
class ReaderFreed {
public:
    // The session is looked up once, so the destructor holds the reader of the same session whose
    // reader was let go. Without a session both ends do nothing.
    explicit ReaderFreed(CMainFrame &frame) : m_session(frame.session())
    {
        if (m_session)
            m_session->HoldSerialReader(false);
    }
    ~ReaderFreed()
    {
        if (m_session)
            m_session->HoldSerialReader(true);
    }
    // A copy's destructor would hold the reader again while the original still needs it running.
    ReaderFreed(const ReaderFreed &) = delete;
    ReaderFreed &operator=(const ReaderFreed &) = delete;

private:
    FrameSession *m_session;
};

class ListHost final : public transfer::ZmodemListHost {
public:
    ListHost(CMainFrame &frame, const transfer::FtxLink &link, transfer::TransferPrompts &prompts)
        : m_frame(frame), m_link(link), m_prompts(prompts)
    {
    }
    bool typeToHost(const std::string &line) override
    {
        if (!m_frame.terminalView())
            return false;
        m_frame.terminalView()->typeAnswer(line);
        return true;
    }
    void hostOutput(std::span<const uint8_t> bytes) override
    {
        if (FrameSession *session = m_frame.session())
            session->Emulate(bytes);
    }
    std::optional<transfer::FileFacts> hostFile(const std::string &name) override
    {
        // Must stand before the request, or the answer has no reader to come through. It ends
        // after the result is made, on either outcome.
        const ReaderFreed freed(m_frame);
        return hostFileFacts(m_link, name);
    }
    void askReplace(const transfer::FileFacts &source, const transfer::FileFacts &target, bool lastFile,
                    uint16_t &options) override
    {
        // options is changed in place, so the caller sees what the answer did to it.
        transfer::ApplyReplaceAnswer(options, m_prompts.askReplace(source, target, false), lastFile,
                                     [this](int text) { return m_prompts.askForAll(transfer::FtxText(text)); });
    }
    void setHostFileTime(const std::string &name, int64_t date) override
    {
        const ReaderFreed freed(m_frame);
        uint16_t error = 0;
        // The outcome is not looked at: a date the host refuses does not stop the list.
        transfer::FtxCloseHostFile(m_link.packet, nullptr, name, error, date, false, 0);
    }

private:
    CMainFrame &m_frame;
    const transfer::FtxLink &m_link;
    transfer::TransferPrompts &m_prompts;
};

} // namespace

bool ProgramZmodemList::useZmodem(const transfer::FtxLink &link)
{
    auto &ftx = theApp()->m_model.m_ftx;
    // The choice works on a copy of the three commands. Only ftxCmd is written back, so changes to
    // the other two would be lost.
    transfer::ZmodemCommands commands{ftx.ftxCmd, ftx.recCmd, ftx.sendCmd};
    ChoiceHost host(m_frame, link);
    const bool use = transfer::UseZmodemTransfer(commands, m_programs, host);
    ftx.ftxCmd = commands.ftxCmd; // "UDP" when the user gave ZMODEM up
    return use;
}

transfer::SuperFtxHost ProgramZmodemList::runnerHost(const transfer::FtxLink &link, transfer::TransferPrompts &prompts)
{
    transfer::SuperFtxHost host;
    host.runZmodem = [this, &link, &prompts](transfer::TransferList &list, uint16_t options) -> uint16_t {
        std::vector<transfer::ZmodemListItem> items;
        // Items keep the list's order; the first field is true for a file to be received.
        for (const transfer::TransferEntry &e : list.entries())
            items.push_back({e.direction == transfer::CTransferFile::kReceive, e.source, e.target});
        ListHost files(m_frame, link, prompts);
        const int result = m_frame.RunZmodemList(items, options, files);
        // Any result but 0 becomes the one code kResultCanceled + 1, so the runner cannot tell the
        // reasons apart.
        return result == 0 ? 0 : transfer::kResultCanceled + 1;
    };
    host.useZmodem = [this, &link] { return useZmodem(link); };
    return host;
}

} // namespace app::ui
