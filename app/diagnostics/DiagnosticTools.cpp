// The diagnostics' test tools; see DiagnosticTools.h.
#include "app/diagnostics/DiagnosticTools.h"

#include "app/diagnostics/DiagnosticPictures.h"
#include "app/base/FrameIds.h"
#include "app/base/FrameSession.h"
#include "app/peripherals/ProgramMedia.h"
#include "app/peripherals/SerialPacketCarrier.h"
#include "app/peripherals/SerialSessionLine.h"
#include "shell/CDebug.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/ProgramLaunch.h"
#include "shell/ProgramUtils.h"
#include "shell/QWSMessageBox.h"
#include "shell/ui/CBmpDlg.h"
#include "shell/ui/CFileDlg.h"
#include "shell/ui/CGenInput.h"

#include "platform/messagepump.h"
#include "platform/paths.h"
#include "print/media/MediaEngine.h"
#include "print/media/ui/CSoundDlg.h"
#include "remotegui/CDwm.h"
#include "serial/CSerial.h"
#include "session/CQWSWSock.h"
#include "session/SendPath.h"
#include "connection/ui/EncryptFileTool.h"
#include "support/CMsgDlg.h"
#include "support/MsgBoxes.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/CWSWndEx.h"
#include "transfer/HostFolders.h"
#include "transfer/NetTestTools.h"
#include "transfer/ui/CCOMStatsDlg.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace app::ui {

namespace {

// Option bits for IsOptionOn(): the first goes to the file encryption tool, the second turns on
// the disk question and the receive histogram of the network tests.
constexpr uint32_t kOptEncryptionDebug = 0x8000000, kOptTransferDebug = 0x40000;
// The COM port the port test sends on.
constexpr unsigned kComTestPort = 4;
// Shared by the progress box of the network tests and the one of the COM port test.
constexpr unsigned kMessageTemplate = 158;
constexpr const char *kTextWindowText = "This refresh has not memory -at this time-";

// Any answer but Yes counts as no. It is also handed to the statistics dialog as its way to ask.
bool yes(const std::string &question) { return QWSMessageBox(question, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes; }

// A network test's progress box with its Cancel, and the user's answers.
class ProgramNetTestUser final : public transfer::NetTestUser {
public:
    // debug: the transfer debug option, under which the disk question is asked.
    ProgramNetTestUser(const std::string &title, bool debug, QWidget *parent) : m_debug(debug)
    {
        const char *texts[] = {"", "", nullptr};
        // The box is given the addresses of m_cancel and m_box, so this object must stay in place
        // for as long as the box exists.
        m_box = new CMsgDlg(kMessageTemplate, title.c_str(), texts, true, true, 0, &m_cancel, &m_box, parent, nullptr,
                            true, false, 0, 0);
    }
    ~ProgramNetTestUser() override { delete m_box; }

    // Cancel can only be noticed while events are pumped, so a running test has to call this
    // regularly. Once m_cancel is set, nothing here clears it, and every later call returns true
    // as well.
    bool pumpAndCheckCancel() override
    {
        platform::peekAndPump();
        return m_cancel != 0;
    }
    void showLine(int line, const std::string &text) override
    {
        if (m_box)
            m_box->DispMsg(text, line);
    }
    void showProgress(uint64_t done, uint64_t total) override
    {
        if (m_box)
            m_box->ReportProgress(done, total);
    }
    bool acceptPeer(const std::string &peer) override { return yes("Take the test file that " + peer + " sends?"); }
    // Offers the previous line as the default. On cancel or an empty text both *text and
    // m_lastLine keep their values.
    bool nextLine(std::string *text) override
    {
        CGenInput input(m_lastLine, "Text to Paste", "Please type-in text to paste in remote system...", "Text:");
        if (input.DoModal() != IDOK || input.m_strText.empty())
            return false;
        *text = m_lastLine = input.m_strText;
        return true;
    }
    // Only the debug mode asks, and the question goes by itself with Yes.
    bool useDisk(const std::string &question) override
    {
        // Without the debug option the answer is true and no box appears. With it, the question
        // stays for kDiskQuestionMs, two seconds, and only a Yes result gives true.
        return !m_debug || ZAV_TimedMsgBox(question, msgbox::kYesNo | msgbox::kIconQuestion, 0, kDiskQuestionMs) ==
                               msgbox::kIdYes;
    }

private:
    static constexpr unsigned kDiskQuestionMs = 2000;
    const bool m_debug;
    int m_cancel = 0;
    CMsgDlg *m_box = nullptr;
    std::string m_lastLine;
};

// The address of the other side of a network test; false when the user cancelled.
bool AskPeerAddress(const std::string &title, const std::string &prompt, std::string &address, QWidget *parent)
{
    // An empty address offers the local machine, otherwise the one passed in is offered. The
    // caller's string changes only on success, so a cancelled prompt keeps the earlier address for
    // the next run.
    CGenInput input(address.empty() ? std::string("127.0.0.1") : address, title, prompt, "URL:",
                    CGenInput::kTextTemplate, parent);
    if (input.DoModal() != IDOK || input.m_strText.empty())
        return false;
    address = input.m_strText;
    return true;
}

// A test that leaves its summary empty ends without a box.
void ShowNetResult(const transfer::NetTestResult &result)
{
    if (!result.summary.empty())
        QWSMessageBox(result.summary, msgbox::kOk);
}

} // namespace

// An argument vector, so no name can change what runs.
void OpenInTextViewer(const std::string &file)
{
    if (file.empty())
        return;
    std::string error;
    // A negative result means the editor did not start; that goes to the trace and not to a
    // message box.
    if (LaunchArgv(EditorCommand(file), &error) < 0)
        CDebug::TrzPrintf(theDebug, "\nThe text editor did not start for %s: %s", file.c_str(), error.c_str());
}

// The links hold references to the frame and the application core, so both must outlive this
// object. The picture host is made at once, while the picture dialog and the text window wait for
// their first use.
DiagnosticTools::DiagnosticTools(DiagnosticLinks links)
    : m_links(std::move(links)), m_pictures(std::make_unique<DiagnosticPictures>())
{
}

// The text window is created without a parent, so no parent deletes it; the QPointer is null if it
// has already gone. The destructor is defined here because the header only forward-declares the
// types its unique_ptr members own.
DiagnosticTools::~DiagnosticTools() { delete m_textWindow.data(); }


std::string DiagnosticTools::SocketTest()
{
    FrameSession *session = m_links.session();
    // Having no session gives -1, which sets `error`, and that in turn keeps the session pointer
    // from being used below.
    const int socket = session ? session->EmulationSocket() : -1;
    bool error = socket < 0;
    // Cleared so that an older error is not reported as this call's. If a failure leaves errno at
    // 0, as with no session at all, EBADF is shown instead.
    errno = 0;
    const size_t bytes = error ? 0 : session->EmulationAvailable(error);
    const unsigned long code = error ? static_cast<unsigned long>(errno ? errno : EBADF) : 0ul;
    char text[128];
    std::snprintf(text, sizeof text, "ioctlsocket(%d)%s(dwErr=%lu): bytes=%lu", socket, error ? "ERROR" : "OK", code,
                  static_cast<unsigned long>(bytes));
    QWSMessageBox(text, msgbox::kOk);
    // The notice is armed again only after a successful query that found bytes waiting. If arming
    // fails, `text` is overwritten, so the caller gets the second message rather than the byte
    // count.
    if (bytes > 0 && !error &&
        session::wsock().WSAAsyncSelect(socket, m_links.frameId, platform::WM_RECEIVECHAR,
                                        session::FD_READ | session::FD_CLOSE) != 0) {
        std::snprintf(text, sizeof text, "WSAAsyncSelect falló: dwErr=%lu",
                      static_cast<unsigned long>(session::wsock().WSAGetLastError()));
        QWSMessageBox(text, msgbox::kOk);
    }
    return text;
}

// Encrypts both key lines, joins the results and sends them in two parts cut away from the frame
// boundary, so the receiving side has to reassemble a frame that arrives in pieces.
bool DiagnosticTools::EncryptSplitTest()
{
    // Five letter keys and Enter, then three letter keys and Enter, as make codes.
    static constexpr uint8_t kFirst[] = {0x23, 0x12, 0x26, 0x26, 0x18, 0x1C}, kSecond[] = {0x30, 0x15, 0x12, 0x1C};
    std::vector<uint8_t> first, second;
    // Both lines must encrypt before anything is sent. They are encrypted in the order in which
    // they go out.
    if (!m_links.encrypt(kFirst, first) || !m_links.encrypt(kSecond, second)) {
        QWSMessageBox("Failed to perform Encript Test", msgbox::kOk);
        return false;
    }
    std::vector<uint8_t> joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    CGenInput input(int16_t(1), "Encripter Tester", "Please select an aliasing for encript packets...",
                    "Encript Aliasing:", CGenInput::kNumberTemplate, &m_links.frame);
    // Cancel does not stop the test; it runs with a split of 1.
    const int split = input.DoModal() == IDOK ? input.m_nValue : 1;
    // Signed arithmetic lets a negative split cut inside the first frame. With frames of 20 and 16
    // bytes, a split of 1 cuts at 21, -5 cuts at 15, and 100 is held to 36, which leaves no second
    // part.
    const size_t cut = size_t(std::clamp<long>(long(first.size()) + split, 0, long(joined.size())));
    session::EmuSend(joined.data(), cut, 0, 0);
    if (cut < joined.size()) {
        // The box keeps the two sends apart until the user answers.
        QWSMessageBox("Any key to continue...", msgbox::kOk);
        session::EmuSend(joined.data() + cut, joined.size() - cut, 0, 0);
    }
    return true;
}

void DiagnosticTools::EncryptFileTool()
{
    connection::ui::FileToolOptions options;
    options.encryptionDebug = m_links.app.IsOptionOn(kOptEncryptionDebug);
    options.startFolder = platform::paths::userDataDir().string();
    connection::ui::EncryptFileTool(options, &m_links.frame);
}

// The session's port wins. m_comTest exists only while ComPortTest() runs, so the other serial
// tools can reach the test's port just during that time.
serial::CSerial *DiagnosticTools::SerialPort()
{
    if (FrameSession *session = m_links.session(); session && session->SerialPort())
        return session->SerialPort();
    return m_comTest ? &m_comTest->line() : nullptr;
}

void DiagnosticTools::ComPortTest()
{
    // Besides leaving a session's port alone, this stops a second start: the loop below pumps
    // events, through which the command could arrive again while m_comTest is set.
    if (SerialPort())
        return;
    m_comTest = std::make_unique<SerialSessionLine>(m_links.app.m_settings, m_links.frameId, kComTestPort, nullptr);
    serial::CSerial &port = m_comTest->line();
    if (port.IsConnected()) {
        int cancel = 0;
        const char *texts[] = {"ComTest", nullptr};
        CMsgDlg *box = new CMsgDlg(kMessageTemplate, "ComTest", texts, true, true, 0, &cancel, &box, &m_links.frame, nullptr,
                                   true, false, 0, 0);
        std::string line(78, 'a');
        // Each pass sends 78 copies of one letter, from 'a' to 'z' and then from 'a' again, until
        // Cancel or until the port is no longer connected.
        for (char letter = 'a'; cancel == 0 && port.IsConnected(); letter = letter == 'z' ? 'a' : char(letter + 1)) {
            platform::peekAndPump();
            line.assign(78, letter);
            for (size_t i = 0; i < line.size() && cancel == 0; ++i) {
                // Bytes go out one at a time with a pumping wait after each, so Cancel takes
                // effect inside a line and not only after all 78 characters.
                port.WriteComChar(reinterpret_cast<const uint8_t *>(&line[i]), 1);
                MMDelay(1, true, [] { platform::peekAndPump(); });
            }
        }
        // The box holds the address of the local `cancel`, so it has to go before that variable
        // does.
        delete box;
    }
    // Also reached when the port did not connect. After it SerialPort() no longer finds a test
    // port, and the test can be started again.
    m_comTest.reset();
}

void DiagnosticTools::SerialReadTest()
{
    if (serial::CSerial *port = SerialPort())
        QWSMessageBox(port->TestRead(), msgbox::kOk);
}

void DiagnosticTools::SerialStatistics()
{
    transfer::ui::CCOMStatsDlg dialog(ProgramSerialStats(), yes, &m_links.frame);
    dialog.exec();
}

// `file` is both the default and the result. A Yes to the remembered name skips the file dialog,
// any other answer goes on to choose a new one, and a cancelled choice leaves the old name in
// place.
bool DiagnosticTools::ChooseTestFile(bool receiving, std::string &file)
{
    if (!file.empty() && yes(std::string(receiving ? "OK to receive '" : "OK to send '") + file + "' file ?"))
        return true;
    if (QWSMessageBox(receiving ? "Please select a target file..." : "Please source file...", msgbox::kOkCancel) ==
        msgbox::kIdCancel)
        return false;
    CFileDlg dialog(!receiving, "", file, "", 0, &m_links.frame);
    // Starts in the folder of the remembered file, so "/data/in/rx.bin" opens "/data/in"; without
    // a name it starts in the runtime folder.
    const std::string folder =
        file.empty() ? platform::paths::runtimeDir().string() : QFileInfo(QString::fromStdString(file)).absolutePath().toStdString();
    dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.GetPathName().empty())
        return false;
    file = dialog.GetPathName();
    return true;
}

void DiagnosticTools::SendFileTest()
{
    if (!ChooseTestFile(false, m_sourceFile))
        return;
    // m_peerAddress is shared with ServerTest(), so an address typed for one test becomes the
    // default of the other.
    if (!AskPeerAddress("URL of Rx system", "Please type-in the URL of the system for Rx...", m_peerAddress, &m_links.frame))
        return;
    ProgramNetTestUser user("File Tx Test", m_links.app.IsOptionOn(kOptTransferDebug), &m_links.frame);
    // `user` lives until the function returns, so its progress box is removed only after the
    // result has been shown.
    ShowNetResult(transfer::FileTxTest(m_sourceFile, m_peerAddress, user));
}

void DiagnosticTools::ReceiveFileTest()
{
    if (!ChooseTestFile(true, m_targetFile))
        return;
    // The receiver listens on one address of this machine only, the one the user names.
    std::string listen = "127.0.0.1";
    if (!AskPeerAddress("File Rx Test", "Please type-in the address of this system to listen on...", listen, &m_links.frame))
        return;
    const bool histogram = m_links.app.IsOptionOn(kOptTransferDebug);
    ProgramNetTestUser user("File Rx Test", histogram, &m_links.frame);
    const transfer::NetTestResult result =
        transfer::FileRxTest(m_targetFile, listen, user, transfer::kFileTestPort, {}, histogram);
    // The histogram needs both the debug option and at least one sample; otherwise only the
    // summary is shown.
    if (!histogram || result.samples.empty())
        return ShowNetResult(result);
    const std::filesystem::path file = platform::paths::runtimeDir() / "rxtest.txt";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << transfer::RxHistogram(result);
    // Closed before the check, so a failure while flushing the last bytes is caught as well as a
    // failed open or write.
    out.close();
    if (!out) {
        QWSMessageBox(result.summary + "\nThe histogram could not be written to " + file.string(), msgbox::kOk);
        return;
    }
    // The summary is part of this question, so ShowNetResult() is not called on this path.
    if (yes(result.summary + "\n¿ Visualizar histograma ? "))
        OpenInTextViewer(file.string());
}

void DiagnosticTools::ServerTest()
{
    if (!AskPeerAddress("URL of Rx system", "Please type-in the URL of the system for Rx...", m_peerAddress, &m_links.frame))
        return;
    ProgramNetTestUser user("OrvexWS Server Test", m_links.app.IsOptionOn(kOptTransferDebug), &m_links.frame);
    ShowNetResult(transfer::ServerTest(m_peerAddress, user));
}

void DiagnosticTools::HostFolderTest()
{
    const FrameSession *session = m_links.session();
    const std::optional<transfer::FtxLink> link = session ? session->FtxLinkValues() : std::nullopt;
    // Without link values the drop check is not even made; either way the tool ends without a
    // message.
    if (!link || !m_links.updateDragAccept())
        return;
    CGenInput input(m_hostFolder, "ORVEX Dir Creator Tester", "Please type-in a directory to create in ORVEX...",
                    "ORVEX Dir:", CGenInput::kTextTemplate, &m_links.frame);
    if (input.DoModal() != IDOK)
        return;
    // Stored before the confirmation, so a name refused there is still offered next time.
    m_hostFolder = input.m_strText;
    if (QWSMessageBox("OK to test creation of '" + m_hostFolder + "' directory ?", msgbox::kYesNo) == msgbox::kIdNo)
        return;
    transfer::CreateORVEXDir(*link, m_hostFolder);
}

void DiagnosticTools::PrintCaptureTest()
{
    m_links.checkCapture();
}

void DiagnosticTools::PrintFileTool()
{
    CFileDlg dialog(true, "bin", "", "", 0, &m_links.frame);
    // Starts in the user data folder, as the encryption tool and the picture dialog do.
    dialog.setDirectory(QString::fromStdString(platform::paths::userDataDir().string()));
    if (dialog.exec() != QDialog::Accepted || dialog.GetPathName().empty())
        return;
    m_links.printBinFile(dialog.GetPathName());
}

void DiagnosticTools::SoundDialog()
{
    // The dialog works on the channel, shell, mixer and drives of the program's own media engine,
    // not on a set of its own.
    media::MediaEngine &engine = m_links.media().engine();
    media::CSoundDlg dialog({engine.channel(), engine.shell(), engine.mixer(), engine.drives(), nullptr}, &m_links.frame);
    dialog.DoModal();
}

void DiagnosticTools::PictureTest()
{
    terminal::ui::COrvexwsView *view = m_links.view();
    // Made once and kept, so the next run opens the same dialog object.
    if (!m_pictureDialog)
        m_pictureDialog = std::make_unique<CBmpDlg>(std::string(), platform::paths::userDataDir().string(), &m_links.frame);
    CBmpDlg &d = *m_pictureDialog;
    if (d.DoModal() != IDOK)
        return;
    // The switches of the dialog: no parent, owned by the desktop, then the option bits.
    enum { kNoParent, kDesktop, kFlag100, kFlag400, kSwitch1, kSwitch2, kFlag200, kFlag800, kFlag1000 };
    // Pairs switch positions with option bits, because the dialog's order is not the order of the
    // bits: 0x100 is at position 2 and 0x200 at 6. With just these two set, the options become
    // 0x300.
    static constexpr std::pair<int, uint32_t> kOptionSwitches[] = {
        {kFlag200, 0x200}, {kFlag100, 0x100}, {kFlag800, 0x800}, {kFlag400, 0x400}, {kFlag1000, 0x1000}};
    print::ui::CImgWnd::Request request;
    request.fileName = d.m_strFile;
    request.x = int(d.m_dwNumbers[0]);
    request.y = int(d.m_dwNumbers[1]);
    request.width = int(d.m_dwNumbers[2]);
    request.height = int(d.m_dwNumbers[3]);
    for (const auto &[index, bit] : kOptionSwitches)
        if (d.m_bSwitches[size_t(index)])
            request.options |= bit;
    // A window owned by the desktop is a top-level window, like one without a parent.
    const bool ownWindow = d.m_bSwitches[kNoParent] || d.m_bSwitches[kDesktop];
    request.parent = ownWindow ? nullptr : view;
    // Open() gives null when there is no picture to show, and then nothing is rotated. A fifth
    // number of 0 leaves the picture as loaded.
    if (print::ui::CImgWnd *window = m_pictures->Open(request); window && d.m_dwNumbers[4] != 0)
        window->RotateImage(int(d.m_dwNumbers[4]));
}

void DiagnosticTools::TextWindowTest()
{
    // An open window is reused and gets the text again. Once it has been closed and deleted, the
    // QPointer reads null and a new one is made.
    if (!m_textWindow) {
        m_textWindow = new terminal::ui::CWSWndEx(QRect(0, 0, 200, 100), nullptr);
        // Deferred, so the window is not destroyed inside its own closed handler.
        m_textWindow->SetClosedHandler([](terminal::ui::CWSWndEx *window) { window->deleteLater(); });
        m_textWindow->show();
    }
    m_textWindow->WriteText(kTextWindowText);
}

} // namespace app::ui
