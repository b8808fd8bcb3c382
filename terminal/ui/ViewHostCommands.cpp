// The terminal view's host command table: the answers to the host (identification, version,
// printer name, result codes), the main window's states, the host's account, disconnection,
// print capture, host-started transfers and programs. Work for subsystems not built yet goes
// to their stand-ins, which refuse it, and the host gets the command's own error answer.
#include "terminal/ui/COrvexwsView.h"

#include "platform/pathchecks.h"
#include "support/ExecuteApp.h"
#include "terminal/EmuClass.h"
#include "terminal/Format.h"
#include "terminal/FtxFlags.h"
#include "terminal/HostFileNames.h"
#include "terminal/ui/HostFileArgs.h"
#include "terminal/ui/ViewClock.h"

namespace terminal::ui {

namespace {

struct ViewCommand {
    int number;
    void (*handler)(CWSWnd &, EmuData &);
    bool held, muted, backToSync;
};

// The menu item of the transfer dialog: transfers the frame allows at all.
constexpr unsigned kTransferItem = 32796;
// The answer of a transfer the profile does not permit, or whose PC name leaves its folder.
constexpr uint16_t kTransferRefused = 510, kTransferCanceled = 500;
constexpr uint16_t kRunFailed = 0xFFFF;
// The letters Q W S as set-1 make codes.
constexpr uint8_t kIdentification[] = {0x10, 0x11, 0x1F};
// What a ZMODEM or YMODEM sender takes as the receiver's abort: eight CAN and eight backspaces.
constexpr uint8_t kBatchAbort[] = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
                                   0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};

std::string firstWord(std::string_view text)
{
    return std::string(text.substr(0, text.find(' ')));
}

std::string trimmed(std::string_view text)
{
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return std::string(text.substr(b, text.find_last_not_of(' ') - b + 1));
}

// A document the host may have opened: a plain file in the host-file cache of a kind a viewer
// shows. A copy still to be fetched can only be judged by its name until it is there.
bool isCachedDocument(const std::filesystem::path &file, const std::filesystem::path &cache, bool fetched)
{
    if (cache.empty())
        return false;
    if (!fetched)
        return platform::IsInsideFolder(file, cache) && platform::DesktopViewerName(file);
    return platform::IsPlainFileInside(file, cache) && platform::DesktopViewerShows(file);
}

// What would run for the argument vector: a program file itself, or a cached document through
// its handler; nothing else. The rules and the question see exactly that.
std::vector<std::string> whatRuns(const std::vector<std::string> &argv, const std::string &verb,
                                  const std::filesystem::path &cache, bool fetched)
{
    if (argv.empty())
        return {};
    const std::filesystem::path target = argv.front();
    const bool document = isCachedDocument(target, cache, fetched);
    // What the host put into the cache is never run, whatever its mode.
    const bool hostMade = !cache.empty() && platform::IsInsideFolder(target, cache);
    if (verb == "open" && target.is_absolute() && platform::IsProgramFile(target) && !hostMade)
        return argv;
    if (verb == "open" && document && argv.size() == 1)
        return {"/usr/bin/xdg-open", target.string()};
    if (verb == "print" && document && argv.size() == 1)
        return {"/usr/bin/lp", "--", target.string()};
    return {};
}

} // namespace

void COrvexwsView::installCommandHandlers()
{
    auto &table = commandTable();
    for (CommandEntry &e : table)
        e.held = e.backToSync = false;
    constexpr bool H = true, M = true, S = true, _ = false;
    static constexpr ViewCommand kCommands[] = {
        {SON, [](CWSWnd &w, EmuData &) { static_cast<COrvexwsView &>(w).StatusLineOn(); }, _, M, _},
        {SOFF, [](CWSWnd &w, EmuData &) { static_cast<COrvexwsView &>(w).StatusLineOff(); }, _, M, _},
        {ENABLE_25, [](CWSWnd &w, EmuData &) { static_cast<COrvexwsView &>(w).m_bStatusReserved = false; }, _, M, _},
        {DISABLE_25, [](CWSWnd &w, EmuData &) { static_cast<COrvexwsView &>(w).m_bStatusReserved = true; }, _, M, _},
        {SHOW_SL,
         [](CWSWnd &w, EmuData &) {
             auto &v = static_cast<COrvexwsView &>(w);
             v.StatusLineOn();
             v.StatusLineOff();
         },
         _, M, _},
        {PRT_ON, runHandler<&COrvexwsView::onPrtOn>, H, M, _},
        {PRT_OFF, runHandler<&COrvexwsView::onPrtOff>, H, M, _},
        {SEND_ID, runHandler<&COrvexwsView::onSendId>, _, _, _},
        {FTX_SEND, runHandler<&COrvexwsView::onFtxSend>, H, _, S},
        {FTX_REC, runHandler<&COrvexwsView::onFtxRec>, H, _, S},
        {QWS_DISCON, runHandler<&COrvexwsView::onQwsDiscon>, H, _, _},
        {QWS_TOP, runHandler<&COrvexwsView::onQwsTop>, _, _, _},
        {QWS_FOCUSSED, runHandler<&COrvexwsView::onQwsFocussed>, _, _, _},
        {QWS_WINDOW, runHandler<&COrvexwsView::onQwsWindow>, _, _, _},
        {EXE_APP, runHandler<&COrvexwsView::onExeApp>, H, _, _},
        {GETFOCUS, runHandler<&COrvexwsView::onGetFocus>, _, _, _},
        {ACCANDPRG, runHandler<&COrvexwsView::onAccAndPrg>, _, _, _},
        {DISCONNECT, runHandler<&COrvexwsView::onDisconnect>, H, _, _},
        {SETTITLE, runHandler<&COrvexwsView::onSetTitle>, _, _, _},
        {MOUSEON, runHandler<&COrvexwsView::onMouseOn>, _, M, _},
        {MOUSEOFF, runHandler<&COrvexwsView::onMouseOff>, _, M, _},
        {SENDNAME, runHandler<&COrvexwsView::onSendName>, _, _, _},
        {BCKHIGH, runHandler<&COrvexwsView::onBckHigh>, _, M, _},
        {BLINKON, runHandler<&COrvexwsView::onBlinkOn>, _, M, _},
        {MOUSE_CURSOR, runHandler<&COrvexwsView::onMouseCursor>, _, M, _},
        {MOUSE_EVENTS, runHandler<&COrvexwsView::onMouseEvents>, _, M, _},
        {REQ_M_REPORT, runHandler<&COrvexwsView::onReqMReport>, _, M, _},
        {ZMODEM_BATCH, runHandler<&COrvexwsView::onZmodemBatch>, H, _, _},
        {YMODEM_BATCH, runHandler<&COrvexwsView::onYmodemBatch>, H, _, _},
        {Prt_Job_End, runHandler<&COrvexwsView::onPrtJobEnd>, H, M, _},
        {Ext_functions, runHandler<&COrvexwsView::onExtFunctions>, H, M, _},
        {QCOM_Exit, runHandler<&COrvexwsView::onQcomExit>, H, _, _},
        {Prt_Name, runHandler<&COrvexwsView::onPrtName>, H, _, _},
        {ExtAccPrg, runHandler<&COrvexwsView::onAccAndPrg>, _, _, _},
        {WM_CMD, runHandler<&COrvexwsView::onWmCmd>, _, _, _},
    };
    for (const ViewCommand &c : kCommands) {
        CommandEntry &e = table[size_t(c.number)];
        e.withData = c.handler;
        e.plain = nullptr;
        e.held = c.held;
        e.muted = c.muted;
        e.backToSync = c.backToSync;
        e.quiet = false;
    }
}

void COrvexwsView::SetPeripherals(HostPeripherals *peripherals)
{
    m_peripherals = peripherals ? peripherals : &m_noPeripherals;
}

// ---- Answers -------------------------------------------------------------------------------

void COrvexwsView::typeAnswer(std::string_view text) { m_keys.SimulateKbdStr(text); }

void COrvexwsView::SendResultCode(uint16_t value, bool asText)
{
    if (asText) {
        typeAnswer(strFormat("%04x\r", unsigned(value)));
        return;
    }
    const uint8_t bytes[] = {uint8_t(value), uint8_t(value >> 8)};
    m_host.emulationSend(bytes, 0);
}

void COrvexwsView::onSendId(EmuData &)
{
    m_host.trace("\n...[SendID]...(IN)>>>>>>>\n");
    m_host.emulationSend(kIdentification, m_host.charPacing());
    m_host.trace("\n...[SendID]...(OUT)>>>>>>>\n");
}

void COrvexwsView::onSendName(EmuData &)
{
    typeAnswer(strFormat("QWS %d.%02d %s\r", 3, 20, m_bMouseSupport ? "1110" : "1100"));
}

bool COrvexwsView::BuildPrtNameAnswer(std::string *out) const
{
    if (!out)
        return false;
    *out = (m_frame ? m_frame->printerNameAnswer() : std::string()) + "\r";
    return true;
}

void COrvexwsView::onPrtName(EmuData &)
{
    std::string answer;
    BuildPrtNameAnswer(&answer);
    typeAnswer(answer);
}

// ---- The main window -----------------------------------------------------------------------

void COrvexwsView::BringToFront(bool)
{
    if (!m_frame)
        return;
    if (m_frame->isMinimised() && m_dwActivateTick != 0 && nowMs() - m_dwActivateTick < 1000) {
        // The host answers our own activation report; it must not pop the window up again.
        m_dwActivateTick = 0;
        return;
    }
    m_frame->bringToFront();
}

void COrvexwsView::onGetFocus(EmuData &) { BringToFront(true); }

void COrvexwsView::onQwsDiscon(EmuData &d)
{
    if (m_frame && !(m_frame->activity() & kActivityDisconnecting))
        m_frame->setWndState(kWndStateDiscon, d[0] != 0);
}

void COrvexwsView::onQwsTop(EmuData &d)
{
    if (!m_frame)
        return;
    m_frame->setWndState(kWndStateTopmost, d[0] != 0);
    m_frame->setTopmost(d[0] != 0);
}

void COrvexwsView::onQwsFocussed(EmuData &d)
{
    BringToFront(true);
    if (m_frame && m_frame->isActive())
        m_frame->enableOtherInstances(d[0] == 0);
}

void COrvexwsView::onQwsWindow(EmuData &d)
{
    if (m_frame && d[0] <= 3)
        m_frame->showWindow(WindowShow(d[0]));
}

void COrvexwsView::onSetTitle(EmuData &d)
{
    if (m_frame)
        m_frame->setHostTitle(d.textAt(0));
}

void COrvexwsView::onAccAndPrg(EmuData &d)
{
    if (!m_frame)
        return;
    m_strHostAccount = firstWord(d.textAt(0));
    m_strHostProgram = firstWord(d.textAt(4));
    m_hostAccountNumber = d.u16(8);
    m_frame->setHostAccount(m_strHostAccount, m_strHostProgram, m_hostAccountNumber);
}

void COrvexwsView::disconnect(bool serialOnly)
{
    if (!m_frame || (serialOnly && !m_host.serialLine()))
        return;
    m_frame->setWndState(kWndStateDiscon, false);
    m_frame->setActivity(kActivityStateChange, true, {}, nullptr);
    m_frame->postDisconnect();
}

void COrvexwsView::onDisconnect(EmuData &) { disconnect(false); }
void COrvexwsView::onQcomExit(EmuData &) { disconnect(true); }

void COrvexwsView::onBckHigh(EmuData &)
{
    m_blink.allowed = false;
    EnableBlinkTimer(false);
    markAllDirty();
}

void COrvexwsView::onBlinkOn(EmuData &)
{
    m_blink.allowed = true;
    EnableBlinkTimer(m_host.isConnected());
    markAllDirty();
}

void COrvexwsView::onWmCmd(EmuData &block)
{
    rwmp().Execute(std::span(block.bytes()).first(kRwmHeader + block.u16(8)));
}

// ---- Print capture -------------------------------------------------------------------------

void COrvexwsView::startPrintCapture(const EmuData *block)
{
    m_printOffTimer->stop();
    FlushOutput(false);
    m_bPrintCapture = true;
    m_peripherals->StartPrintJob(block);
}

void COrvexwsView::endPrintCapture(const EmuData *block)
{
    if (!m_bPrintCapture)
        return;
    m_bPrintCapture = false;
    if (m_frame)
        m_frame->enableWindow();
    const PrintOffSettings settings = m_host.printOffSettings();
    m_peripherals->EndPrintJob(block);
    // The job did not end on a page: it goes on with the next print-on in time, else it ends
    // then by itself; a host that ends its jobs itself is waited for, unless that is ignored.
    if (m_peripherals->IsPrinting() && !(settings.hostEndsJobs && !settings.ignoreJobEnd)) {
        uint16_t delay = settings.delaySeconds;
        if (settings.firstSinceConnect && !settings.ignoreJobEnd && delay <= kFirstJobDelaySeconds)
            delay = kFirstJobDelaySeconds;
        if (delay == 0)
            onPrintOffDelay();
        else
            m_printOffTimer->start(std::chrono::seconds(delay));
    }
    m_host.printOffHandled();
}

void COrvexwsView::onPrintOffDelay()
{
    if (!m_peripherals->IsPrinting())
        return; // the host's job end came first
    startPrintCapture(nullptr);
    endPrintCapture(nullptr);
}

void COrvexwsView::onPrtOn(EmuData &d) { startPrintCapture(&d); }
void COrvexwsView::onPrtOff(EmuData &d) { endPrintCapture(&d); }
void COrvexwsView::EndPrintCapture() { endPrintCapture(nullptr); }

void COrvexwsView::onPrtJobEnd(EmuData &d)
{
    m_host.hostEndedJob();
    // Only an ignored end carries the host's block, which then leaves the job open.
    m_peripherals->EndPrintJob(m_host.printOffSettings().ignoreJobEnd ? &d : nullptr);
}

void COrvexwsView::PrintChars(std::span<const uint8_t> bytes)
{
    m_host.trace("\nEntra en printChars(IN)\n------------\n");
    m_peripherals->WritePrintData(bytes);
    m_host.trace("\n------------\nSale PrintChars(OUT)\n");
}

// ---- Batch receive -------------------------------------------------------------------------

void COrvexwsView::receiveBatch(int protocol)
{
    // The sender waits for a receiver; without one it must hear the abort, not silence.
    if (!m_peripherals->ReceiveBatch(protocol))
        m_host.emulationSend(kBatchAbort, 0);
}

void COrvexwsView::onZmodemBatch(EmuData &) { receiveBatch(6); }
void COrvexwsView::onYmodemBatch(EmuData &) { receiveBatch(4); }

// ---- Host-started transfers ----------------------------------------------------------------

void COrvexwsView::onFtxSend(EmuData &d) { RunFtx(d, 0, true, nullptr, true); }
void COrvexwsView::onFtxRec(EmuData &d) { RunFtx(d, 1, true, nullptr, true); }

bool COrvexwsView::RunFtx(const EmuData &block, int direction, bool callerFlag, uint16_t *resultOut,
                          bool convertNames)
{
    // The engine holds its output for every transfer command it passes on; whatever the
    // transfer does, the hold ends with it.
    struct EngineHold {
        COrvexwsView &view;
        ~EngineHold()
        {
            if (view.m_pEmu)
                view.m_pEmu->ChangeHold(-1);
            // What the engine queued meanwhile runs now, unless the view itself still holds.
            if (view.m_nHold == 0)
                view.HoldEmulation(0);
        }
    } release{*this};
    return DoFtx(block, direction, callerFlag, resultOut, convertNames);
}

bool COrvexwsView::DoFtx(const EmuData &block, int direction, bool callerFlag, uint16_t *resultOut,
                         bool convertNames)
{
    uint16_t result = kRunFailed;
    if (resultOut)
        *resultOut = result;
    const FtxRequest flags = DecodeFtxFlags(block[8], block[9], block[10]);
    auto answer = [&] {
        if (flags.answerKind != 0)
            SendResultCode(result, flags.answerKind == 2);
        if (resultOut)
            *resultOut = result;
    };
    // A host that asked for an answer waits for one, even when no transfer can start now.
    if (!m_frame || m_bInTransfer || (m_frame->activity() & (kActivitySession | kActivityDisconnecting))) {
        answer();
        return false;
    }
    HoldEmulation(1);
    m_bInTransfer = true;
    TransferJob job;
    job.direction = direction;
    job.flags = flags;
    job.source = std::string(block.textAt(0));
    job.target = std::string(block.textAt(4));
    if (convertNames) {
        job.source = m_frame->textFromHost(job.source);
        job.target = m_frame->textFromHost(job.target);
    }
    // The view answers a host that asked for a result code; the runner's caller flag is off then.
    job.callerFlag = callerFlag && flags.answerKind == 0;
    bool ok = false;
    if (flags.interactive) {
        if (m_frame->isItemAllowed(kTransferItem)) {
            ok = m_peripherals->RunTransferDialog(job);
            // The user's Cancel, or a dialog that could not run: the host hears no success.
            result = ok ? 0 : kTransferCanceled;
        }
    } else {
        // Without the dialog the user sees no names: the PC side stays in the transfer folder.
        std::string &pcName = direction == 1 ? job.target : job.source;
        const auto pcPath = PathInFolder(m_frame->folders().transfer, pcName);
        if (pcPath && m_frame->isItemAllowed(kTransferItem) && m_frame->transferPermitted(direction)) {
            pcName = pcPath->string();
            result = m_peripherals->RunTransfer(job);
            ok = result == 0;
        } else {
            result = kTransferRefused;
        }
    }
    answer();
    m_bInTransfer = false;
    HoldEmulation(-1);
    return ok;
}

// ---- Host-started programs -----------------------------------------------------------------

void COrvexwsView::onExeApp(EmuData &d)
{
    ExecuteWinApp(d, nullptr, nullptr, nullptr, nullptr);
}

std::optional<std::vector<std::string>> COrvexwsView::hostMayRun(const ExecRequest &request)
{
    if (!m_frame)
        return std::nullopt;
    if (auto allowed = ExecRules::Load(ExecRules::DefaultFile(), request.server).Allowing(request))
        return allowed;
    // Nobody is there to answer an unattended run; a question's default is to refuse.
    if (m_frame->unattended() || !m_frame->askToRun(request))
        return std::nullopt;
    return request.argv;
}

uint16_t COrvexwsView::ExecuteWinApp(const EmuData &request, uint16_t *resultOut, const char *verb,
                                     const char *parameters, const char *folder)
{
    uint16_t result = kRunFailed;
    const uint8_t a = request[8], b = request[9];
    std::string command = m_frame ? m_frame->textFromHost(request.textAt(0)) : std::string(request.textAt(0));

    std::string commandLine;
    std::vector<HostFilePair> files;
    uint8_t conversion = kConvertNone;
    if (b & 0x04) {
        // The command names host files: the program gets copies in the host-file cache. They
        // are named now and fetched only once the run is allowed, so that a refused run leaves
        // the cache as it was. A name that makes no copy leaves the command line empty, and
        // nothing runs.
        conversion = (b & 0x18) == 0x08 ? kConvertWindows : (b & 0x18) == 0x10 ? kConvertDos : kConvertNone;
        const HostFileFetch name = [&](const std::string &hostFile) { return m_peripherals->HostFileCopy(hostFile); };
        if (!ExtractFileArgs(command, parameters ? parameters : "", name, files, commandLine)) {
            m_host.trace(strFormat("\nExtractFileArgs():No cache name\nCommand='%s'", command.c_str()));
            commandLine.clear();
        }
    } else {
        command = trimmed(command);
        if (parameters && *parameters)
            commandLine = (command.starts_with('"') ? command : "\"" + command + "\"") + " " + parameters;
        else
            commandLine = command;
    }
    ExecRequest req;
    req.server = m_frame ? m_frame->serverName() : std::string();
    req.verb = verb && *verb ? verb : (a & 0x04) ? "print" : "open";
    // The program always runs in the folder the question and the rules name.
    req.folder = ExecRules::RunFolder(folder ? folder : "").string();
    // Blanks separate the arguments and double quotes group them; nothing else is special.
    const std::vector<std::string> argv = ParametersToArgv(commandLine);
    const std::filesystem::path cache = m_frame ? m_frame->folders().cache : std::filesystem::path();
    if (!req.folder.empty())
        req.argv = whatRuns(argv, req.verb, cache, files.empty());
    m_host.trace(strFormat("\nExecuteApp(%s)...", commandLine.c_str()));
    auto run = req.argv.empty() ? std::nullopt : hostMayRun(req);
    // The copies are fetched now; what runs on them must still be what was allowed.
    if (run && !files.empty() && (!fetchHostFiles(files, conversion) || whatRuns(argv, req.verb, cache, true) != req.argv))
        run.reset();
    bool started = false;
    if (run) {
        ProcessHandle process;
        const unsigned code = ExecuteArgv(*run, req.folder.c_str(), &process);
        m_host.trace(strFormat("\n\t->ORVEXrcode=%u (0x%04x), hProcess=%d", code, code, int(process.pid())));
        if (code != kExecuteFailed) {
            started = true;
            result = uint16_t(code);
            if (!(a & 0x01)) {
                const bool minimise = (a & 0x02) && m_frame;
                if (minimise)
                    m_frame->showWindow(WindowShow::Minimise);
                // The user can cancel the wait (closing the program does).
                int cancel = 0;
                if (m_frame)
                    m_frame->setActivity(kActivityHostProgram, true, commandLine, &cancel);
                // The host's further output waits behind the program.
                HoldEmulation(1);
                int exitStatus = -1;
                const bool ended = WaitWithMessageLoop(process, &cancel, nullptr, false, nullptr, &exitStatus);
                if (ended && exitStatus >= 0)
                    result = uint16_t(exitStatus);
                HoldEmulation(-1);
                if (m_frame)
                    m_frame->setActivity(kActivityHostProgram, false, {}, nullptr);
                if (minimise)
                    m_frame->showWindow(WindowShow::Restore);
            }
        }
    }
    // The program worked on the copies: they go back over the host's files before the host
    // hears the result. A program that never ran changed nothing to send.
    if (started && (b & 0x20))
        SendFilesBack(files, conversion);
    if (resultOut)
        *resultOut = result;
    else
        SendResultCode(result, a & 0x08);
    if (m_frame && !m_frame->isMinimised())
        BringToFront(true);
    return result;
}

bool COrvexwsView::fetchHostFiles(const std::vector<HostFilePair> &files, uint8_t conversion)
{
    for (const HostFilePair &f : files) {
        std::filesystem::path local;
        if (!m_peripherals->FetchHostFile(f.hostFile, HostFileInfo{}, conversion, local) || local != f.localFile) {
            m_host.trace(strFormat("\nExecuteApp(): '%s' could not be cached", f.hostFile.c_str()));
            return false;
        }
    }
    return true;
}

void COrvexwsView::SendFilesBack(const std::vector<HostFilePair> &files, uint8_t conversion)
{
    // The host's rule on files sent to it holds for these as for any other.
    if (files.empty() || !m_frame || !m_frame->transferPermitted(0))
        return;
    HoldEmulation(1);
    for (const HostFilePair &f : files)
        if (!m_peripherals->ReturnHostFile(f.localFile, f.hostFile, conversion))
            m_host.trace(strFormat("\nSendFilesBack(): '%s' did not reach '%s'", f.localFile.c_str(), f.hostFile.c_str()));
    HoldEmulation(-1);
}

} // namespace terminal::ui
